# The first frame of a real window shows the splash, whichever renderer the window gets: OpenGL,
# the software renderer when GLX cannot be had, and the software renderer when the GL library
# itself is missing; a driver library that could not be loaded ahead of the window says so in
# the log, and the game goes on. Skipped without xvfb-run or python3 (which reads the pixels).
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
window_check_setup(WITH_CLIENT)
set(_ahead "Display: the OpenGL driver could not be loaded ahead of the window: ")
# name | environment | renderer | what the log says of the driver loaded ahead ("-" for nothing)
set(_cases
  "opengl|-|opengl|-"
  "no_glx|__GLX_VENDOR_LIBRARY_NAME=nonexistent,LIBGL_DRIVERS_PATH=/nonexistent|software|${_ahead}libGLX_nonexistent.so.0"
  "no_gl_library|SDL_OPENGL_LIBRARY=libqv-no-such-gl.so.1|software|${_ahead}libqv-no-such-gl.so.1")
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _env)
  list(GET _parts 2 _renderer)
  list(GET _parts 3 _said)
  if(_env STREQUAL "-")
    set(_env "")
  endif()
  string(REPLACE "," ";" _env "${_env}")
  set(_dir ${WORK}/${_name})
  file(REMOVE_RECURSE ${_dir})
  file(MAKE_DIRECTORY ${_dir})
  # The first frame's step ends at 16.667 ms of the game clock.
  file(WRITE ${_dir}/script.txt "at 16 shot ${_dir}/first.png\nat 16 state ${_dir}/s.json\nat 40 quit\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER "ASAN_OPTIONS=${_asan}" ${_env}
            ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${QUORVEL} --size 360x640 --data-dir ${_dir}/docs
            --script ${_dir}/script.txt
    RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 100)
  expect_equal("${_name}: status (${_err})" "${_rc}" 0)
  file(READ ${_dir}/s.json _state)
  string(JSON _scene GET "${_state}" scene)
  expect_equal("${_name}: scene" "${_scene}" "splash")
  string(JSON _got GET "${_state}" env renderer)
  expect_equal("${_name}: renderer" "${_got}" "${_renderer}")
  if(_said STREQUAL "-")
    if(_err MATCHES "could not be loaded ahead")
      message(FATAL_ERROR "${_name}: the driver should have loaded ahead:\n${_err}")
    endif()
  else()
    string(FIND "${_err}" "${_said}" _at)
    if(_at EQUAL -1)
      message(FATAL_ERROR "${_name}: no line \"${_said}\" in\n${_err}")
    endif()
  endif()
  # The splash's grey everywhere but the logo, which shows in the middle (its light belly and
  # tan side; the grey is 0.906, 0.910, 0.910 of full).
  png_size(${_dir}/first.png _w _h)
  expect_equal("${_name}: picture" "${_w}x${_h}" "360x640")
  execute_process(COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/PngPixels.py ${_dir}/first.png
                          20,20 340,620 180,350 200,330
                  RESULT_VARIABLE _prc OUTPUT_VARIABLE _px ERROR_VARIABLE _perr)
  expect_equal("${_name}: reading the picture (${_perr})" "${_prc}" 0)
  string(REPLACE "\n" ";" _px "${_px}")
  list(GET _px 0 _corner)
  list(GET _px 1 _far)
  list(GET _px 2 _belly)
  list(GET _px 3 _side)
  expect_equal("${_name}: splash grey at the top" "${_corner}" "231,232,232")
  expect_equal("${_name}: splash grey at the bottom" "${_far}" "231,232,232")
  foreach(_p _belly _side)
    if(${_p} STREQUAL "231,232,232" OR ${_p} STREQUAL "255,255,255" OR ${_p} STREQUAL "0,0,0")
      message(FATAL_ERROR "${_name}: no logo where it belongs (${_p} is ${${_p}})")
    endif()
  endforeach()
endforeach()
