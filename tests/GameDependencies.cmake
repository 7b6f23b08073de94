# Which way each folder of game/ may depend (game/DEPENDENCIES.md says why), read from the
# #include lines: fails naming every file that includes a folder its own folder may not, and
# every shared header that reaches above itself.
#   cmake -DROOT=<source dir> -P tests/GameDependencies.cmake

# Each folder may include its own headers and those of the folders listed for it.
set(allowed_app          gameplay screens services hazards characters presentation state)
set(allowed_gameplay     screens services hazards characters presentation state)
set(allowed_screens      services characters presentation state)
set(allowed_services     presentation state)
set(allowed_hazards      characters presentation state)
set(allowed_characters   presentation state)
set(allowed_presentation state)
set(allowed_state        "")

# Shared headers: small pieces that any folder may include. Each includes only the engine, the
# state and other shared headers, so reaching one never pulls in the folder it lives in.
set(shared
  game/app/App.h                  # the handle every module is given
  game/app/Env.h                  # the shared environment (app.env)
  game/services/Endpoints.h       # the build's addresses, in the App's configuration
  game/gameplay/Layers.h          # the play field's layer stack
  game/gameplay/HitEffects.h      # its shake and flashes
  game/gameplay/ContactFlags.h    # the flags a contact reads off a hazard or a pickup
  game/hazards/Hazard.h           # the hazard protocol
  game/hazards/Debris.h           # the bursts and flashes of burns and explosions
  game/hazards/SequenceExpr.h     # the sequence records' format, which the tuning table
  game/hazards/SequenceRecord.h   #   checks in a downloaded set
  game/screens/Button.h           # the one button of every overlay, the options' too
  game/screens/Celebrations.h     # the sparkle, the character's and the celebrations'
  game/screens/ScoreBoard.h       # what the screens ask of the leaderboard service
)

if(NOT ROOT)
  message(FATAL_ERROR "pass -DROOT=<source dir>")
endif()
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/game/*.h ${ROOT}/game/*.cpp)
set(faults "")
set(checked 0)
foreach(file IN LISTS files)
  if(NOT file MATCHES "^game/([a-z]+)/[^/]+$")
    continue()  # main.cpp and the demo stand above every folder
  endif()
  set(folder ${CMAKE_MATCH_1})
  if(NOT DEFINED allowed_${folder})
    list(APPEND faults "${file}: its folder game/${folder}/ has no directions yet")
    continue()
  endif()
  list(FIND shared ${file} is_shared)
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    math(EXPR checked "${checked} + 1")
    if(NOT header MATCHES "^game/([a-z]+)/")
      list(APPEND faults "${file}: includes ${header}, outside every folder of game/")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    list(FIND shared ${header} header_shared)
    if(is_shared GREATER -1)
      if(NOT target STREQUAL "state" AND header_shared EQUAL -1)
        list(APPEND faults "${file}: a shared header, includes ${header} (only the engine, state/ and shared headers)")
      endif()
      continue()
    endif()
    if(target STREQUAL folder OR header_shared GREATER -1)
      continue()
    endif()
    list(FIND allowed_${folder} ${target} ok)
    if(ok EQUAL -1)
      list(APPEND faults "${file}: game/${folder}/ may not include game/${target}/ (${header})")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "game/ includes against its dependency directions (game/DEPENDENCIES.md):\n  ${text}")
endif()
if(count LESS 100 OR checked LESS 200)
  message(FATAL_ERROR "read only ${count} files and ${checked} includes of game/: is ROOT right?")
endif()
message(STATUS "game/: ${checked} includes of ${count} files follow the directions")
