# A share folder whose first character pack is broken, and one whose pack holds a name of
# 4,000,000 characters: the first launch still offers starters from the packs that loaded and
# plays on, the player is told which pack was refused, and the long name is cut at load.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
file(REMOVE_RECURSE ${WORK})

# share_with(DIR FILE TEXT): the build's share folder, by links, with data/FILE replaced.
function(share_with dir file text)
  file(MAKE_DIRECTORY ${dir}/data)
  file(GLOB _entries RELATIVE ${SHARE} ${SHARE}/*)
  foreach(_e ${_entries})
    if(NOT _e STREQUAL "data")
      file(CREATE_LINK ${SHARE}/${_e} ${dir}/${_e} SYMBOLIC)
    endif()
  endforeach()
  file(GLOB _data RELATIVE ${SHARE}/data ${SHARE}/data/*)
  foreach(_d ${_data})
    if(NOT _d STREQUAL "${file}")
      file(CREATE_LINK ${SHARE}/data/${_d} ${dir}/data/${_d} SYMBOLIC)
    endif()
  endforeach()
  file(WRITE ${dir}/data/${file} "${text}")
endfunction()

# run_with_share(SHARE_DIR DOCS SCRIPT): one headless launch on that share folder.
function(run_with_share share docs script)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QV_SHARE_DIR=${share}
                          ${QUORVEL} --headless --size 640x960 --seed 5 --clock 2026-06-15T12:00
                          --data-dir ${docs} --script ${script}
                  RESULT_VARIABLE _rc ERROR_VARIABLE _err OUTPUT_QUIET TIMEOUT 50)
  if(NOT _rc STREQUAL "0")
    message(FATAL_ERROR "quorvel on ${share}: status ${_rc}\n${_err}")
  endif()
  set(last_stderr "${_err}" PARENT_SCOPE)
endfunction()

# A first launch: the starter pick, the middle starter chosen, then its Play.
file(WRITE ${WORK}/first.txt
  "at 1000 state ${WORK}/s1.json\n"
  "at 9000 state ${WORK}/s2.json\n"
  "at 9100 quit\n")

share_with(${WORK}/broken series01.json "{\"categories\": [\"FRUIT\"], \"characters\": [{\"name\": 7}]}")
run_with_share(${WORK}/broken ${WORK}/docs1 ${WORK}/first.txt)
string(FIND "${last_stderr}" "Broken character pack ${WORK}/broken/data/series01.json: characters[0].name is missing" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "the broken pack is not named in the log:\n${last_stderr}")
endif()
file(READ ${WORK}/s1.json _s)
string(JSON _pack GET "${_s}" roster refusedPacks 0 pack)
expect_equal("the refused pack" "${_pack}" series01)
string(JSON _count GET "${_s}" roster characters)
expect_equal("characters that loaded" "${_count}" 76)
string(JSON _showing GET "${_s}" notice showing)
expect_equal("the notice" "${_showing}" "Some characters could not be loaded\nMULPABLES SERIES 1")
file(READ ${WORK}/s2.json _s)
string(JSON _screens GET "${_s}" screens)
string(FIND "${_screens}" "starters" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "no starter pick on the first launch: ${_screens}")
endif()
string(JSON _shown LENGTH "${_s}" notice shown)
expect_equal("notices told" "${_shown}" 1)

string(REPEAT "m" 4000000 _name)
file(READ ${SHARE}/data/seriesChristmas.json _xmas)
string(JSON _xmas SET "${_xmas}" characters 0 name "\"${_name}\"")
share_with(${WORK}/long seriesChristmas.json "${_xmas}")
run_with_share(${WORK}/long ${WORK}/docs2 ${WORK}/first.txt)
string(FIND "${last_stderr}" "characters[0].name of 4000000 bytes cut to 64" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "the long name is not told in the log")
endif()
file(READ ${WORK}/s2.json _s)
string(JSON _count GET "${_s}" roster characters)
expect_equal("characters with the long name" "${_count}" 140)
string(JSON _refused LENGTH "${_s}" roster refusedPacks)
expect_equal("packs refused for a long name" "${_refused}" 0)
