#pragma once
// The game binary's command line:
//   quorvel [--headless] [--size WxH] [--seed N] [--data-dir DIR] [--clock YYYY-MM-DDTHH:MM]
//           [--lang CODE] [--platform desktop|ios|android|simulator] [--script FILE]
//           [--autoplay [human]] [--frame-times FILE] [--record FILE]
// Flags take their value as the next word or after '=' ("--size=640x1280"); --autoplay takes
// its optional word either way.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/Device.h"

namespace qv {

struct RunnerOptions {
  bool headless = false;
  int pixelWidth = 540, pixelHeight = 960;
  bool sizeGiven = false;  // --size was given: it wins over the stored window size and a recording's header
  std::optional<std::uint64_t> seed;          // none: a fresh seed per run
  std::string dataDir;                        // empty: the platform's per-user data folder
  std::optional<std::int64_t> clockLocalSeconds;  // --clock as local civil seconds
  std::string language;                       // empty: the host's
  std::optional<PlatformKind> platform;       // none: desktop
  std::string scriptPath;
  bool autoplay = false;  // the game's bot plays, through the same touch input as a finger
  std::string autoplayHands;  // --autoplay human: with a person's reactions, aim and pace
  std::string frameTimesPath;  // --frame-times: a CSV line a frame (game time, logic, draw, present)
  std::string recordPath;      // --record: what reached the game, written as a replayable script
  // Not a flag: the build tree's share folder, the last place assets are looked for.
  std::string buildShareDir;
};

struct CommandLineResult {
  RunnerOptions options;
  std::string error;   // a usage error; the binary prints it with the usage and exits 2
  bool help = false;   // --help: print the usage and exit 0
  bool ok() const { return error.empty(); }
};

class CommandLine {
 public:
  static CommandLineResult parse(const std::vector<std::string>& args);  // without argv[0]
  static CommandLineResult parse(int argc, char** argv);
  static const char* usage();
};

}  // namespace qv
