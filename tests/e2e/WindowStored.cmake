# The stored window size under a virtual X server of 1280x1024: one larger than the screen is
# shrunk to fit with its shape kept, a broken file gives the default window and says why, and
# --size wins over what is stored. Each launch stores its own window on quit. Skipped
# without xvfb-run (see skip_check).
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
window_check_setup()

file(REMOVE_RECURSE ${WORK})
# CASE: the folder's name; STORED: window.json's text; the rest: extra flags.
function(launch case stored)
  file(MAKE_DIRECTORY ${WORK}/${case})
  file(WRITE ${WORK}/${case}/window.json "${stored}")
  file(WRITE ${WORK}/${case}/script.txt "at 200 state ${WORK}/${case}/state.json\nat 300 quit\n")
endfunction()
launch(large [=[{"width": 4000, "height": 3000, "fullscreen": false}]=])
launch(broken "{\"width\": 540, \"hei")
launch(given [=[{"width": 700, "height": 900, "fullscreen": true}]=])

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER "ASAN_OPTIONS=${_asan}"
          ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" sh -c
          "q=\"$0\"; w=\"$1\"; for c in large broken; do \"$q\" --data-dir \"$w/$c\" --script \"$w/$c/script.txt\" || exit $?; done; \"$q\" --size 400x720 --data-dir \"$w/given\" --script \"$w/given/script.txt\""
          ${QUORVEL} ${WORK}
  RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 100)
expect_equal("status (${_err})" "${_rc}" 0)

function(expect_window case what size fullscreen)
  file(READ ${WORK}/${case}/state.json _s)
  string(JSON _pw GET "${_s}" env pixelWidth)
  string(JSON _ph GET "${_s}" env pixelHeight)
  expect_equal("${case}: ${what}" "${_pw}x${_ph}" "${size}")
  string(JSON _f GET "${_s}" window fullscreen)
  expect_equal("${case}: fullscreen" "${_f}" "${fullscreen}")
  set(_s "${_s}" PARENT_SCOPE)
endfunction()
function(expect_stored case size fullscreen)
  file(READ ${WORK}/${case}/window.json _j)
  string(JSON _w GET "${_j}" width)
  string(JSON _h GET "${_j}" height)
  string(JSON _f GET "${_j}" fullscreen)
  expect_equal("${case}: stored on quit" "${_w}x${_h} ${_f}" "${size} ${fullscreen}")
endfunction()

# 4000x3000 on a 1280x1024 screen: scaled by 0.32 to 1280x960.
expect_window(large "the window fitted to the screen" 1280x960 OFF)
if(NOT _s MATCHES "Window 4000x3000 is larger than the screen: 1280x960")
  message(FATAL_ERROR "large: the log does not say the window was shrunk")
endif()
expect_stored(large 1280x960 OFF)

expect_window(broken "the default window" 540x960 OFF)
if(NOT _s MATCHES "Window size not restored: window.json: not a JSON object")
  message(FATAL_ERROR "broken: the log does not say why the stored size was refused")
endif()
expect_stored(broken 540x960 OFF)

expect_window(given "--size over the stored window" 400x720 OFF)
expect_stored(given 400x720 OFF)
