#pragma once
// A straight-line change of a channel's volume over game time.

#include <algorithm>

namespace qv {

struct Fade {
  double startMs = 0.0;     // game clock
  double durationMs = 0.0;  // > 0
  double from = 0.0;
  double to = 0.0;
  bool stopAtEnd = false;   // a fade-out ends its channel
  // A play's fade-in: cut short by a stop or another sound, the channel keeps `to` as its
  // volume instead of the level it had reached.
  bool fadeIn = false;

  double volumeAt(double nowMs) const {
    const double t = std::clamp((nowMs - startMs) / durationMs, 0.0, 1.0);
    return from + (to - from) * t;
  }
  bool doneAt(double nowMs) const { return nowMs - startMs >= durationMs; }
};

}  // namespace qv
