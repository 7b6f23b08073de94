# A resized window keeps the content area the game laid out for at launch: the state shows the
# same W, H and C, the window's new pixels and scale, and a click in the middle of the window
# arrives at the middle of the content area. Resized twice under a virtual X server: by the
# script's `resize` and from outside (as a window manager does), each followed by a real click
# from the X test extension. Skipped without xvfb-run, python3 or libXtst (see skip_check).
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
window_check_setup(WITH_CLIENT)

# A JSON number in millionths, as a whole number CMake can compare.
function(micro_units text out)
  if(NOT text MATCHES "^(-?)([0-9]+)\\.?([0-9]*)")
    message(FATAL_ERROR "not a number: ${text}")
  endif()
  set(_sign "${CMAKE_MATCH_1}")
  set(_whole "${CMAKE_MATCH_2}")
  string(SUBSTRING "${CMAKE_MATCH_3}000000" 0 6 _frac)
  math(EXPR _v "${_whole} * 1000000 + 1${_frac} - 1000000")
  set(${out} "${_sign}${_v}" PARENT_SCOPE)
endfunction()

# Fails unless two numbers agree to a thousandth.
function(expect_near what actual expected)
  micro_units("${actual}" _a)
  micro_units("${expected}" _e)
  math(EXPR _d "${_a} - (${_e})")
  if(_d GREATER 1000 OR _d LESS -1000)
    message(FATAL_ERROR "${what}: got '${actual}', expected '${expected}'")
  endif()
endfunction()

# WHO: "script" resizes with the script's command, "outside" with an X client.
function(resize_and_click who)
  set(_dir ${WORK}/${who})
  file(MAKE_DIRECTORY ${_dir})
  set(_script "at 300 state ${_dir}/launch.json\n")
  set(_poke --find 400x720 --wait-size 1000x700 --click-centre)
  if(who STREQUAL "script")
    # Late enough that the X client, slow to start on a loaded machine, has found the window
    # at its first size before the script changes it.
    string(APPEND _script "at 3000 resize 1000 700\n")
  else()
    set(_poke --find 400x720 --resize 1000x700 --click-centre)
  endif()
  # Long enough for the click on a loaded machine: the game clock never runs ahead of the wall.
  string(APPEND _script "at 10000 state ${_dir}/resized.json\nat 10010 shot ${_dir}/resized.png\nat 10100 quit\n")
  file(WRITE ${_dir}/script.txt "${_script}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER "ASAN_OPTIONS=${_asan}"
            ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" sh -c
            "q=\"$0\"; d=\"$1\"; s=\"$2\"; py=\"$3\"; cl=\"$4\"; shift 4; \"$q\" --size 400x720 --data-dir \"$d\" --script \"$s\" & game=$!; \"$py\" \"$cl\" \"$@\"; poke=$?; wait $game; game=$?; [ $poke -eq 77 ] && exit 77; [ $poke -eq 0 ] || exit 3; exit $game"
            ${QUORVEL} ${_dir}/docs ${_dir}/script.txt ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/XClient.py ${_poke}
    RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 100)
  if(_rc EQUAL 77)
    skip_check("no libX11 or libXtst")
  endif()
  expect_equal("status (${who}: ${_err})" "${_rc}" 0)
  file(READ ${_dir}/launch.json _a)
  file(READ ${_dir}/resized.json _b)
  foreach(_key W H H2 T)
    string(JSON _before GET "${_a}" env ${_key})
    string(JSON _after GET "${_b}" env ${_key})
    expect_equal("${who}: env ${_key} after the resize" "${_after}" "${_before}")
  endforeach()
  foreach(_key x y)
    string(JSON _before GET "${_a}" env C ${_key})
    string(JSON _after GET "${_b}" env C ${_key})
    expect_equal("${who}: env C.${_key} after the resize" "${_after}" "${_before}")
    string(JSON _touchType TYPE "${_b}" touch)
    if(NOT _touchType STREQUAL "OBJECT")
      message(FATAL_ERROR "${who}: the click never arrived (touch is ${_touchType})")
    endif()
    string(JSON _touch GET "${_b}" touch ${_key})
    expect_near("${who}: the click's content ${_key}" "${_touch}" "${_before}")
  endforeach()
  string(JSON _pw GET "${_b}" env pixelWidth)
  string(JSON _ph GET "${_b}" env pixelHeight)
  expect_equal("${who}: window after the resize" "${_pw}x${_ph}" "1000x700")
  png_size(${_dir}/resized.png _w _h)
  expect_equal("${who}: picture after the resize" "${_w}x${_h}" "1000x700")
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
resize_and_click(script)
resize_and_click(outside)
