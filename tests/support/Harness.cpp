/*
 * Runs an engine without a window for a test and moves its clock by hand. Input calls become
 * script commands stamped with the current time and handed to the runner, and the test then calls
 * frames(), advance() or step() to let time pass. The engine, the runner and the game pointer are
 * shared by all of this: the runner refers to the engine, so it is created after it and destroyed
 * before it. Lookups, state() and shot() read the engine as it stands at the call.
 */
#include "tests/support/Harness.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/runner/Game.h"
#include "engine/runner/ScriptRunner.h"
#include "engine/runner/StateDocument.h"

namespace qv::test {

std::string shareDir() {
  const char* s = std::getenv("QV_SHARE_DIR");
  return s ? s : "";
}

std::string sourceDir() {
  const char* s = std::getenv("QV_SOURCE_DIR");
  return s ? s : "";
}

Harness::Harness(HarnessOptions o) {
  EngineOptions eo;
  eo.pixelWidth = o.pixelWidth;
  eo.pixelHeight = o.pixelHeight;
  eo.headless = true;
  eo.seed = o.seed;
  // A root given in the options wins, even an empty one; the environment counts when none was
  // given.
  eo.assetRoot = o.assetRoot.value_or(shareDir());
  eo.platform = o.platform;
  eo.echoLog = o.echoLog;
  eo.dataDir = o.dataDir;
  if (eo.dataDir.empty()) {
    // Never the player's real folder: a fresh one per harness (created on first write).
    static int serial = 0;
    // The process id separates test programs and the serial separates harnesses within one: the
    // second harness of process 4242 gets "qv-harness-4242-2". Leftovers of an earlier process
    // with the same id are cleared.
    ownDataDir_ = (std::filesystem::temp_directory_path() /
                   ("qv-harness-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
                      .string();
    std::error_code ec;
    std::filesystem::remove_all(ownDataDir_, ec);
    eo.dataDir = ownDataDir_;
  }
  engine_ = std::make_unique<Engine>(eo);
  if (auto secs = Device::parseClock(o.clock)) engine_->device().setWallClock(*secs);
  if (!o.language.empty()) engine_->device().setLanguage(o.language);
  runner_ = std::make_unique<ScriptRunner>(*engine_, nullptr);
  runner_->setStopOnError(false);
}

// The game stops while its engine still exists. ownDataDir_ is empty when the caller chose the
// folder, so a caller's folder is left alone.
Harness::~Harness() {
  if (game_) engine_->errors().run([&] { game_->stop(*engine_); });
  runner_.reset();
  engine_.reset();
  if (!ownDataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(ownDataDir_, ec);
  }
}

// Replaces the runner made without a game, so error() reports on the new one from here. A null
// game gives a runner with no game and starts nothing.
void Harness::startGame(Game* game) {
  game_ = game;
  runner_.reset();  // first: a runner unhooks itself from the engine when it goes
  runner_ = std::make_unique<ScriptRunner>(*engine_, game);
  runner_->setStopOnError(false);
  if (game) engine_->errors().run([&] { game->start(*engine_); });
}

void Harness::frames(int n) {
  for (int i = 0; i < n; ++i) engine_->frame();
}

// 500 ms is 30 frames and 40 ms is 2; 5 ms rounds to 0 and is raised to 1. Zero or less runs no
// frame.
void Harness::advance(double ms) {
  if (ms <= 0) return;
  frames(std::max(1, static_cast<int>(std::lround(ms / kFrameMs))));
}

void Harness::step(double ms) { engine_->frame(ms); }

double Harness::now() const { return engine_->clock().nowMs(); }

void Harness::push(int kind, int id, double x, double y, double holdMs, const std::string& text) {
  ScriptCommand c;
  c.kind = static_cast<ScriptCommand::Kind>(kind);
  c.timeMs = now();
  c.touchId = id;
  c.x = x;
  c.y = y;
  c.holdMs = holdMs;
  c.text = text;
  runner_->push(std::move(c));
}

void Harness::tap(double x, double y, double holdMs) {
  push(static_cast<int>(ScriptCommand::Kind::Tap), 0, x, y, holdMs, "");
}
void Harness::down(int id, double x, double y) {
  push(static_cast<int>(ScriptCommand::Kind::Down), id, x, y, 0, "");
}
void Harness::move(int id, double x, double y) {
  push(static_cast<int>(ScriptCommand::Kind::Move), id, x, y, 0, "");
}
void Harness::up(int id, double x, double y) {
  push(static_cast<int>(ScriptCommand::Kind::Up), id, x, y, 0, "");
}
void Harness::key(const std::string& name) {
  push(static_cast<int>(ScriptCommand::Kind::Key), 0, 0, 0, 0, name);
}

// Builds its own command because push() has no parameter for the value.
void Harness::setting(const std::string& key, const std::string& value) {
  ScriptCommand c;
  c.kind = ScriptCommand::Kind::Setting;
  c.timeMs = now();
  c.text = key;
  c.value = value;
  runner_->push(std::move(c));
}

// True means the frame was showing at the time of the call; the tap itself is queued by frame
// name, without a position.
bool Harness::tapFrame(const std::string& frame) {
  if (!findFrame(frame)) return false;
  push(static_cast<int>(ScriptCommand::Kind::TapFrame), 0, 0, 0, 60, frame);
  return true;
}

std::shared_ptr<DisplayObject> Harness::find(const std::string& name) {
  return engine_->stage().findByName(name);
}

std::shared_ptr<DisplayObject> Harness::findFrame(const std::string& frame) {
  return ScriptRunner::findFrame(*engine_, frame);
}

nlohmann::json Harness::state() { return StateDocument::build(*engine_, game_); }

// Renders first, so the picture includes changes made since the last frame.
bool Harness::shot(const std::string& path) {
  engine_->render();
  return engine_->display().saveWindow(path);
}

std::string Harness::error() const { return runner_->error().value_or(""); }

}  // namespace qv::test
