# A whole run headless: a returning player (starter picked) sees Play, Play starts the run, a
# tap launches the character straight up, a swipe steers it, and falling off the bottom ends
# the run: the game-over panel, then a quick restart. Pictures of the hover and of the flight are kept in WORK.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)
# 640x960 pixels: a 320x480 content area, centre (160, 240); the hover centre is at y 315.
file(WRITE ${WORK}/script.txt
  "at 0 setting hasPickedStarter true\n"
  "at 0 setting hadXmasSpecial true\n"
  "at 5500 state ${WORK}/menu.json\n"
  "at 5600 tapframe buttonPlayUp\n"
  "at 6000 state ${WORK}/starting.json\n"
  "at 9500 shot ${WORK}/hover.png\n"
  "at 9550 state ${WORK}/hover.json\n"
  "at 9600 tap 160 420\n"
  "at 9617 state ${WORK}/launched.json\n"
  "at 10100 down 1 100 420\n"
  "at 10150 move 1 200 420\n"
  "at 10167 state ${WORK}/swiped.json\n"
  "at 10200 up 1 200 420\n"
  "at 10300 shot ${WORK}/flying.png\n"
  "at 16000 state ${WORK}/over.json\n"
  "at 30000 tapframe buttonPlayUp\n"
  "at 31000 state ${WORK}/after.json\n"
  "at 31100 quit\n")
run_quorvel(0 --headless --size 640x960 --seed 7 --clock 2026-06-15T12:00 --data-dir ${WORK}/docs
            --script ${WORK}/script.txt)

# Returning players get the home menu with Play (the tap on it above succeeded).
file(READ ${WORK}/menu.json _s)
string(JSON _state GET "${_s}" runState)
expect_equal("run state on the menu" ${_state} menu)
file(READ ${WORK}/starting.json _s)
string(JSON _state GET "${_s}" runState)
expect_equal("run state after Play" ${_state} starting)

# The character hovers, a sensor, under the spotlight.
file(READ ${WORK}/hover.json _s)
string(JSON _state GET "${_s}" runState)
expect_equal("run state before the tap" ${_state} hover)
string(JSON _alive GET "${_s}" objectInPlay alive)
expect_equal("alive" ${_alive} ON)

# A tap launches it straight up at 500 units a second.
file(READ ${WORK}/launched.json _s)
string(JSON _state GET "${_s}" runState)
expect_equal("run state after the tap" ${_state} inPlay)
string(JSON _vy GET "${_s}" objectInPlay vy)
if(_vy GREATER -499 OR _vy LESS -501)
  message(FATAL_ERROR "vertical speed after the tap: ${_vy}, expected about -500")
endif()
string(JSON _launches GET "${_s}" launchControl launchCount)
expect_equal("launches" ${_launches} 1)

# A swipe of 100 units to the right steers it at 160.
file(READ ${WORK}/swiped.json _s)
string(JSON _vx GET "${_s}" objectInPlay vx)
if(_vx GREATER 160.01 OR _vx LESS 159.99)
  message(FATAL_ERROR "sideways speed after the swipe: ${_vx}, expected 160")
endif()

# Left alone it falls off the bottom: the run is over and the game-over panel shows; its Play
# reloads the scene and the next run starts at once (a quick restart, no menu).
file(READ ${WORK}/over.json _s)
string(JSON _state GET "${_s}" runState)
expect_equal("run state after the fall" ${_state} gameOver)
string(JSON _alive GET "${_s}" objectInPlay alive)
expect_equal("alive after the fall" ${_alive} OFF)
file(READ ${WORK}/after.json _s)
string(JSON _plays GET "${_s}" gameVars sessionPlays)
expect_equal("runs after the fall" ${_plays} 2)
string(JSON _total GET "${_s}" settings totalMulps)
expect_equal("deaths stored" ${_total} 1)
string(JSON _state GET "${_s}" runState)
if(NOT _state STREQUAL "hover" AND NOT _state STREQUAL "starting")
  message(FATAL_ERROR "run state after the fall: ${_state}, expected a new run")
endif()

foreach(_png hover flying)
  png_size(${WORK}/${_png}.png _w _h)
  expect_equal("${_png} width" ${_w} 640)
endforeach()
