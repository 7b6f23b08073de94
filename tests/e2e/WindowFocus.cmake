# A real window losing its focus goes to the background, as a phone app does at the home
# button: the game clock stops at the moment the focus goes and starts again from the same
# instant when it comes back, however long the window was away. Driven under a virtual X
# server by an X client that moves the keyboard focus away and back, then presses F11: the
# window fills the screen, and the next launch opens it so again with its windowed size kept.
# The window carries the desktop entry's id as its class and the game's icon.
# Skipped without xvfb-run, python3 or libXtst (see skip_check).
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
window_check_setup(WITH_CLIENT)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)
# ready: the window is up, the client gives it the focus. A returning player starts a run and
# launches the character; focused: with it in the air, the client takes the focus away for
# two seconds. back: 300 ms of game time later, near the top of its flight, the life goes on;
# then the client presses F11.
file(WRITE ${WORK}/script.txt
  "at 0 setting hasPickedStarter true\n"
  "at 0 setting hadXmasSpecial true\n"
  "at 500 state ${WORK}/ready.json\n"
  "at 5600 tapframe buttonPlayUp\n"
  "at 9600 tap 160 420\n"
  "at 9700 state ${WORK}/focused.json\n"
  "at 10000 state ${WORK}/back.json\n"
  "at 10600 state ${WORK}/full.json\n"
  "at 10700 quit\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER "ASAN_OPTIONS=${_asan}"
          ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" sh -c
          "q=\"$0\"; d=\"$1\"; s=\"$2\"; py=\"$3\"; cl=\"$4\"; shift 4; \"$q\" --size 640x960 --data-dir \"$d\" --script \"$s\" & game=$!; \"$py\" \"$cl\" \"$@\"; poke=$?; wait $game; game=$?; [ $poke -eq 77 ] && exit 77; [ $poke -eq 0 ] || exit 3; exit $game"
          ${QUORVEL} ${WORK}/docs ${WORK}/script.txt ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/XClient.py
          --find 640x960 --expect-class org.quorvel.Quorvel --expect-icon 128x128 --focus-cycle ${WORK}/ready.json ${WORK}/focused.json --away 2.0
          --f11-when ${WORK}/back.json
  RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 100)
if(_rc EQUAL 77)
  skip_check("no libX11 or libXtst")
endif()
expect_equal("status (${_err})" "${_rc}" 0)

# Given the focus, the game plays on: the character is in the air.
file(READ ${WORK}/focused.json _s)
string(JSON _focus GET "${_s}" app focus)
expect_equal("focus before it is taken away" "${_focus}" ON)
string(JSON _suspended GET "${_s}" app suspended)
expect_equal("suspended before" "${_suspended}" OFF)
string(JSON _n GET "${_s}" app suspensions)
expect_equal("suspensions before" "${_n}" 0)
string(JSON _state GET "${_s}" runState)
expect_equal("run state before the focus goes" "${_state}" inPlay)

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
if(_at LESS 9700 OR _at GREATER 10000)
  message(FATAL_ERROR "suspended at ${_at} ms of game time: not between the two states")
endif()
# The life was not lost while the window was away.
string(JSON _state GET "${_s}" runState)
expect_equal("run state after the focus came back" "${_state}" inPlay)
string(JSON _alive GET "${_s}" objectInPlay alive)
expect_equal("alive after the focus came back" "${_alive}" ON)
string(FIND "${_s}" "Suspended at " _l1)
string(FIND "${_s}" "Resumed at " _l2)
if(_l1 EQUAL -1 OR _l2 EQUAL -1 OR _l2 LESS _l1)
  message(FATAL_ERROR "the log does not say suspended, then resumed")
endif()

# F11, pressed once back.json was written, made it fullscreen on the 1280x1024 screen, the
# content area letterboxed into it.
file(READ ${WORK}/full.json _s)
string(JSON _full GET "${_s}" window fullscreen)
expect_equal("fullscreen after F11" "${_full}" ON)
string(JSON _pw GET "${_s}" env pixelWidth)
string(JSON _ph GET "${_s}" env pixelHeight)
expect_equal("window after F11" "${_pw}x${_ph}" "1280x1024")
string(JSON _cw GET "${_s}" env contentWidth)
expect_equal("content width after F11" "${_cw}" 320)
file(READ ${WORK}/docs/window.json _stored)
string(JSON _w GET "${_stored}" width)
string(JSON _h GET "${_stored}" height)
string(JSON _f GET "${_stored}" fullscreen)
expect_equal("stored window" "${_w}x${_h} ${_f}" "640x960 ON")

# The next launch, without --size, opens it fullscreen again, the windowed size kept for F11.
file(WRITE ${WORK}/again.txt "at 300 state ${WORK}/again.json\nat 400 quit\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER "ASAN_OPTIONS=${_asan}"
          ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
          ${QUORVEL} --data-dir ${WORK}/docs --script ${WORK}/again.txt
  RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 60)
expect_equal("second launch (${_err})" "${_rc}" 0)
file(READ ${WORK}/again.json _s)
string(JSON _full GET "${_s}" window fullscreen)
expect_equal("fullscreen on the next launch" "${_full}" ON)
string(JSON _ww GET "${_s}" window windowedWidth)
string(JSON _wh GET "${_s}" window windowedHeight)
expect_equal("windowed size on the next launch" "${_ww}x${_wh}" "640x960")
