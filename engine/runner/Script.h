#pragma once
// The QA script: one command a line, `at T COMMAND ARGS`, T in ms of the game clock, never
// going back in time. Blank lines and lines starting with '#' are skipped. Coordinates are
// content units.
//   tap X Y [MS]   down at T, up MS later (default 60)
//   down ID X Y    move ID X Y    up ID X Y
//   key NAME       back, volumeUp, volumeDown, up, down, left, right (down, then up)
//   tapframe FRAME tap the centre of the front-most visible sprite showing that frame
//   setting KEY VALUE   shot FILE   state FILE   quit

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ScriptCommand {
  enum class Kind { Tap, Down, Move, Up, Key, TapFrame, Setting, Shot, State, Quit };
  Kind kind = Kind::Quit;
  double timeMs = 0;
  int line = 0;           // 1-based line in the script
  int touchId = 0;        // down, move, up (tap uses finger 0)
  double x = 0, y = 0;    // content units
  double holdMs = 60;     // tap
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
  static ScriptParseResult parse(std::string_view text);
  // Reads and parses a file; a missing or unreadable file is an error too.
  static ScriptParseResult load(const std::string& path);
  static const char* kindName(ScriptCommand::Kind kind);
};

}  // namespace qv
