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
  void step() { ++frame_; now_ = static_cast<double>(frame_) * kFrameMs; }

 private:
  double now_ = 0.0;
  std::uint64_t frame_ = 0;
};

}  // namespace qv
