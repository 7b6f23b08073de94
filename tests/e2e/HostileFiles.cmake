# Files and scripts a hostile or careless source could hand the game: it starts, keeps every
# saved value, and a broken script ends with status 2 naming its line.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)

# A value saved by an earlier launch.
file(WRITE ${WORK}/save.txt "at 0 setting score 77\nat 50 quit\n")
run_quorvel(0 --headless --script ${WORK}/save.txt)

# A stored tuning file with a member nested 200,000 levels deep.
string(REPEAT "[" 200000 _open)
string(REPEAT "]" 200000 _close)
file(WRITE ${WORK}/docs/settings.json "{\"deep\":${_open}${_close}}\n")
file(WRITE ${WORK}/play.txt "at 5100 state ${WORK}/s.json\nat 5200 quit\n")
foreach(_launch 1 2)  # and again: the file is still there at the next launch
  run_quorvel(0 --headless --script ${WORK}/play.txt)
  file(READ ${WORK}/s.json _s)
  string(JSON _scene GET "${_s}" scene)
  expect_equal("scene" "${_scene}" gameplay)
  string(JSON _score GET "${_s}" settings score)
  expect_equal("the saved score" "${_score}" 77)
  string(JSON _lines LENGTH "${_s}" log)
  set(_named 0)
  math(EXPR _last "${_lines} - 1")
  foreach(_i RANGE ${_last})
    string(JSON _line GET "${_s}" log ${_i})
    if(_line MATCHES "^Settings rejected: stored settings.json: nested deeper than 64 levels")
      math(EXPR _named "${_named} + 1")
    endif()
  endforeach()
  expect_equal("log lines naming the stored file" "${_named}" 1)
endforeach()

# A key too long for the store (an older build took keys of megabytes until the store was
# full): refused at once, the run fails naming it, nothing is lost.
string(REPEAT "k" 129 _long)
file(WRITE ${WORK}/long.txt "at 0 setting ${_long} 1\nat 50 quit\n")
run_quorvel(2 --headless --script ${WORK}/long.txt)
string(FIND "${last_stderr}" "refused a key of 129 bytes, more than the 128 a key may have" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "the refused key does not say why: ${last_stderr}")
endif()
string(REPEAT "k" 128 _longest)
file(WRITE ${WORK}/longest.txt "at 0 setting ${_longest} 1\nat 50 quit\n")
run_quorvel(0 --headless --script ${WORK}/longest.txt)

# A store that such a build filled to the brim: its oversized keys are dropped at open, so the
# next best score is saved.
file(READ ${WORK}/docs/settingsB13.store _store)
string(REPEAT "x" 3900000 _huge)
foreach(_n 1 2)
  string(JSON _store SET "${_store}" values "${_huge}${_n}" 1)
endforeach()
file(WRITE ${WORK}/docs/settingsB13.store "${_store}")
file(SIZE ${WORK}/docs/settingsB13.store _size)
if(_size LESS 7800000)
  message(FATAL_ERROR "the filled store is only ${_size} bytes")
endif()
file(WRITE ${WORK}/best.txt "at 0 setting score 90\nat 100 state ${WORK}/s.json\nat 200 quit\n")
run_quorvel(0 --headless --script ${WORK}/best.txt)
string(FIND "${last_stderr}" "Store settingsB13: dropped 2 key(s) longer than 128 bytes" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "the dropped keys are not told: ${last_stderr}")
endif()
run_quorvel(0 --headless --script ${WORK}/play.txt)
file(READ ${WORK}/s.json _s)
string(JSON _score GET "${_s}" settings score)
expect_equal("the best score saved after the filled store" "${_score}" 90)
string(JSON _kept GET "${_s}" settings ${_longest})
expect_equal("the longest key a store takes" "${_kept}" 1)
file(SIZE ${WORK}/docs/settingsB13.store _size)
if(_size GREATER 100000)
  message(FATAL_ERROR "the store still holds ${_size} bytes")
endif()

# A data folder where no save can happen (here the store's temporary file cannot be made):
# the log names the file, and the player is told once, in the language in force, while the
# game plays on.
file(REMOVE_RECURSE ${WORK}/stuck)
file(MAKE_DIRECTORY ${WORK}/stuck/settingsB13.store.tmp)
file(WRITE ${WORK}/stuck.txt
  "at 5300 state ${WORK}/stuck1.json\n"
  "at 9500 state ${WORK}/stuck2.json\n"
  "at 9600 quit\n")
run_quorvel(0 --headless --lang de --data-dir ${WORK}/stuck --script ${WORK}/stuck.txt)
string(FIND "${last_stderr}" "settingsB13.store.tmp" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "the failed save does not name the file: ${last_stderr}")
endif()
file(READ ${WORK}/stuck1.json _s)
string(JSON _showing GET "${_s}" notice showing)
expect_equal("the notice on screen" "${_showing}" "Dein Fortschritt konnte nicht gespeichert werden")
file(READ ${WORK}/stuck2.json _s)
string(JSON _shown LENGTH "${_s}" notice shown)
expect_equal("notices told for the failing saves" "${_shown}" 1)
string(JSON _showing TYPE "${_s}" notice showing)
expect_equal("the notice after its time" "${_showing}" NULL)
string(JSON _failed GET "${_s}" notice failedSaves)
if(_failed LESS 1)
  message(FATAL_ERROR "no failed save counted")
endif()

# Scripts that are no scripts: a device that never ends, one long line, a file that cannot be
# read. Each ends at once with status 2 and says why.
string(REPEAT "x" 5000 _line)
file(WRITE ${WORK}/longline.txt "at 0 quit\nat 1 setting ${_line} 1\n")
foreach(_case "/dev/zero|line 1: longer than 4096 bytes"
              "${WORK}/longline.txt|line 2: longer than 4096 bytes"
              "/proc/self/mem|cannot read script")
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _path)
  list(GET _parts 1 _why)
  run_quorvel(2 --headless --script ${_path})
  string(FIND "${last_stderr}" "${_why}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "--script ${_path} does not say \"${_why}\": ${last_stderr}")
  endif()
endforeach()

# A folder given as the script, and a time the game clock never reaches.
run_quorvel(2 --headless --script ${WORK})
string(FIND "${last_stderr}" "is a folder" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "a folder as the script is not named: ${last_stderr}")
endif()
file(WRITE ${WORK}/far.txt "at 0 state ${WORK}/x.json\nat 1e308 quit\n")
run_quorvel(2 --headless --script ${WORK}/far.txt)
string(FIND "${last_stderr}" "line 2" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "the far time does not name line 2: ${last_stderr}")
endif()
