#pragma once
// The QA script: one command a line, `at T COMMAND ARGS`, T in ms of the game clock, never
// going back in time. Blank lines and lines starting with '#' are skipped. Coordinates are
// content units.
//   tap X Y [MS]   down at T, up MS later (default 60)
//   down ID X Y    move ID X Y    up ID X Y
//   key NAME       back, volumeUp, volumeDown, up, down, left, right (down, then up)
//   keydown NAME   keyup NAME   one half of a key press (any key's name; a recording's keys)
//   cancel ID X Y  the platform cancelled the touch (the window lost focus mid-touch)
//   tapframe FRAME tap the centre of the front-most visible sprite showing that frame
//   resize W H     the window becomes W x H (window coordinates), as a window manager does it
//   setting KEY VALUE   shot FILE   state FILE   quit
// Times (and the end of a tap's hold) are at most kLastTimeMs, the last time the game clock
// still counts in whole milliseconds; a later one is an error, not a run that never ends.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ScriptCommand {
  enum class Kind { Tap, Down, Move, Up, Key, TapFrame, Setting, Shot, State, Resize, Quit,
                    KeyDown, KeyUp, Cancel };
  Kind kind = Kind::Quit;
  double timeMs = 0;
  int line = 0;           // 1-based line in the script
  int touchId = 0;        // down, move, up, cancel (tap uses finger 0)
  double x = 0, y = 0;    // content units
  double holdMs = 60;     // tap
  int width = 0, height = 0;  // resize, window coordinates
  std::string text;       // key name, frame name, file, setting key
  std::string value;      // setting value
};

struct ScriptParseResult {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line N: ..." when the script is broken; empty when it parsed
  bool ok() const { return error.empty(); }
};

class Script {
 public:
  // 2^53 ms (about 285,000 years): past it the clock's milliseconds are no longer exact.
  static constexpr double kLastTimeMs = 9007199254740992.0;
  // The largest window a script may ask for, per side.
  static constexpr int kMaxWindowSide = 16384;

  // A QA script is a few kB; the longest line is a command with a file path. Past these a
  // "script" is not one (--script /dev/zero would otherwise fill the memory).
  static constexpr std::size_t kMaxBytes = 8u * 1024u * 1024u;
  static constexpr std::size_t kMaxLineBytes = 4096;

  // A line longer than kMaxLineBytes is an error naming it.
  static ScriptParseResult parse(std::string_view text);
  // Reads and parses a file; a missing or unreadable file, a folder, a file longer than
  // kMaxBytes and a line longer than kMaxLineBytes are errors too (found while reading, so a
  // device that never ends is refused at once).
  static ScriptParseResult load(const std::string& path);
  static const char* kindName(ScriptCommand::Kind kind);
};

}  // namespace qv
