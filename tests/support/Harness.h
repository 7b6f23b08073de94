#pragma once
// A fresh engine on the virtual clock for tests: headless, offscreen, one frame per step.
// Touches and keys go through the same queue and script runner as the QA runner's, so a test
// plays exactly as a script would.
//
//   qv::test::Harness h;                 // 640x960 pixels: a 320x480 content area
//   h.engine().scenes().gotoScene("demo");
//   h.tap(160, 240);                     // down now, up 60 ms later
//   h.advance(500);                      // 30 frames
//   auto button = h.find("playButton");

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/runner/Engine.h"

namespace qv {

class DisplayObject;
class Game;
class ScriptRunner;

namespace test {

struct HarnessOptions {
  int pixelWidth = 640, pixelHeight = 960;
  std::uint64_t seed = 1;
  PlatformKind platform = PlatformKind::Desktop;
  std::string clock = "2026-06-15T12:00";  // the device's wall clock at start
  std::string language{};  // the device's language ("de", ...); "" leaves the device's default
  std::optional<std::string> assetRoot{};  // none: the generated assets (QV_SHARE_DIR)
  std::string dataDir{};  // the documents folder; "" for a fresh temporary one, removed after
  bool echoLog = false;
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Engine& engine() { return *engine_; }
  // A game run as the binary runs it: start() now, addState() in state(), setting(), stop()
  // when the harness goes. Does not take ownership: declare the game before the harness, so
  // it outlives the engine and the scenes it registered.
  void startGame(Game* game);

  // Whole frames: ms is rounded to the nearest frame (at least one when ms > 0).
  void advance(double ms);
  void frames(int n);
  // One frame whose step is exactly ms long: the clock lands on the millisecond a timing
  // rule turns on ("exactly 30 ms later", then "31 ms").
  void step(double ms);
  double now() const;

  // Content units. tap: down now, up holdMs later (delivered as the clock reaches it).
  void tap(double x, double y, double holdMs = 60);
  void down(int id, double x, double y);
  void move(int id, double x, double y);
  void up(int id, double x, double y);
  void key(const std::string& name);
  // Hands a settings-store write to the game, as the script's `setting` does.
  void setting(const std::string& key, const std::string& value);
  // Taps the centre of the front-most visible sprite showing the frame; false when none.
  bool tapFrame(const std::string& frame);

  std::shared_ptr<DisplayObject> find(const std::string& name);
  std::shared_ptr<DisplayObject> findFrame(const std::string& frame);

  nlohmann::json state();
  bool shot(const std::string& path);  // PNG of the window as drawn now
  // The first failure of a harness command (e.g. a failed setting), or "". Later commands
  // still run.
  std::string error() const;

 private:
  void push(int kind, int id, double x, double y, double holdMs, const std::string& text);

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ScriptRunner> runner_;
  Game* game_ = nullptr;
  std::string ownDataDir_;  // the temporary documents folder this harness made, if any
};

// The generated assets (QV_SHARE_DIR) and the source tree (QV_SOURCE_DIR); "" when unset.
std::string shareDir();
std::string sourceDir();

}  // namespace test
}  // namespace qv
