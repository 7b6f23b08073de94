# The bot on an empty documents folder, as a new player starts: it picks one of the three
# starters, watches the reveal, and is playing runs within the first minute of game time.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)
file(WRITE ${WORK}/script.txt
  "at 60000 state ${WORK}/minute.json\n"
  "at 60001 quit\n")
run_quorvel(0 --headless --size 640x960 --seed 5 --autoplay --data-dir ${WORK}/docs
            --script ${WORK}/script.txt)

file(READ ${WORK}/minute.json _s)
string(JSON _starters GET "${_s}" autoplay screens starters)
expect_equal("starter picks passed" ${_starters} 1)
string(JSON _starter GET "${_s}" autoplay starter)
if(_starter STREQUAL "")
  message(FATAL_ERROR "no starter was chosen")
endif()
string(JSON _picked GET "${_s}" settings hasPickedStarter)
expect_equal("hasPickedStarter" ${_picked} 1)
string(JSON _runs GET "${_s}" autoplay runs)
string(JSON _taps GET "${_s}" autoplay taps)
if(_runs LESS 1 OR _taps LESS 10)
  message(FATAL_ERROR "${_runs} runs and ${_taps} taps in the first minute")
endif()
string(JSON _watchdog GET "${_s}" autoplay watchdog)
expect_equal("watchdog acts" ${_watchdog} 0)
