# A resized window keeps the content area the game laid out for at launch: the state shows the
# same W, H and C, the window's new pixels and scale, and a click in the middle of the window
# arrives at the middle of the content area. Resized twice under a virtual X server: by the
# script's `resize` and from outside (as a window manager does), each followed by a real click
# from the X test extension. Status 77 (skipped) without xvfb-run, python3 or libXtst.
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

# WHO: "script" resizes with the script's command, "outside" with an X client.
function(resize_and_click who)
  set(_dir ${WORK}/${who})
  file(MAKE_DIRECTORY ${_dir})
  set(_script "at 300 state ${_dir}/launch.json\n")
  set(_poke --find 360x640 --wait-size 1000x700 --click-centre)
  if(who STREQUAL "script")
    string(APPEND _script "at 500 resize 1000 700\n")
  else()
    set(_poke --find 360x640 --resize 1000x700 --click-centre)
  endif()
  string(APPEND _script "at 6000 state ${_dir}/resized.json\nat 6010 shot ${_dir}/resized.png\nat 6100 quit\n")
  file(WRITE ${_dir}/script.txt "${_script}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER "ASAN_OPTIONS=${_asan}"
            ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" sh -c
            "q=\"$0\"; d=\"$1\"; s=\"$2\"; py=\"$3\"; cl=\"$4\"; shift 4; \"$q\" --size 360x640 --data-dir \"$d\" --script \"$s\" & game=$!; \"$py\" \"$cl\" \"$@\"; poke=$?; wait $game; game=$?; [ $poke -eq 77 ] && exit 77; [ $poke -eq 0 ] || exit 3; exit $game"
            ${QUORVEL} ${_dir}/docs ${_dir}/script.txt ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/XClient.py ${_poke}
    RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 100)
  if(_rc EQUAL 77)
    message(STATUS "no libX11 or libXtst: skipped")
    cmake_language(EXIT 77)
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
    string(JSON _touch GET "${_b}" touch ${_key})
    expect_equal("${who}: the click's content ${_key}" "${_touch}" "${_before}")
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
