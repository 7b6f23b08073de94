#pragma once
// An Audio without an output device, its clock driven by the test, and a record of every
// end callback with the game time it arrived at.

#include <gtest/gtest.h>

#include <vector>

#include "SoundFiles.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace qv::test {

struct Ended {
  int channel;
  bool completed;
  double atMs;
  friend bool operator==(const Ended&, const Ended&) = default;
};

inline void PrintTo(const Ended& e, std::ostream* os) {
  *os << "{channel " << e.channel << (e.completed ? ", completed" : ", stopped") << " at " << e.atMs << "}";
}

class SilentAudio : public ::testing::Test {
 protected:
  PlayOptions recorded(int channel = 0, int loops = 0) {
    PlayOptions o;
    o.channel = channel;
    o.loops = loops;
    o.onComplete = [this](int ch, bool completed) { ended.push_back({ch, completed, audio.nowMs()}); };
    return o;
  }
  // Runs the clock in 60 Hz frames up to and including untilMs.
  void runTo(double untilMs) {
    double t = audio.nowMs();
    while (t + 1000.0 / 60.0 <= untilMs) {
      t += 1000.0 / 60.0;
      audio.update(t);
    }
    audio.update(untilMs);
  }

  Log log;
  SoundFiles files;
  Audio audio{log, AudioOptions{.tryDevice = false}};
  std::vector<Ended> ended;
};

}  // namespace qv::test
