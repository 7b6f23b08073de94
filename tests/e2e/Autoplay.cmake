# The bot plays from a fresh documents folder with a starter picked: after a first look at the
# character select it presses Play, keeps the character up through patterns, dies, answers what
# is offered and plays on; every death it saw is a death the settings store counted. It plays
# with human hands (the perfect ones may live through the four minutes), which the state names.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)
file(WRITE ${WORK}/script.txt
  "at 0 setting hasPickedStarter true\n"
  "at 0 setting hadXmasSpecial true\n"
  "at 40000 state ${WORK}/early.json\n"
  "at 240000 state ${WORK}/late.json\n"
  "at 240100 quit\n")
run_quorvel(0 --headless --size 640x960 --seed 5 --clock 2026-06-15T12:00 --autoplay human
            --data-dir ${WORK}/docs --script ${WORK}/script.txt)

# Play was pressed and the character is being kept up.
file(READ ${WORK}/early.json _early)
string(JSON _run GET "${_early}" runState)
expect_equal("run state at 40 s" ${_run} inPlay)
string(JSON _hands GET "${_early}" autoplay hands)
expect_equal("the bot's hands" ${_hands} human)
string(JSON _taps GET "${_early}" autoplay taps)
if(_taps LESS 10)
  message(FATAL_ERROR "only ${_taps} taps in the first 40 s")
endif()
string(JSON _seq GET "${_early}" sequences currentSequence)
if(_seq LESS 2)
  message(FATAL_ERROR "sequence ${_seq} at 40 s: the patterns did not start")
endif()

file(READ ${WORK}/late.json _late)
string(JSON _runs GET "${_late}" autoplay runs)
string(JSON _deaths GET "${_late}" autoplay deaths)
string(JSON _mulps GET "${_late}" settings totalMulps)
string(JSON _plays GET "${_late}" settings totalPlays)
if(_deaths LESS 1 OR _runs LESS 2)
  message(FATAL_ERROR "${_runs} runs and ${_deaths} deaths in 240 s of play")
endif()
expect_equal("deaths counted in totalMulps" ${_mulps} ${_deaths})
if(_runs GREATER _plays)
  message(FATAL_ERROR "${_runs} runs but only ${_plays} stored plays")
endif()
# Each death has its cause, and each finished run reached some patterns.
set(_sum 0)
foreach(_cause knocked burnt shredded)
  string(JSON _n GET "${_late}" autoplay causes ${_cause})
  math(EXPR _sum "${_sum} + ${_n}")
endforeach()
expect_equal("deaths by cause" ${_sum} ${_deaths})
string(JSON _first GET "${_late}" autoplay sequencesReached 0)
if(_first LESS 3)
  message(FATAL_ERROR "the first run reached only sequence ${_first}")
endif()
