# Stored tuning sets whose sequences ask for far too much: 15,000 blades in one record, 3,000
# anvils, and 300 bombs with endAt 1 on every record. Each is refused whole at launch with a
# reason naming the record and the field, no version is used up, and a run plays the shipped
# patterns as usual (a hang would end in the run's time-out).
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${SEQUENCES} _shipped)
string(JSON _count LENGTH "${_shipped}")

# hostile_list(OUT HAZARD N [ENDAT]): the shipped list and one more record of N copies of the
# hazard, with endAt on every record when ENDAT is given.
function(hostile_list out hazard n)
  math(EXPR _rest "${n} - 1")
  string(REPEAT "${hazard}," ${_rest} _many)
  set(_list "${_shipped}")
  string(JSON _list SET "${_list}" ${_count} "{\"difficulty\":3,\"blades\":[${_many}${hazard}]}")
  if(ARGC GREATER 3)
    foreach(_i RANGE ${_count})
      string(JSON _list SET "${_list}" ${_i} endAt ${ARGV3})
    endforeach()
  endif()
  set(${out} "${_list}" PARENT_SCOPE)
endfunction()

hostile_list(_blades "{\"start\":{\"x\":1,\"y\":1},\"positions\":[{\"time\":9}]}" 15000)
hostile_list(_anvils "{\"isAnvil\":true,\"start\":{\"x\":1},\"positions\":[{\"time\":9,\"turnOn\":true}]}" 3000)
hostile_list(_bombs "{\"isBomb\":true,\"start\":{\"x\":1,\"y\":1,\"rotation\":0,\"speed\":600},\"positions\":[{\"time\":9,\"turnOn\":true}]}" 300 1)
math(EXPR _record "${_count} + 1")
set(_why_blades "sequenceData record ${_record}: blades: 15000 hazards, more than the 40 a pattern may have")
set(_why_anvils "sequenceData record ${_record}: blades: 3000 hazards, more than the 40 a pattern may have")
# The first record of the shipped list is three stars (2000 ms): endAt 1 would start 2100
# copies of it at once.
set(_why_bombs "sequenceData record 1.endAt: starts the next pattern every 1 ms of a 2100 ms pattern")

# A returning player starts a run: Play, then the tap that launches and asks for the first
# pattern; two seconds of play later the state is taken.
file(WRITE ${WORK}/play.txt
  "at 0 setting hasPickedStarter true\n"
  "at 0 setting hadXmasSpecial true\n"
  "at 5600 tapframe buttonPlayUp\n"
  "at 9600 tap 160 420\n"
  "at 11600 state ${WORK}/s.json\n"
  "at 11700 quit\n")

foreach(_case blades anvils bombs)
  file(REMOVE_RECURSE ${WORK}/docs)
  file(MAKE_DIRECTORY ${WORK}/docs)
  file(WRITE ${WORK}/${_case}.json "${_${_case}}")
  execute_process(COMMAND ${MAKE_TUNING} ${WORK}/docs/settings.json 9 ${WORK}/${_case}.json
                  RESULT_VARIABLE _rc)
  expect_equal("${_case}: writing the tuning file" "${_rc}" 0)
  foreach(_launch 1 2)  # the file stays and is refused again at the next launch
    run_quorvel(0 --headless --size 640x960 --seed 3 --clock 2026-06-15T12:00 --script ${WORK}/play.txt)
    file(READ ${WORK}/s.json _s)
    string(JSON _rejected GET "${_s}" tuning rejected)
    string(FIND "${_rejected}" "stored settings.json: ${_why_${_case}}" _at)
    if(NOT _at EQUAL 0)
      message(FATAL_ERROR "${_case}: the refusal does not name the record and field: ${_rejected}")
    endif()
    string(JSON _version GET "${_s}" settingsVersion)
    expect_equal("${_case}: the version in force" "${_version}" 5)
    string(JSON _records GET "${_s}" sequences records)
    expect_equal("${_case}: the records played" "${_records}" ${_count})
    string(JSON _refused TYPE "${_s}" sequences refused)
    expect_equal("${_case}: the scheduler's own refusal" "${_refused}" NULL)
    string(JSON _started GET "${_s}" sequences currentSequence)
    if(_started LESS 1)
      message(FATAL_ERROR "${_case}: no pattern started in two seconds of play")
    endif()
    string(JSON _alive GET "${_s}" sequences hazardsAlive)
    if(_alive GREATER 5)
      message(FATAL_ERROR "${_case}: ${_alive} hazards alive, more than any shipped pattern has")
    endif()
  endforeach()
endforeach()
