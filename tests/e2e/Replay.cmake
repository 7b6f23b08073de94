# A windowed session under a virtual X server, played by its script and by real clicks from
# the X test extension at whatever game time they land, recorded with --record (and its frame
# times written with --frame-times); the recording
# played back headless on an empty folder reaches the same state: the same run state, score,
# sequence, deaths and every stored key. Skipped (see skip_check) without xvfb-run, python3 or
# libXtst.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
window_check_setup(WITH_CLIENT)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/window ${WORK}/replay)

# Play from the home menu, a few launches, then the fall that ends the run.
set(_end 19000)
file(WRITE ${WORK}/session.txt
  "at 0 setting hasPickedStarter true\n"
  "at 0 setting hadXmasSpecial true\n"
  "at 7000 tapframe buttonPlayUp\n"
  "at 10000 tap 160 380\n"
  "at 10600 tap 140 380 120\n"
  "at 11200 tap 180 380\n"
  "at 11800 tap 160 380\n"
  "at 12400 tap 160 380\n"
  "at ${_end} state ${WORK}/window.json\n"
  "at 19100 quit\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER "ASAN_OPTIONS=${_asan}"
          ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" sh -c
          "q=\"$0\"; d=\"$1\"; s=\"$2\"; r=\"$3\"; py=\"$4\"; cl=\"$5\"; shift 5; \"$q\" --size 360x640 --data-dir \"$d\" --script \"$s\" --record \"$r\" --frame-times \"$d/times.csv\" & game=$!; \"$py\" \"$cl\" \"$@\"; poke=$?; wait $game; game=$?; [ $poke -eq 77 ] && exit 77; [ $poke -eq 0 ] || exit 3; exit $game"
          ${QUORVEL} ${WORK}/window ${WORK}/session.txt ${WORK}/recording.txt ${PYTHON3}
          ${CMAKE_CURRENT_LIST_DIR}/XClient.py --find 360x640 --settle 9 --click-centre --clicks 3 --gap 0.6
  RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 100)
if(_rc EQUAL 77)
  skip_check("no libX11 or libXtst")
endif()
expect_equal("windowed status (${_err})" "${_rc}" 0)

# The windowed frame times: a line for every step, drawn or not, whatever the wall clock did.
file(STRINGS ${WORK}/window/times.csv _times)
list(LENGTH _times _n)
if(_n LESS 1147 OR _n GREATER 1148)
  message(FATAL_ERROR "${_n} lines of frame times for the 1146 frames to 19100 ms")
endif()

# The recording: its header, the settings at the start, the script's touches and the clicks.
file(STRINGS ${WORK}/recording.txt _lines)
list(GET _lines 1 _header)
if(NOT _header MATCHES "^#! --seed [0-9]+ --size 360x640 --platform desktop --clock [0-9-]+T[0-9:]+")
  message(FATAL_ERROR "recording header: ${_header}")
endif()
set(_downs 0)
foreach(_l IN LISTS _lines)
  if(_l MATCHES "^at ([0-9]+) down ")
    math(EXPR _downs "${_downs} + 1")
  endif()
endforeach()
# Six downs from the script, at least one from the X server.
if(_downs LESS 7)
  message(FATAL_ERROR "${_downs} touches recorded, expected the script's 6 and the clicks")
endif()
# The replay's own state, at the time the session took its own.
replay_with_state(_lines ${_end} ${WORK}/replay.json ${WORK}/replay.txt)

run_quorvel(0 --headless --data-dir ${WORK}/replay/docs --script ${WORK}/replay.txt)
file(READ ${WORK}/window.json _a)
file(READ ${WORK}/replay.json _b)
string(JSON _mulps GET "${_a}" settings totalMulps)
if(_mulps LESS 1)
  message(FATAL_ERROR "the session never died (totalMulps ${_mulps})")
endif()
expect_same_state("${_a}" "${_b}" time runState gameVars settings sequences objectInPlay score)
string(JSON _pw GET "${_b}" env pixelWidth)
expect_equal("the replay's window width, from the header" ${_pw} 360)
