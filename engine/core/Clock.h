#pragma once
// The game clock: milliseconds since start. The frame loop advances it by whole 60 Hz steps,
// in a window and headless alike, so everything timed on it is replayable.

#include <cstdint>

namespace qv {

inline constexpr double kFrameMs = 1000.0 / 60.0;

class Clock {
 public:
  double nowMs() const { return now_; }
  std::uint64_t frame() const { return frame_; }
  // One fixed step of the loop.
  void step() { step(kFrameMs); }
  // One step of another length (ms, at least 0): tests put the clock on the exact
  // millisecond a timing rule turns on. Fixed steps after it keep their exact spacing.
  void step(double ms) {
    ++frame_;
    if (ms == kFrameMs) {
      ++fixedSinceBase_;
      now_ = baseMs_ + static_cast<double>(fixedSinceBase_) * kFrameMs;
    } else {
      // Whole milliseconds added to whole milliseconds stay exact.
      baseMs_ = now_ + (ms > 0 ? ms : 0.0);
      fixedSinceBase_ = 0;
      now_ = baseMs_;
    }
  }

 private:
  double now_ = 0.0;
  std::uint64_t frame_ = 0;
  // The time after the last step of another length, and the fixed steps since (0 and every
  // frame when no such step was taken: frame N is then exactly N * kFrameMs).
  double baseMs_ = 0.0;
  std::uint64_t fixedSinceBase_ = 0;
};

}  // namespace qv
