// The app starts as the game does: environment, stores, splash, then the game scene at 5000 ms;
// runs end through the reload scene into a fresh game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/AppEvents.h"
#include "engine/display/ContentArea.h"
#include "engine/input/Input.h"
#include "engine/input/KeyEvent.h"
#include "game/app/Startup.h"
#include "game/characters/Objects.h"
#include "game/presentation/Sounds.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

using nlohmann::json;

class StartupFlow : public GameFixture {};

TEST_F(StartupFlow, BannerFollowsTheDevelopmentSwitches) {
  launch();
  const auto& lines = h().engine().log().recent();
  std::vector<std::string> v(lines.begin(), lines.end());
  auto it = std::find(v.begin(), v.end(), std::string(36, '-'));
  ASSERT_NE(it, v.end());
  ASSERT_LT(it + 2, v.end());
  EXPECT_EQ(*(it + 1), "QUORVEL v1.0.35");
  EXPECT_EQ(*(it + 2), std::string(36, '-'));
  EXPECT_TRUE(app().env.gameSettings.logging);
  EXPECT_TRUE(app().env.Platform.desktop);
  EXPECT_EQ(scene(), "splash");
}

TEST_F(StartupFlow, GameSceneStartsAt5000MsOnEveryPlatform) {
  for (auto platform : {qv::PlatformKind::Desktop, qv::PlatformKind::Android}) {
    qv::test::HarnessOptions o;
    o.platform = platform;
    launch(o);
    h().step(2000);  // the still's time is up: the hand-over is planned 3000 ms on
    h().step(2999);
    EXPECT_EQ(scene(), "splash") << static_cast<int>(platform) << " at 4999 ms";
    h().step(1);
    EXPECT_EQ(scene(), "gameplay") << static_cast<int>(platform) << " at 5000 ms";
  }
}

TEST_F(StartupFlow, TheLogoBarksAfterTwoSecondsAndLaterOnAndroid) {
  struct Case { qv::PlatformKind platform; double startMs; };
  // Elsewhere the bark starts on the frame after the still (1 ms later on this clock).
  for (auto c : {Case{qv::PlatformKind::Desktop, 2001}, Case{qv::PlatformKind::Android, 2400}}) {
    qv::test::HarnessOptions o;
    o.platform = c.platform;
    launch(o);
    auto logo = std::dynamic_pointer_cast<qv::Sprite>(h().find("splashLogo"));
    if (!logo) GTEST_SKIP() << "no generated splash sheet (QV_SHARE_DIR)";
    h().step(2000);  // the still's time is up
    if (c.startMs > 2001) h().step(c.startMs - 2001);  // up to 1 ms before the bark
    EXPECT_EQ(logo->frame(), 8) << "a still of the last frame until the bark";
    EXPECT_FALSE(logo->isPlaying());
    h().step(1);
    EXPECT_TRUE(logo->isPlaying()) << "the bark at " << c.startMs << " ms";
  }
}

TEST_F(StartupFlow, SimulatorSkipsTheSplashAndSilencesAudio) {
  qv::test::HarnessOptions o;
  o.platform = qv::PlatformKind::Simulator;
  launch(o);
  EXPECT_EQ(scene(), "gameplay");
  EXPECT_TRUE(app().env.gameSettings.disableAudio);
  EXPECT_TRUE(app().env.gameSettings.disableSFX);
  EXPECT_FALSE(app().env.gameSettings.audio);  // the creation read the switches
  EXPECT_FALSE(h().engine().input().multitouch()) << "one finger at a time in the simulator";
}

TEST_F(StartupFlow, FirstLaunchOnAnEmptyFolderAndTheNextLaunch) {
  qv::test::HarnessOptions o;
  o.clock = "2026-12-23T10:00";
  launch(o);
  h().advance(5100);
  ASSERT_EQ(scene(), "gameplay");
  json s = h().state();
  EXPECT_EQ(s["gameVars"]["sessionPlays"], 1);
  EXPECT_EQ(s["settings"]["totalPlays"], 1);
  EXPECT_EQ(s["settings"]["currentDay"], -1) << "the first run of a launch records no day";
  if (hasAssets()) {
    EXPECT_EQ(s["settings"]["firstPlay"], true);
    EXPECT_EQ(s["settings"]["selectedCharacter"], 1);
    std::string first = app().objects.getObjectByNumber(1);
    EXPECT_EQ(s["settings"]["c_" + first], 1);
  }
  EXPECT_TRUE(std::filesystem::exists(dataDir() / "settingsB13.store"));

  relaunch(o);
  h().advance(5100);
  s = h().state();
  EXPECT_EQ(s["settings"]["totalPlays"], 2);
  EXPECT_EQ(s["gameVars"]["sessionPlays"], 1);
  if (hasAssets()) {
    EXPECT_EQ(s["settings"]["selectedCharacter"], 1);
  }
}

TEST_F(StartupFlow, ASecondCreationRecordsTheDayAndFindsTheSameDay) {
  qv::test::HarnessOptions o;
  o.clock = "2026-12-23T10:00";  // day 357
  launch(o);
  h().advance(5100);
  EXPECT_EQ(app().playerData.sameDay, std::optional<bool>(false));
  h().engine().scenes().gotoScene("reload");
  h().advance(100);
  ASSERT_EQ(scene(), "gameplay");
  json s = h().state();
  EXPECT_EQ(s["gameVars"]["sessionPlays"], 2);
  EXPECT_EQ(s["settings"]["currentDay"], 357);
  EXPECT_EQ(s["settings"]["lastDateSaved"], 357);
  EXPECT_EQ(app().playerData.sameDay, std::optional<bool>(true));
  EXPECT_EQ(s["settings"]["totalPlays"], 2);
}

// Each step of start-up meets a broken input of its own and logs it; the lines come in the
// order of the steps, and none of them stops the steps after it.
TEST(StartupOrder, EachStepRunsInItsPlaceAndNoFailureStopsTheNext) {
  namespace fs = std::filesystem;
  const fs::path share = qv::test::shareDir();
  if (share.empty() || !fs::exists(share / "data" / "series01.json"))
    GTEST_SKIP() << "no generated assets (QV_SHARE_DIR)";
  std::random_device rd;
  const fs::path root = fs::temp_directory_path() / ("quorvel-order-" + std::to_string(rd()));
  fs::create_directories(root / "share" / "sprites");
  fs::create_directories(root / "share" / "data");
  fs::create_directories(root / "docs");
  for (const char* dir : {"sounds", "voices", "fonts"}) fs::create_directory_symlink(share / dir, root / "share" / dir);
  for (const auto& e : fs::directory_iterator(share / "sprites")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("uI.", 0) == 0 || name.rfind("uI@", 0) == 0) continue;  // one sheet's image gone
    fs::create_symlink(e.path(), root / "share" / "sprites" / name);
  }
  for (const auto& e : fs::directory_iterator(share / "data"))
    fs::copy_file(e.path(), root / "share" / "data" / e.path().filename());
  auto spoil = [](const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  };
  spoil(root / "docs" / "settingsB13.store", "{\"format\":1,");
  spoil(root / "docs" / "settings.json", "[7]\n");
  spoil(root / "share" / "data" / "colorSchemes.json", "{\"morning\":");
  spoil(root / "share" / "data" / "phrases.json", "[[[");
  spoil(root / "share" / "data" / "series01.json", "{\"categories\":");
  {
    AppConfig config;
    config.shareDir = (root / "share").string();
    QuorvelGame game(config);
    qv::test::HarnessOptions o;
    o.assetRoot = config.shareDir;
    o.dataDir = (root / "docs").string();
    qv::test::Harness h(o);
    h.startGame(&game);
    // The steps in their order, each by the line its broken input makes it write.
    const char* steps[] = {
        "QUORVEL v1.0.35",                         // 2. the environment and its banner
        "Store settingsB13: damaged file",         // 3. the stores
        "Sprite sheet uI has no",                  // 6. the sprite sheets
        "Settings rejected: stored settings.json", // 8. the tuning values
        "colorSchemes.json: ",                     // 9. the colour schemes
        "phrases.json: ",                          // 10. the language
        "Broken character pack",                   // 14. the all-unlocked check reads the roster
    };
    const auto& lines = h.engine().log().recent();
    std::size_t previous = 0;
    for (const char* step : steps) {
      SCOPED_TRACE(step);
      auto it = std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(step) != std::string::npos; });
      ASSERT_NE(it, lines.end());
      const auto at = static_cast<std::size_t>(it - lines.begin());
      EXPECT_GE(at, previous) << "out of order";
      previous = at;
    }
    EXPECT_EQ(h.engine().scenes().currentName(), "splash") << "15. the splash comes last";
    EXPECT_TRUE(game.app()->playerData.ready());
    EXPECT_FALSE(game.app()->env.gameSettings.allCharatersUnlocked);
    h.advance(5100);
    EXPECT_EQ(h.engine().scenes().currentName(), "gameplay");
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST_F(StartupFlow, TheBarksWoofComes50MsAfterTheStillOnChannel9) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets (QV_SHARE_DIR)";
  for (auto platform : {qv::PlatformKind::Desktop, qv::PlatformKind::Android}) {
    SCOPED_TRACE(static_cast<int>(platform));
    qv::test::HarnessOptions o;
    o.platform = platform;
    launch(o);
    auto woof = app().sounds.handle("woof");
    ASSERT_TRUE(woof);
    h().step(2000);  // the still's 2000 ms are up: the bark and its woof are planned
    h().step(49);
    EXPECT_NE(h().engine().audio().soundOn(9), woof) << "49 ms after the still";
    h().step(1);
    EXPECT_EQ(h().engine().audio().soundOn(9), woof) << "50 ms after the still";
  }
}

TEST_F(StartupFlow, TheReloadSceneEntersTheGameScene10MsAfterItShows) {
  launch();
  h().advance(5100);
  ASSERT_EQ(scene(), "gameplay");
  h().engine().scenes().gotoScene("reload");
  ASSERT_EQ(scene(), "reload");
  h().step(9);
  EXPECT_EQ(scene(), "reload") << "9 ms";
  h().step(1);
  EXPECT_EQ(scene(), "gameplay") << "10 ms";
}

TEST_F(StartupFlow, AScriptSettingWhoseKeyIsNotTextIsRefusedAndNothingIsLost) {
  launch();
  h().setting("score", "12");
  h().setting("\xff\xfe", "5");
  h().advance(20);
  EXPECT_NE(h().error().find("not UTF-8"), std::string::npos) << h().error();
  EXPECT_FALSE(app().playerData.settings().has("\xff\xfe"));
  relaunch();
  std::vector<std::string> failed = app().playerData.settings().verify();
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(app().playerData.settings().getNumber("score"), 12);
}

TEST_F(StartupFlow, ReloadDestroysAndRecreatesTheGameScene) {
  launch();
  h().advance(5100);
  auto* first = h().engine().scenes().current();
  auto spotlight = h().find("spotlight");
  ASSERT_TRUE(spotlight);
  app().gameVars.score = 42;
  h().engine().scenes().gotoScene("reload");
  h().advance(100);
  EXPECT_EQ(scene(), "gameplay");
  EXPECT_TRUE(spotlight->isRemoved()) << "the old creation's layers went with it";
  EXPECT_NE(h().find("spotlight"), spotlight);
  EXPECT_EQ(app().gameVars.score, 0);
  EXPECT_EQ(h().engine().scenes().createdNames(), std::vector<std::string>{"gameplay"});
  (void)first;
}

TEST_F(StartupFlow, ASplashLeftEarlyLeavesNothingOfItselfRunning) {
  launch();
  qv::Scene* splash = h().engine().scenes().find("splash");
  ASSERT_NE(splash, nullptr);
  std::weak_ptr<qv::Group> view = splash->view();
  h().advance(1000);
  h().engine().scenes().gotoScene("gameplay");  // the game scene removes the hidden splash
  h().advance(20);
  ASSERT_EQ(scene(), "gameplay");
  EXPECT_TRUE(view.expired()) << "a pending splash timer keeps the splash's view alive";
  h().advance(5000);  // past the bark and the hand-over the splash had planned
  EXPECT_EQ(scene(), "gameplay");
}

TEST_F(StartupFlow, BackKeyWithAndWithoutAHandler) {
  launch();
  h().key("back");  // nothing installed on the splash: nothing happens, nothing closes
  h().advance(20);
  EXPECT_EQ(scene(), "splash");
  EXPECT_FALSE(h().engine().quitRequested());
  int calls = 0;
  app().env.backButtonFunction = [&] { ++calls; };
  h().key("back");
  h().advance(20);
  EXPECT_EQ(calls, 1);
}

TEST_F(StartupFlow, AnErrorInATimerIsLoggedAndTheNextFramesRun) {
  launch();
  app().engine.timers().after(10, [] { throw std::runtime_error("boom in a timer"); });
  int later = 0;
  app().engine.timers().after(50, [&] { ++later; });
  h().advance(100);
  EXPECT_TRUE(h().engine().log().contains("Handling the unhandled error"));
  EXPECT_TRUE(h().engine().log().contains("boom in a timer"));
  EXPECT_EQ(later, 1);
  h().advance(5000);
  EXPECT_EQ(scene(), "gameplay");

  // The listener writes through the logging switch like every other line.
  app().env.gameSettings.logging = false;
  h().engine().log().clear();
  app().engine.timers().after(10, [] { throw std::runtime_error("quiet boom"); });
  app().engine.timers().after(50, [&] { ++later; });
  h().advance(100);
  EXPECT_FALSE(h().engine().log().contains("Handling the unhandled error"));
  EXPECT_FALSE(h().engine().log().contains("quiet boom"));
  EXPECT_EQ(later, 2) << "the game still goes on";
}

TEST_F(StartupFlow, VolumeKeysReapplyFullScreenOnce4sAfterTheLastPress) {
  qv::test::HarnessOptions o;
  o.platform = qv::PlatformKind::Android;
  launch(o);
  int before = app().immersiveApplied;
  for (int i = 0; i < 3; ++i) {
    h().key("volumeUp");
    h().step(1);  // the press arrives with this frame
    h().step(999);
  }
  EXPECT_EQ(app().immersiveApplied, before);
  h().step(2999);  // the third press came at 2001 ms: now 5999
  h().step(1);
  EXPECT_EQ(app().immersiveApplied, before) << "3999 ms after the third press";
  h().step(1);
  EXPECT_EQ(app().immersiveApplied, before + 1) << "4000 ms after the third press";
  h().advance(5000);
  EXPECT_EQ(app().immersiveApplied, before + 1);
}

TEST_F(StartupFlow, AndroidReappliesFullScreenOnResumeAndFollowsResizes) {
  qv::test::HarnessOptions o;
  o.platform = qv::PlatformKind::Android;
  launch(o);
  int before = app().immersiveApplied;
  h().engine().appEvents().fire(qv::AppEventType::Resume);
  EXPECT_EQ(app().immersiveApplied, before + 1);
  const double w = app().env.W, hh = app().env.H;
  const qv::Vec2 c = app().env.C;
  h().engine().resize(640, 1000);  // the bars went away: a taller window
  EXPECT_EQ(app().env.W, w) << "the width is computed once";
  EXPECT_EQ(app().env.H, hh);
  EXPECT_EQ(app().env.C.x, c.x);
  EXPECT_EQ(app().env.C.y, c.y);
  // The 320 x 480 area at scale 2 leaves 20 pixels above and below: 10 content units each.
  EXPECT_DOUBLE_EQ(app().env.T, -10);
  EXPECT_DOUBLE_EQ(app().env.H2, 500);
  json s = h().state();
  EXPECT_EQ(s["env"]["W"], w) << "the state shows the game's own geometry";
  EXPECT_EQ(s["env"]["H2"], 500);
}

TEST_F(StartupFlow, AResizeOffAndroidLeavesTheGeometryAsLaunched) {
  launch();
  const Env before = app().env;
  h().engine().resize(1000, 700);
  EXPECT_EQ(app().env.W, before.W);
  EXPECT_EQ(app().env.H, before.H);
  EXPECT_EQ(app().env.H2, before.H2);
  EXPECT_EQ(app().env.T, before.T);
  EXPECT_EQ(app().env.C.x, before.C.x);
  EXPECT_EQ(app().env.C.y, before.C.y);
  json s = h().state();
  EXPECT_EQ(s["env"]["W"], before.W);
  EXPECT_EQ(s["env"]["C"]["y"], before.C.y);
  EXPECT_EQ(s["env"]["pixelWidth"], 1000);
}

// A test may make a fresh App on an engine that lives on: the App must take back everything
// it handed the engine.
TEST(AppLifetime, AGoneAppLeavesNothingInTheEngineThatPointsAtIt) {
  qv::test::HarnessOptions o;
  o.platform = qv::PlatformKind::Android;  // the volume keys arm a timer there
  qv::test::Harness h(o);
  AppConfig config;
  config.shareDir = qv::test::shareDir();
  auto app = std::make_unique<App>(h.engine(), config);
  buildEnvironment(*app);
  const qv::KeyEvent backUp{"back", qv::KeyPhase::Up};
  ASSERT_TRUE(h.engine().input().dispatchKey(backUp)) << "the game holds on to the back key";
  h.engine().input().dispatchKey({"volumeUp", qv::KeyPhase::Up});
  app.reset();
  EXPECT_FALSE(h.engine().input().dispatchKey(backUp)) << "a key listener of the gone App";
  h.engine().errors().report("late failure");  // answered by the engine's own logging
  EXPECT_TRUE(h.engine().log().contains("late failure"));
  h.advance(5000);  // the full-screen re-apply the volume key had planned must not run
}

}  // namespace
}  // namespace quorvel::test
