# Helpers of the end-to-end checks.

# Reads the width and height of a PNG from its header.
function(png_size file out_w out_h)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no picture at ${file}")
  endif()
  file(READ ${file} _sig LIMIT 8 HEX)
  if(NOT _sig STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${file} is not a PNG")
  endif()
  file(READ ${file} _w OFFSET 16 LIMIT 4 HEX)
  file(READ ${file} _h OFFSET 20 LIMIT 4 HEX)
  math(EXPR _wd "0x${_w}")
  math(EXPR _hd "0x${_h}")
  set(${out_w} ${_wd} PARENT_SCOPE)
  set(${out_h} ${_hd} PARENT_SCOPE)
endfunction()

# Runs the binary; fails unless it exits with the expected status.
function(run_quorvel expected_status)
  set(_args ${ARGN})
  list(FIND _args "--data-dir" _has_dir)
  if(_has_dir EQUAL -1)
    list(APPEND _args --data-dir ${WORK}/docs)
  endif()
  # A guard against a hung game, not a measure of speed: a sanitizer build on two busy cores
  # plays a bot's minutes several times slower than a normal one.
  execute_process(COMMAND ${QUORVEL} ${_args} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out
                  ERROR_VARIABLE _err TIMEOUT 150)
  if(NOT _rc STREQUAL "${expected_status}")
    message(FATAL_ERROR "quorvel ${_args}: status ${_rc}, expected ${expected_status}\n${_out}\n${_err}")
  endif()
  set(last_stderr "${_err}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: got '${actual}', expected '${expected}'")
  endif()
endfunction()

# Skips the check because a tool of the machine is missing. CMake 3.25 (Debian 12) has no way
# for a -P script to choose its exit status, so the skip is a message that the test's
# SKIP_REGULAR_EXPRESSION recognises. Where every check must run (scripts/test sets
# QV_REQUIRE_ALL_CHECKS, so CI never passes a check it did not run) the skip is a failure.
function(skip_check reason)
  if("$ENV{QV_REQUIRE_ALL_CHECKS}")
    message(FATAL_ERROR "${reason}: this check cannot run here (scripts/setup installs what it needs)")
  endif()
  message(FATAL_ERROR "QV-CHECK-SKIPPED: ${reason}")
endfunction()

# What a check in a real window needs: xvfb-run, and python3 for the X client that acts on the
# window from outside when called WITH_CLIENT; the check is skipped without them. Sets XVFB_RUN,
# PYTHON3 and _asan, the sanitizer options for the game it starts: the system's X11, D-Bus and
# GL libraries keep a few allocations until exit, so a sanitizer build checks a windowed run
# for memory errors but not for their leaks.
macro(window_check_setup)
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    skip_check("xvfb-run not found")
  endif()
  if("${ARGN}" STREQUAL "WITH_CLIENT")
    find_program(PYTHON3 python3)
    if(NOT PYTHON3)
      skip_check("python3 not found")
    endif()
  endif()
  set(_asan "$ENV{ASAN_OPTIONS}")
  if(_asan)
    set(_asan "${_asan}:detect_leaks=0")
  else()
    set(_asan "detect_leaks=0")
  endif()
endmacro()

# Writes OUT: the recording's lines with a `state STATE` command put in before the first line
# timed after END, so the replay states itself at the moment the recorded session did.
function(replay_with_state lines end state out)
  set(_replay "")
  set(_stated FALSE)
  foreach(_l IN LISTS ${lines})
    if(NOT _stated AND _l MATCHES "^at ([0-9]+) " AND CMAKE_MATCH_1 GREATER ${end})
      string(APPEND _replay "at ${end} state ${state}\n")
      set(_stated TRUE)
    endif()
    string(APPEND _replay "${_l}\n")
  endforeach()
  file(WRITE ${out} "${_replay}")
endfunction()

# Fails unless the two state documents agree on each of KEYS...
function(expect_same_state session replay)
  foreach(_key ${ARGN})
    string(JSON _va GET "${session}" ${_key})
    string(JSON _vb GET "${replay}" ${_key})
    expect_equal("replayed ${_key}" "${_vb}" "${_va}")
  endforeach()
endfunction()
