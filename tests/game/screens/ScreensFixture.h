#pragma once
// A fresh App on the virtual clock with the generated sprites, sounds, schemes, phrases and
// roster, but no game scene: buttons, icons and menus are built straight onto the stage. The
// platform's haptics and leaderboards are fakes that count what reached them. Behind
// everything lies a full-screen catcher that records the touches nothing in front took.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/display/Group.h"
#include "engine/display/RectShape.h"
#include "engine/services/FakeServices.h"
#include "game/app/App.h"
#include "game/app/Startup.h"
#include "game/characters/Objects.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/support/Harness.h"

namespace quorvel::test {

class ScreensFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qv::test::shareDir().empty()) GTEST_SKIP() << "no generated assets";
    start();
  }
  void TearDown() override {
    app_.reset();  // the App goes before the engine it runs on
    harness_.reset();
  }

  // Without the roster, every character name is unknown (a pack that failed to load).
  void start(qv::PlatformKind platform = qv::PlatformKind::Desktop, bool roster = true) {
    app_.reset();
    qv::test::HarnessOptions o;
    o.platform = platform;
    harness_ = std::make_unique<qv::test::Harness>(o);
    AppConfig config;
    config.shareDir = qv::test::shareDir();
    config.makeServices = [this](const qv::DocumentsFolder& folder, qv::Log& log) {
      auto s = qv::PlatformServices::desktop(folder, log);
      auto haptics = std::make_unique<qv::FakeHaptics>();
      auto boards = std::make_unique<qv::FakeLeaderboards>();
      haptics_ = haptics.get();
      leaderboards_ = boards.get();
      s.haptics = std::move(haptics);
      s.leaderboards = std::move(boards);
      return s;
    };
    app_ = std::make_unique<App>(harness_->engine(), config);
    App& a = *app_;
    buildEnvironment(a);
    a.playerData.init();
    a.sounds.init();
    a.sounds.loadSounds();
    a.spriteManager.init();
    a.gameVars.init();
    a.colorSchemes.init();
    a.colorSchemes.setScheme("day1", true);
    a.languages.init();
    if (roster) {
      ASSERT_TRUE(a.objects.loadData());
    }
    a.env.gameSettings.vibration = true;  // the haptic pulses reach the fake

    below_.clear();
    catcher_ = qv::newRect(a.env.W * 3, a.env.H * 3);
    catcher_->name = "catcher";
    catcher_->setPosition(a.env.C.x, a.env.C.y);
    catcher_->setVisible(false);
    catcher_->hitTestable = true;
    catcher_->setTouchHandler([this](qv::TouchEvent& e) {
      below_.push_back(e.phase);
      return true;
    });
    stage().insert(catcher_);
    harness_->frames(1);  // the clocks are running, as they are in a game
  }

  qv::test::Harness& h() { return *harness_; }
  App& app() { return *app_; }
  qv::Group& stage() { return harness_->engine().stage(); }
  bool logged(const std::string& fragment) { return harness_->engine().log().contains(fragment); }

  // The names of the sounds on every channel now (file names without folder or extension).
  std::vector<std::string> soundsPlaying() {
    std::vector<std::string> names;
    for (int ch = 1; ch <= qv::Audio::kChannels; ++ch)
      if (auto s = harness_->engine().audio().soundOn(ch))
        names.push_back(std::filesystem::path(s->path()).stem().string());
    return names;
  }
  bool playing(const std::string& prefix) {
    for (const auto& n : soundsPlaying())
      if (n.rfind(prefix, 0) == 0) return true;
    return false;
  }

  std::unique_ptr<qv::test::Harness> harness_;
  std::unique_ptr<App> app_;
  qv::FakeHaptics* haptics_ = nullptr;
  qv::FakeLeaderboards* leaderboards_ = nullptr;
  std::shared_ptr<qv::RectShape> catcher_;
  std::vector<qv::TouchPhase> below_;  // phases the catcher received
};

}  // namespace quorvel::test
