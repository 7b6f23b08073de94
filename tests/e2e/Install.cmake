# `cmake --install` into a fresh prefix gives what a Linux desktop looks for: the game, its
# assets, a desktop entry and AppStream metainfo that the freedesktop validators accept, and
# the icon in every hicolor size. The installed game then starts on its own assets (no
# QV_SHARE_DIR, the build tree out of reach through the prefix's share folder).
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
  message(FATAL_ERROR "desktop-file-validate or appstreamcli missing: run scripts/setup")
endif()

file(REMOVE_RECURSE ${WORK})
set(_prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${_prefix}
                RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
expect_equal("cmake --install (${_err})" "${_rc}" 0)

set(_id org.quorvel.Quorvel)
foreach(_file bin/quorvel share/applications/${_id}.desktop share/metainfo/${_id}.metainfo.xml
              share/quorvel/icons/quorvel-128.png share/quorvel/data share/quorvel/sprites)
  if(NOT EXISTS ${_prefix}/${_file})
    message(FATAL_ERROR "not installed: ${_file}")
  endif()
endforeach()
foreach(_size 16 22 24 32 48 64 128 256 512)
  set(_icon ${_prefix}/share/icons/hicolor/${_size}x${_size}/apps/${_id}.png)
  png_size(${_icon} _w _h)
  expect_equal("icon of the ${_size} size" "${_w}x${_h}" "${_size}x${_size}")
endforeach()

execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${_prefix}/share/applications/${_id}.desktop
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
expect_equal("desktop-file-validate: ${_out}${_err}" "${_rc}" 0)
if(NOT "${_out}${_err}" STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate has remarks:\n${_out}${_err}")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --explain
                        ${_prefix}/share/metainfo/${_id}.metainfo.xml
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
expect_equal("appstreamcli validate: ${_out}${_err}" "${_rc}" 0)

# The installed copy finds its assets beside itself and reaches the home menu.
file(WRITE ${WORK}/script.txt "at 5500 state ${WORK}/menu.json\nat 5600 quit\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=QV_SHARE_DIR
          ${_prefix}/bin/quorvel --headless --size 320x480 --seed 3 --data-dir ${WORK}/docs
          --script ${WORK}/script.txt
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 50)
expect_equal("installed quorvel: ${_err}" "${_rc}" 0)
file(READ ${WORK}/menu.json _s)
string(JSON _root GET "${_s}" env assetRoot)
file(REAL_PATH ${_prefix}/share/quorvel _expected)
expect_equal("the installed copy's share folder" "${_root}" "${_expected}")
string(JSON _scene GET "${_s}" scene)
expect_equal("scene of the installed copy" "${_scene}" gameplay)
if("${_s}" MATCHES "NO SPRITE FOR ")
  message(FATAL_ERROR "the installed copy misses sprites")
endif()
file(REMOVE_RECURSE ${_prefix})
