# A real window losing its focus goes to the background, as a phone app does at the home
# button: the game clock stops at the moment the focus goes and starts again from the same
# instant when it comes back, however long the window was away. Driven under a virtual X
# server by an X client that moves the keyboard focus away and back. Status 77 (skipped)
# without xvfb-run, python3 or libXtst.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
find_program(XVFB_RUN xvfb-run)
find_program(PYTHON3 python3)
if(NOT XVFB_RUN OR NOT PYTHON3)
  message(STATUS "xvfb-run or python3 not found: skipped")
  cmake_language(EXIT 77)
endif()
set(_asan "$ENV{ASAN_OPTIONS}")
if(_asan)
  set(_asan "${_asan}:detect_leaks=0")
else()
  set(_asan "detect_leaks=0")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)
# ready: the window is up, the client gives it the focus. focused: the client takes the focus
# away for two seconds. back: long after, on the game clock.
file(WRITE ${WORK}/script.txt
  "at 500 state ${WORK}/ready.json\n"
  "at 1500 state ${WORK}/focused.json\n"
  "at 4000 state ${WORK}/back.json\n"
  "at 4100 quit\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER "ASAN_OPTIONS=${_asan}"
          ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" sh -c
          "q=\"$0\"; d=\"$1\"; s=\"$2\"; py=\"$3\"; cl=\"$4\"; shift 4; \"$q\" --size 400x720 --data-dir \"$d\" --script \"$s\" & game=$!; \"$py\" \"$cl\" \"$@\"; poke=$?; wait $game; game=$?; [ $poke -eq 77 ] && exit 77; [ $poke -eq 0 ] || exit 3; exit $game"
          ${QUORVEL} ${WORK}/docs ${WORK}/script.txt ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/XClient.py
          --find 400x720 --focus-cycle ${WORK}/ready.json ${WORK}/focused.json --away 2.0
  RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 100)
if(_rc EQUAL 77)
  message(STATUS "no libX11 or libXtst: skipped")
  cmake_language(EXIT 77)
endif()
expect_equal("status (${_err})" "${_rc}" 0)

# Given the focus, the game plays on.
file(READ ${WORK}/focused.json _s)
string(JSON _focus GET "${_s}" app focus)
expect_equal("focus before it is taken away" "${_focus}" ON)
string(JSON _suspended GET "${_s}" app suspended)
expect_equal("suspended before" "${_suspended}" OFF)
string(JSON _n GET "${_s}" app suspensions)
expect_equal("suspensions before" "${_n}" 0)

# Away once, for the two seconds, and back with the focus.
file(READ ${WORK}/back.json _s)
string(JSON _focus GET "${_s}" app focus)
expect_equal("focus after it came back" "${_focus}" ON)
string(JSON _suspended GET "${_s}" app suspended)
expect_equal("suspended after" "${_suspended}" OFF)
string(JSON _n GET "${_s}" app suspensions)
expect_equal("suspensions" "${_n}" 1)
string(JSON _away GET "${_s}" app awayMs)
if(_away LESS 1900)
  message(FATAL_ERROR "away for ${_away} ms of real time, the client took the focus for 2000")
endif()
# Not a single frame ran while away: the clock resumed at the very instant it stopped.
string(JSON _at GET "${_s}" app suspendedAt)
string(JSON _resumedAt GET "${_s}" app resumedAt)
expect_equal("game time at the resume" "${_resumedAt}" "${_at}")
if(_at LESS 1500 OR _at GREATER 4000)
  message(FATAL_ERROR "suspended at ${_at} ms of game time: not between the two states")
endif()
string(FIND "${_s}" "Suspended at " _l1)
string(FIND "${_s}" "Resumed at " _l2)
if(_l1 EQUAL -1 OR _l2 EQUAL -1 OR _l2 LESS _l1)
  message(FATAL_ERROR "the log does not say suspended, then resumed")
endif()
