# A first launch on an empty documents folder reaches the game scene at 5000 ms and stores the
# first run; a second launch on the same folder counts the second run.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)
file(WRITE ${WORK}/script.txt
  "at 4900 state ${WORK}/before.json\nat 5100 state ${WORK}/s.json\nat 5200 quit\n")
run_quorvel(0 --headless --size 640x960 --clock 2026-12-23T10:00 --data-dir ${WORK}/docs
            --script ${WORK}/script.txt)
file(READ ${WORK}/before.json _before)
string(JSON _scene GET "${_before}" scene)
expect_equal("scene at 4900 ms" ${_scene} splash)
file(READ ${WORK}/s.json _s)
string(JSON _scene GET "${_s}" scene)
expect_equal("scene at 5100 ms" ${_scene} gameplay)
string(JSON _plays GET "${_s}" gameVars sessionPlays)
expect_equal("sessionPlays" ${_plays} 1)
string(JSON _total GET "${_s}" settings totalPlays)
expect_equal("totalPlays" ${_total} 1)
string(JSON _day GET "${_s}" settings currentDay)
expect_equal("currentDay" ${_day} -1)
string(JSON _first GET "${_s}" settings firstPlay)
expect_equal("firstPlay" ${_first} ON)
string(JSON _sel GET "${_s}" settings selectedCharacter)
expect_equal("selectedCharacter" ${_sel} 1)
if(NOT EXISTS ${WORK}/docs/settingsB13.store)
  message(FATAL_ERROR "no settings store in the documents folder")
endif()

run_quorvel(0 --headless --size 640x960 --clock 2026-12-23T10:05 --data-dir ${WORK}/docs
            --script ${WORK}/script.txt)
file(READ ${WORK}/s.json _s)
string(JSON _total GET "${_s}" settings totalPlays)
expect_equal("totalPlays after the second launch" ${_total} 2)
