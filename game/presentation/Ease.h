#pragma once
// A smoothed value: the owner writes `actual` whenever it likes and calls getEased(rate)
// once per frame; `eased` chases it by that fraction of the remaining difference. With the
// angle flag the difference is taken the short way round the circle (degrees); `eased` itself
// is never wrapped.

namespace quorvel {

struct Ease {
  double actual = 1.0;
  double eased = 1.0;
  bool isAngle = false;

  static Ease create(double initial = 1.0, bool angle = false) { return {initial, initial, angle}; }
  double getEased(double rate);
};

}  // namespace quorvel
