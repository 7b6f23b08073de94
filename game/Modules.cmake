# The game's libraries: one per subsystem folder, gathered into qv_game.
set(QV_SETTINGS_KEY "Qv7rK" CACHE STRING "5-character key that hides the tuning file's names")
set(QV_STORE_SALT "mulp-Qv2026-salt" CACHE STRING "16-character salt of the settings store's check values")
set(QV_SETTINGS_URL "" CACHE STRING "Folder (ending in data/) of the remote tuning files; empty skips the check")
set(QV_LIVE_BUILD ON CACHE BOOL "Fetch the live remote files (v.json) rather than the test ones (vTEST.json)")

qv_module(qv_game_presentation game/presentation qv_runner)
qv_module(qv_game_state        game/state        qv_game_presentation)
qv_module(qv_game_app          game/app          qv_game_state)
target_compile_definitions(qv_game_state PUBLIC
  QV_SETTINGS_KEY="${QV_SETTINGS_KEY}" QV_STORE_SALT="${QV_STORE_SALT}"
  QV_SETTINGS_URL="${QV_SETTINGS_URL}" QV_LIVE_BUILD=$<BOOL:${QV_LIVE_BUILD}>)

add_library(qv_game INTERFACE)
target_link_libraries(qv_game INTERFACE qv_game_app qv_game_state qv_game_presentation)
