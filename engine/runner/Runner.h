#pragma once
// The game binary's loops. main() parses the command line, makes the Engine, starts the game
// and runs either loop:
//  - headless: offscreen video, software renderer, no audio device; the game clock moves one
//    frame per loop turn as fast as the CPU allows; pictures are drawn only when asked for.
//  - windowed: a real window of --size; a fixed-step accumulator on real time runs as many
//    60 Hz frames as have come due, then draws.
// Both loops take the window's events the same way: a size change fits the content area
// (whose size is fixed at launch) into the new window, and touches are mapped through it.
// Either loop can write a CSV line a frame (--frame-times) and record what reached the game as
// a replayable script (--record); a script that is such a recording brings its session's seed,
// size, platform, clock and language, unless the command line gives them.
// Exit status: 0 after quit (or the window closing), 1 when the engine cannot start, 2 on a
// usage or script error.

#include <SDL_events.h>

#include <functional>
#include <string>

namespace qv {

class Engine;
class FrameTimes;
class Game;
class Recorder;
class SdlEventTranslator;
class ScriptRunner;
struct RunnerOptions;

class Runner {
 public:
  // buildShareDir: where the build put the assets, used when no other share folder is found.
  static int main(int argc, char** argv, Game& game, const std::string& buildShareDir = "");
  static int run(const RunnerOptions& options, Game& game);

  // The share folder: QV_SHARE_DIR when set, else <exe dir>/../share/quorvel, else the
  // build-time folder given (may be empty).
  static std::string shareDir(const std::string& buildTimeDir = "");
  // The documents folder: --data-dir, else the platform's per-user data folder.
  static std::string dataDir(const std::string& requested);

  // Takes every queued SDL event: quit, back from the background, window size changes, and
  // (with a translator) the mouse, fingers and keys. Answers whether quit was asked for.
  static bool pumpEvents(Engine& engine, SdlEventTranslator* translator);
  // One event, as pumpEvents takes it.
  static void handleEvent(Engine& engine, const SDL_Event& event, SdlEventTranslator* translator);

 private:
  // What the loops do besides running the game: the frame-time file and the recorder (each
  // may be null).
  struct Extras {
    FrameTimes* frameTimes = nullptr;
    Recorder* recorder = nullptr;
    int windowW = 0, windowH = 0;  // the window size last recorded
    // Start-up work that can wait until the first frame is on screen; run once, after it.
    std::function<void()> afterFirstPresent;
  };
  static int runHeadless(Engine& engine, ScriptRunner* script, Extras& extras);
  static int runWindowed(Engine& engine, ScriptRunner* script, Extras& extras);
  // One fixed step of the game, timed; answers the wall-clock ms its logic took.
  static double step(Engine& engine, Extras& extras);
  // A draw after the steps that came due; the last step's line gets its draw and present time.
  static void draw(Engine& engine, Extras& extras, double lastLogicMs);
  // A window size change taken between frames goes into the recording.
  static void noteWindowSize(Engine& engine, Extras& extras);
  // A recording's header flags go into options the command line left unset; "" or why not.
  static std::string applyRecordingHeader(RunnerOptions& options);
  static int finish(ScriptRunner* script);
};

}  // namespace qv
