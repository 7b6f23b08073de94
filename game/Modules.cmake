# The game: every source under game/ but main.cpp, in one library (the subsystems call each
# other through the App, so they are one unit to the linker).
set(QV_SETTINGS_KEY "Qv7rK" CACHE STRING "5-character key that hides the tuning file's names")
set(QV_STORE_SALT "mulp-Qv2026-salt" CACHE STRING "16-character salt of the settings store's check values")
set(QV_SETTINGS_URL "" CACHE STRING "Folder (ending in data/) of the remote tuning files; empty skips the check")
set(QV_LIVE_BUILD ON CACHE BOOL "Fetch the live remote files (v.json) rather than the test ones (vTEST.json)")
set(QV_MYSTERY_PATTERN "-.-.--" CACHE STRING "Six presses on the mystery button, '-' long and '.' short, oldest first")

# Addresses and service identifiers; empty leaves the link or the service out.
set(QV_STORE_PAGE_IOS "" CACHE STRING "The game's page in the App Store (sent with every share)")
set(QV_STORE_PAGE_ANDROID "" CACHE STRING "The game's page in Google Play (sent with every share)")
set(QV_MORE_GAMES_IOS "" CACHE STRING "The maker's developer page in the App Store (options screen)")
set(QV_MORE_GAMES_ANDROID "" CACHE STRING "The maker's developer page in Google Play (options screen)")
set(QV_ABOUT_URL "" CACHE STRING "The web page about the game (options screen)")
set(QV_MAKER_URL "" CACHE STRING "The maker's web site (the options screen's logo)")
set(QV_ANALYTICS_ID "" CACHE STRING "The analytics service's tracking id")
set(QV_PLAY_GAMES_IDS "" CACHE STRING "Google Play Games ids of the boards and achievements: name=id,name=id")

file(GLOB_RECURSE _game_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
add_library(qv_game STATIC ${_game_srcs})
target_include_directories(qv_game PUBLIC ${PROJECT_SOURCE_DIR})
qv_unity(qv_game modules)
target_link_libraries(qv_game PUBLIC qv_runner)
target_compile_definitions(qv_game PUBLIC
  QV_SETTINGS_KEY="${QV_SETTINGS_KEY}" QV_STORE_SALT="${QV_STORE_SALT}"
  QV_SETTINGS_URL="${QV_SETTINGS_URL}" QV_LIVE_BUILD=$<BOOL:${QV_LIVE_BUILD}>
  QV_MYSTERY_PATTERN="${QV_MYSTERY_PATTERN}")
# Only the file that reads them is rebuilt when an address changes.
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/services/Endpoints.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  QV_STORE_PAGE_IOS="${QV_STORE_PAGE_IOS}" QV_STORE_PAGE_ANDROID="${QV_STORE_PAGE_ANDROID}"
  QV_MORE_GAMES_IOS="${QV_MORE_GAMES_IOS}" QV_MORE_GAMES_ANDROID="${QV_MORE_GAMES_ANDROID}"
  QV_ABOUT_URL="${QV_ABOUT_URL}" QV_MAKER_URL="${QV_MAKER_URL}"
  QV_ANALYTICS_ID="${QV_ANALYTICS_ID}" QV_PLAY_GAMES_IDS="${QV_PLAY_GAMES_IDS}")
