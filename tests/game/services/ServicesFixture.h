#pragma once
// The whole game on the virtual clock, as a launch starts it, with every platform service a
// fake of FakeServices.h that records what the game asked and answers only when a test says
// so. The addresses and service ids are the test's own. Launch again on the same documents
// folder with launch().

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/scene/SceneManager.h"
#include "engine/services/FakeServices.h"
#include "game/app/QuorvelGame.h"
#include "game/gameplay/Death.h"
#include "game/gameplay/Gameplay.h"
#include "game/characters/CharacterBody.h"
#include "game/hazards/Sequences.h"
#include "tests/support/Harness.h"

namespace quorvel::test {

struct Fakes {
  qv::FakeLeaderboards* leaderboards = nullptr;
  qv::FakeAnalytics* analytics = nullptr;
  qv::FakeShareSheet* shareSheet = nullptr;
  qv::FakeUrlOpener* urlOpener = nullptr;
  qv::FakeHaptics* haptics = nullptr;
};

inline Endpoints testEndpoints() {
  Endpoints e;
  e.storePageIOS = "https://store.example/ios/quorvel";
  e.storePageAndroid = "https://store.example/android/quorvel";
  e.moreGamesIOS = "https://store.example/ios/maker";
  e.moreGamesAndroid = "https://store.example/android/maker";
  e.aboutPage = "https://maker.example/quorvel";
  e.makerSite = "https://maker.example/";
  e.analyticsId = "UA-test";
  e.playGamesIds = "topScore=A_top,megaScore=A_mega,mystery=A_mys,bronze=A_bronze,unlock=A_unlock";
  return e;
}

class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qv::test::shareDir().empty()) GTEST_SKIP() << "no generated assets";
    std::random_device rd;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("quorvel-services-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dataDir_);
  }
  void TearDown() override {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  // Start-up and the splash, with the fakes (or, withFakes false, the desktop's own set).
  void launch(qv::test::HarnessOptions options = {}, bool withFakes = true) {
    stop();
    options.dataDir = dataDir_.string();
    harness_ = std::make_unique<qv::test::Harness>(options);
    AppConfig config;
    config.shareDir = qv::test::shareDir();
    config.endpoints = endpoints;
    fakes = {};
    config.makeServices = [this, withFakes](const qv::DocumentsFolder& folder, qv::Log& log) {
      auto s = qv::PlatformServices::desktop(folder, log);
      if (!withFakes) return s;
      auto lb = std::make_unique<qv::FakeLeaderboards>();
      auto an = std::make_unique<qv::FakeAnalytics>();
      auto sh = std::make_unique<qv::FakeShareSheet>();
      auto url = std::make_unique<qv::FakeUrlOpener>();
      auto hp = std::make_unique<qv::FakeHaptics>();
      fakes = {lb.get(), an.get(), sh.get(), url.get(), hp.get()};
      s.leaderboards = std::move(lb);
      s.analytics = std::move(an);
      s.shareSheet = std::move(sh);
      s.urlOpener = std::move(url);
      s.haptics = std::move(hp);
      return s;
    };
    game_ = std::make_unique<QuorvelGame>(config);
    harness_->startGame(game_.get());
  }
  void stop() {
    harness_.reset();
    game_.reset();
  }
  static qv::test::HarnessOptions on(qv::PlatformKind platform) {
    qv::test::HarnessOptions o;
    o.platform = platform;
    return o;
  }

  // Into the game scene with a starter picked and no tip or pick in the way.
  void toGame(qv::test::HarnessOptions options = {}, bool withFakes = true) {
    launch(options, withFakes);
    h().setting("hasPickedStarter", "true");
    h().setting("hadXmasSpecial", "true");
    h().advance(5100);
    ASSERT_EQ(scene(), "gameplay");
  }
  // A run in play: launched once, only star patterns, past the third run so a continue may be
  // offered.
  void toPlay(qv::test::HarnessOptions options = {}, bool withFakes = true) {
    launch(options, withFakes);
    h().setting("hasPickedStarter", "true");
    h().setting("hadXmasSpecial", "true");
    h().setting("totalPlays", "5");
    h().advance(5100);
    ASSERT_EQ(scene(), "gameplay");
    app().sequences.setTestRecord(2);
    game().startRun();
    h().advance(3600);
    h().tap(app().env.C.x, 400);
    h().advance(200);
    ASSERT_EQ(game().state(), RunState::InPlay);
  }

  qv::test::Harness& h() { return *harness_; }
  App& app() { return *game_->app(); }
  std::string scene() { return h().engine().scenes().currentName(); }
  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
  bool screenOpen(const std::string& name) {
    for (const auto& s : app().openScreens())
      if (s == name) return true;
    return false;
  }
  // Advances until the frame shows (at most `ms`), then taps it.
  bool tapWhenShown(const std::string& frame, double ms = 30000) {
    for (double t = 0; t < ms && !h().findFrame(frame); t += 100) h().advance(100);
    return h().tapFrame(frame);
  }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  Endpoints endpoints = testEndpoints();
  Fakes fakes;

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<qv::test::Harness> harness_;
  std::unique_ptr<QuorvelGame> game_;
};

}  // namespace quorvel::test
