# A real window under Xvfb for a few frames; skipped without xvfb-run.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
window_check_setup()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/script.txt "at 300 shot ${WORK}/w.png\nat 350 state ${WORK}/s.json\nat 400 quit\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER "ASAN_OPTIONS=${_asan}"
          ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${QUORVEL} --size 360x640 --script ${WORK}/script.txt
  RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 100)
expect_equal("status (${_err})" "${_rc}" 0)
png_size(${WORK}/w.png _w _h)
expect_equal("window width" ${_w} 360)
expect_equal("window height" ${_h} 640)
file(READ ${WORK}/s.json _state)
string(JSON _headless GET "${_state}" env headless)
expect_equal("headless" "${_headless}" "OFF")
