# SIGTERM and SIGINT end the game cleanly in the middle of a long run: it says so, saves what
# it holds, closes and exits 0; the next launch finds every saved value.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
find_program(TIMEOUT timeout)
if(NOT TIMEOUT)
  message("timeout (coreutils) is not installed: skipped")
  cmake_language(EXIT 77)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)
# A day of game clock: far longer than the two seconds before the signal.
file(WRITE ${WORK}/long.txt "at 0 setting score 77\nat 86400000 quit\n")
foreach(_signal TERM INT)
  # --preserve-status: the game's own status, not timeout's; -k: a game that ignores the
  # signal is killed 20 s later (status 137) and the check fails.
  execute_process(COMMAND ${TIMEOUT} --preserve-status -k 20 -s ${_signal} 2
                          ${QUORVEL} --headless --data-dir ${WORK}/docs --script ${WORK}/long.txt
                  RESULT_VARIABLE _rc ERROR_VARIABLE _err OUTPUT_QUIET TIMEOUT 50)
  expect_equal("status after SIG${_signal}" "${_rc}" 0)
  string(FIND "${_err}" "Interrupted by SIG${_signal}: saving and closing" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "SIG${_signal} is not told in the log:\n${_err}")
  endif()
  string(FIND "${_err}" "Script ended without quit" _early)
  if(NOT _early EQUAL -1)
    message(FATAL_ERROR "the script ended before SIG${_signal} arrived")
  endif()
endforeach()
file(WRITE ${WORK}/look.txt "at 100 state ${WORK}/s.json\nat 200 quit\n")
run_quorvel(0 --headless --script ${WORK}/look.txt)
file(READ ${WORK}/s.json _s)
string(JSON _score GET "${_s}" settings score)
expect_equal("the saved score after the signals" "${_score}" 77)
