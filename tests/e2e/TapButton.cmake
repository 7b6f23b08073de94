# The demo's button counts a tap made by the script: touches go the whole way through.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# 640x1280 gives 320x640; the button sits at the centre x, 200 below the centre.
file(WRITE ${WORK}/script.txt
  "at 100 tap 160 520\nat 300 down 3 160 520\nat 350 move 3 10 10\nat 400 up 3 10 10\n"
  "at 500 state ${WORK}/s.json\nat 600 quit\n")
run_quorvel(0 --headless --size 640x1280 --script ${WORK}/script.txt)
file(READ ${WORK}/s.json _state)
string(JSON _taps GET "${_state}" demo taps)
# The second press ended away from the button: the button kept the finger but did not count.
expect_equal("taps" ${_taps} 1)
