#pragma once
// `shineyFrames`: the frame list of the shine that sets secret characters apart on icons. One
// loop is a long rest on the first frame and a short sweep over the other four; played over
// 6000 ms from a random first frame, icons shine about every 6 seconds, out of step.

#include <string>
#include <vector>

namespace quorvel {

struct ShineyFrames {
  static constexpr int kRestRepeats = 144;     // the first frame, shown this many times a loop
  static constexpr double kLoopMs = 6000.0;    // one loop of the whole list
  // "shinyLayer02Frame01" 144 times, then "shinyLayer02Frame02" .. "Frame05" once each.
  static const std::vector<std::string>& frames();
};

}  // namespace quorvel
