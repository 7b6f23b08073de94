# Broken scripts and flags: status 2 and a message naming the problem.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

file(WRITE ${WORK}/bad.txt "at 100 shot ${WORK}/x.png\nat 50 quit\n")
run_quorvel(2 --headless --script ${WORK}/bad.txt)
string(FIND "${last_stderr}" "line 2" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "the error does not name line 2: ${last_stderr}")
endif()

run_quorvel(2 --headless --speed 3)
string(FIND "${last_stderr}" "unknown option" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "no usage error: ${last_stderr}")
endif()

# A command that fails while running (no sprite shows that frame; a value a store cannot hold).
file(WRITE ${WORK}/frame.txt "at 0 tapframe noSuchFrame\nat 100 quit\n")
run_quorvel(2 --headless --script ${WORK}/frame.txt)
string(FIND "${last_stderr}" "line 1" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "the error does not name line 1: ${last_stderr}")
endif()
file(WRITE ${WORK}/setting.txt "at 0 setting sfx loud\nat 100 quit\n")
run_quorvel(2 --headless --script ${WORK}/setting.txt)
# A good setting is written and saved.
file(WRITE ${WORK}/good.txt "at 0 setting sfx 0\nat 50 state ${WORK}/g.json\nat 100 quit\n")
run_quorvel(0 --headless --script ${WORK}/good.txt)
file(READ ${WORK}/g.json _g)
string(JSON _sfx GET "${_g}" settings sfx)
expect_equal("stored sfx" ${_sfx} 0)

run_quorvel(2 --headless --script ${WORK}/missing.txt)
