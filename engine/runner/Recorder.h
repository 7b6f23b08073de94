#pragma once
// --record FILE: what reached the game in a session, written as a QA script that the headless
// runner plays back to the same state. A bug report is this one file.
//
//   # quorvel recording: play it back with quorvel --headless --script FILE --data-dir EMPTY
//   #! --seed 8812 --size 540x960 --platform desktop --clock 2026-06-15T12:00 --lang en
//   at 0 setting totalPlays 3          the settings store as the session started
//   at 16 down 0 160.5 412.25          every touch and key as its frame delivered it
//   at 16 keydown back
//   at 20100 quit                      the session's last frame
//
// The "#!" line carries the session's device: the runner applies its flags to a replay unless
// the command line gives them. Touches and keys are stamped with the game-clock millisecond of
// the frame that delivered them (rounded down, which always falls within that frame's step, as
// steps are 16.7 ms), and coordinates are written exactly, so the replay's frames see the same
// input in the same order. A recording starts its wall clock on the whole minute (--clock has
// minutes), so the replay sees the same times too.
//
// Carried: the settings store at the start, touches, keys, window size changes. Not carried:
// the achievements store and the cloud mirror of the data folder, and script `setting`
// commands after time 0 of a recorded run that had a script of its own.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/input/Input.h"

namespace qv {

class Recorder {
 public:
  // What the header line gives: the flags of the session's device.
  struct Session {
    std::uint64_t seed = 0;
    int pixelWidth = 0, pixelHeight = 0;
    std::string platform;   // "desktop", "ios", "android", "simulator"
    std::string clock;      // YYYY-MM-DDTHH:MM, the wall clock at game time 0
    std::string language;   // as the device gave it; left out when it is not one plain word
  };

  // Opens (truncates) the file; ok() is false when it cannot be opened.
  explicit Recorder(const std::string& path);
  bool ok() const { return file_ != nullptr; }

  // The header and the settings store at the start (`settings` of a state document: numbers
  // and true).
  void begin(const Session& session, const nlohmann::json& settings);
  // One event as a frame delivered it.
  void event(const Input::QueuedEvent& e);
  // The window became w x h between frames, at game time nowMs.
  void resize(double nowMs, int w, int h);
  // The session's last frame.
  void end(double nowMs);

  // The flags of a recording's "#!" header lines (empty for a script that has none).
  static std::vector<std::string> headerFlags(const std::string& scriptPath);
  // The flags a header may carry.
  static bool headerFlagAllowed(const std::string& flag);

 private:
  void line(double timeMs, const std::string& command);
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Close> file_;
};

}  // namespace qv
