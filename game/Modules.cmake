# The game: every source under game/ but main.cpp, in one library (the subsystems call each
# other through the App, so they are one unit to the linker).
set(QV_SETTINGS_KEY "Qv7rK" CACHE STRING "5-character key that hides the tuning file's names")
set(QV_STORE_SALT "mulp-Qv2026-salt" CACHE STRING "16-character salt of the settings store's check values")
set(QV_SETTINGS_URL "" CACHE STRING "Folder (ending in data/) of the remote tuning files; empty skips the check")
set(QV_LIVE_BUILD ON CACHE BOOL "Fetch the live remote files (v.json) rather than the test ones (vTEST.json)")

file(GLOB_RECURSE _game_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
add_library(qv_game STATIC ${_game_srcs})
target_include_directories(qv_game PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qv_game PUBLIC qv_runner)
target_compile_definitions(qv_game PUBLIC
  QV_SETTINGS_KEY="${QV_SETTINGS_KEY}" QV_STORE_SALT="${QV_STORE_SALT}"
  QV_SETTINGS_URL="${QV_SETTINGS_URL}" QV_LIVE_BUILD=$<BOOL:${QV_LIVE_BUILD}>)
