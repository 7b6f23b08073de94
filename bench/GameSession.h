#pragma once
// One game in this process, as the runner would run it headless: a fresh engine on the
// virtual clock with its own seed and a fresh documents folder (a starter already picked),
// optionally played by the bot. Shared by the pattern report and the game benchmarks.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/runner/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/app/QuorvelGame.h"
#include "game/gameplay/Gameplay.h"

namespace quorvel::bench {

// The generated assets: QV_SHARE_DIR, else the build tree's.
inline std::string shareDir() {
  if (const char* s = std::getenv("QV_SHARE_DIR"); s && *s) return s;
#ifdef QV_BUILD_SHARE_DIR
  return QV_BUILD_SHARE_DIR;
#else
  return "";
#endif
}

struct SessionOptions {
  std::uint64_t seed = 1;
  bool autoplay = true;
  bool headless = true;    // false: a window (OpenGL where it exists) on SDL's video driver
  bool softwareWindow = false;  // the window drawn by SDL's software renderer instead
  int pixelWidth = 640, pixelHeight = 1138;  // a tall phone's screen, the goal's case
  std::string clock = "2026-06-15T12:00";
};

class GameSession {
 public:
  explicit GameSession(const SessionOptions& o) {
    static int serial = 0;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("qv-session-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
    qv::EngineOptions eo;
    eo.pixelWidth = o.pixelWidth;
    eo.pixelHeight = o.pixelHeight;
    eo.headless = o.headless;
    eo.softwareRenderer = o.softwareWindow;
    eo.seed = o.seed;
    eo.assetRoot = shareDir();
    eo.dataDir = dataDir_.string();
    engine_ = std::make_unique<qv::Engine>(eo);
    if (!engine_->ok()) return;
    if (auto secs = qv::Device::parseClock(o.clock)) engine_->device().setWallClock(*secs);
    AppConfig config;
    config.shareDir = eo.assetRoot;
    game_ = std::make_unique<QuorvelGame>(config);
    game_->setAutoplay(o.autoplay, "");
    engine_->errors().run([&] { game_->start(*engine_); });
    setting("hasPickedStarter", "true");
    setting("hadXmasSpecial", "true");
  }
  ~GameSession() {
    if (game_) engine_->errors().run([&] { game_->stop(*engine_); });
    game_.reset();
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  bool ok() const { return engine_ && engine_->ok() && game_ && game_->app(); }
  qv::Engine& engine() { return *engine_; }
  App& app() { return *game_->app(); }
  Autoplay* bot() { return game_->autoplay(); }
  double now() const { return engine_->clock().nowMs(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->frame();
  }
  // Whole frames of game time (ms rounded to frames).
  void advance(double ms) { frames(static_cast<int>(ms / qv::kFrameMs + 0.5)); }
  // A settings-store write, as a script's `setting` makes it.
  void setting(const std::string& key, const std::string& value) { game_->applySetting(key, value); }
  // One frame and its picture.
  void drawnFrame() {
    engine_->frame();
    engine_->render();
  }
  Gameplay* gameplay() {
    auto& scenes = engine_->scenes();
    return scenes.currentName() == "gameplay" ? dynamic_cast<Gameplay*>(scenes.find("gameplay")) : nullptr;
  }
  // Frames until the condition holds; false when maxMs of game time pass first.
  template <class F>
  bool until(F done, double maxMs) {
    const double end = now() + maxMs;
    while (!done()) {
      if (now() >= end) return false;
      engine_->frame();
    }
    return true;
  }

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<qv::Engine> engine_;
  std::unique_ptr<QuorvelGame> game_;
};

}  // namespace quorvel::bench
