#pragma once
// A fresh game on the virtual clock: a headless engine, an empty documents folder of its own
// and the real start-up sequence. Launch again on the same folder with relaunch().

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/scene/SceneManager.h"
#include "game/app/QuorvelGame.h"
#include "tests/support/Harness.h"

namespace quorvel::test {

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("quorvel-game-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dataDir_);
  }
  void TearDown() override {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  // Starts the game as a launch does: start-up, then the splash.
  void launch(qv::test::HarnessOptions options = {}) {
    stop();
    options.dataDir = dataDir_.string();
    harness_ = std::make_unique<qv::test::Harness>(options);
    AppConfig config;
    config.shareDir = qv::test::shareDir();
    config.settings.remoteFolder = remoteFolder_;
    game_ = std::make_unique<QuorvelGame>(config);
    harness_->startGame(game_.get());
  }
  void relaunch(qv::test::HarnessOptions options = {}) { launch(options); }
  // Throws the game and its documents folder away, as a new install in the same process: what
  // launches next must be as fresh as a game in a process of its own.
  void reinstall() {
    TearDown();
    SetUp();
  }
  void stop() {
    harness_.reset();  // stops the game first
    game_.reset();
  }

  qv::test::Harness& h() { return *harness_; }
  App& app() { return *game_->app(); }
  std::string scene() { return h().engine().scenes().currentName(); }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  bool hasAssets() const { return !qv::test::shareDir().empty() &&
                                  std::filesystem::exists(qv::test::shareDir() + "/data/series01.json"); }

  std::string remoteFolder_;

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<qv::test::Harness> harness_;
  std::unique_ptr<QuorvelGame> game_;
};

}  // namespace quorvel::test
