# --record without a window: a headless session played by the bot from an empty folder is
# recorded, and the recording (with no bot) plays back to the same state; the header's device
# applies unless the command line says otherwise, and a header may carry nothing else.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/session ${WORK}/replay ${WORK}/other)
set(_end 30000)
file(WRITE ${WORK}/session.txt "at ${_end} state ${WORK}/session.json\nat 30100 quit\n")
run_quorvel(0 --headless --size 400x720 --seed 9 --platform android --clock 2026-03-01T08:15 --lang en --autoplay
            --data-dir ${WORK}/session/docs --script ${WORK}/session.txt --record ${WORK}/recording.txt)

file(STRINGS ${WORK}/recording.txt _lines)
list(GET _lines 1 _header)
expect_equal("header" "${_header}"
             "#! --seed 9 --size 400x720 --platform android --clock 2026-03-01T08:15 --lang en")
replay_with_state(_lines ${_end} ${WORK}/replay.json ${WORK}/replay.txt)
run_quorvel(0 --headless --data-dir ${WORK}/replay/docs --script ${WORK}/replay.txt)

file(READ ${WORK}/session.json _a)
file(READ ${WORK}/replay.json _b)
string(JSON _starter GET "${_a}" settings hasPickedStarter)
expect_equal("the bot picked a starter" ${_starter} 1)
expect_same_state("${_a}" "${_b}" time runState gameVars settings sequences objectInPlay)
string(JSON _android GET "${_b}" env Platform android)
expect_equal("the header's platform" ${_android} ON)

# The command line wins over the header.
file(READ ${WORK}/replay.txt _replay)
string(REPLACE "${WORK}/replay.json" "${WORK}/other.json" _other "${_replay}")
file(WRITE ${WORK}/other.txt "${_other}")
run_quorvel(0 --headless --platform ios --size 640x960 --data-dir ${WORK}/other/docs --script ${WORK}/other.txt)
file(READ ${WORK}/other.json _c)
string(JSON _ios GET "${_c}" env Platform iOS)
expect_equal("the command line's platform" ${_ios} ON)
string(JSON _pw GET "${_c}" env pixelWidth)
expect_equal("the command line's width" ${_pw} 640)

# A header that names anything but the device is refused.
file(WRITE ${WORK}/bad.txt "#! --seed 1 --data-dir /\nat 0 quit\n")
run_quorvel(2 --headless --script ${WORK}/bad.txt)
if(NOT last_stderr MATCHES "may not carry --data-dir")
  message(FATAL_ERROR "no reason given: ${last_stderr}")
endif()
