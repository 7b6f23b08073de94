/*
 * Builds the 148-name list (144 rests, then 4 sweep frames) on the first call and shares it
 * afterwards.
 */
#include "game/screens/ShineyFrames.h"

namespace quorvel {

const std::vector<std::string>& ShineyFrames::frames() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> f(kRestRepeats, "shinyLayer02Frame01");
    for (int i = 2; i <= 5; ++i) f.push_back("shinyLayer02Frame0" + std::to_string(i));
    return f;
  }();
  return list;
}

}  // namespace quorvel
