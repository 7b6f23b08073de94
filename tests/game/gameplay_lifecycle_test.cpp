// One creation of the game scene: what it resets, what survives a reload, the run start and the
// back key.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "game/gameplay/Gameplay.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

// Starts the game on the harness clock, lets it reach the gameplay scene, and forces fresh
// creations of that scene by passing through the "reload" scene. The run state, the stored
// settings and env outlive a creation, so a test writes into them, reloads, and then reads what
// the new creation made of them. The scene object itself does not outlive a reload, which is why
// it is fetched anew for each check.
class GameplayLifecycle : public GameFixture {
 protected:
  void toGame() {
    launch();
    h().advance(5100);
    ASSERT_EQ(scene(), "gameplay");
  }
  void reload() {
    h().engine().scenes().gotoScene("reload");
    // The switch destroys the game scene at once; these 100 ms let "reload" lead back into a new
    // creation.
    h().advance(100);
  }
  // The cast is unchecked, so gameplay must be the current scene: call this only after toGame() or
  // reload().
  Gameplay& scene_() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
};

// The hours stand on both sides of each boundary: 4 and 5 where morning begins, 9 and 10 where day
// takes over, 17 and 18 where evening begins and runs on past midnight. The second argument shows
// only in the day's name, where 3 gives "day3".
TEST(SchemeForHour, ByTheDeviceHour) {
  struct Case { int hour; const char* scheme; };
  for (auto c : {Case{4, "evening"}, Case{5, "morning"}, Case{9, "morning"}, Case{10, "day3"},
                 Case{17, "day3"}, Case{18, "evening"}, Case{21, "evening"}, Case{22, "evening"},
                 Case{0, "evening"}, Case{23, "evening"}})
    EXPECT_EQ(schemeForHour(c.hour, 3), c.scheme) << c.hour;
}

TEST_F(GameplayLifecycle, RunStateResetsPerCreationAndSessionFieldsSurvive) {
  toGame();
  GameVars& v = app().gameVars;
  EXPECT_EQ(v.sessionPlays, 1);
  ASSERT_TRUE(v.sessionStartTime);
  // Copied by value, because v refers to the live run state that the next creation works on.
  long started = *v.sessionStartTime;
  v.score = 12;
  v.skillScore = 4;
  v.deathPoints = 20;
  v.dodgeBombs = 3;
  v.skimBlades = -1;
  v.playerSkill = 3;
  v.unlockCharacters = {"someone"};
  v.firstPlay = false;
  reload();
  EXPECT_EQ(v.score, 0);
  EXPECT_EQ(v.skillScore, 0);
  EXPECT_EQ(v.deathPoints, 0);
  EXPECT_EQ(v.dodgeBombs, 0);
  EXPECT_EQ(v.skimBlades, 0);
  // The skill starts at 1, unlike the counters above, which go back to 0.
  EXPECT_EQ(v.playerSkill, 1);
  EXPECT_EQ(v.sessionPlays, 2);
  EXPECT_EQ(*v.sessionStartTime, started);
  EXPECT_EQ(v.unlockCharacters, std::vector<std::string>{"someone"}) << "waits for the reveal";
  EXPECT_EQ(v.nextFreeCharacterPlay, 5);
}

// The stored total counts the plays before this creation, so 19 makes run 20 a hard one and 39
// makes run 40 one, while 18 leads to an ordinary run 19.
TEST_F(GameplayLifecycle, EveryTwentiethRunIsHard) {
  toGame();
  EXPECT_FALSE(app().gameVars.hardMode);
  for (int plays : {18, 19, 39}) {
    app().playerData.settings().set("totalPlays", plays);
    reload();
    EXPECT_EQ(app().gameVars.hardMode, plays + 1 == 20 || plays + 1 == 40) << plays + 1;
  }
}

TEST_F(GameplayLifecycle, WorldAndSwitchesFollowTheStoreAndTuning) {
  toGame();
  auto& physics = h().engine().physics();
  EXPECT_TRUE(physics.isRunning());
  EXPECT_DOUBLE_EQ(physics.timeStep(), 0.029166666666666667);
  EXPECT_DOUBLE_EQ(physics.gravity().y, 38);
  // The walls, and whatever else the creation builds (the main blades, flies ...).
  EXPECT_GE(physics.bodyCount(), 2u) << "at least the two walls";
  EXPECT_TRUE(app().env.gameSettings.audio);
  // The stored "music" switch arrives as gameSettings.audio; sfx does not hang on it and stays on.
  app().playerData.settings().set("music", 0);
  app().playerData.settings().set("vibration", 0);
  reload();
  EXPECT_FALSE(app().env.gameSettings.audio);
  EXPECT_TRUE(app().env.gameSettings.sfx);
  EXPECT_FALSE(app().env.gameSettings.vibration);
  EXPECT_EQ(scene_().launch().bounceFrames, 14);
  EXPECT_EQ(scene_().launch().swipeMultiplier, 1.6);
}

TEST_F(GameplayLifecycle, QuickRestartAfterARunAndTheBackKey) {
  toGame();
  EXPECT_EQ(scene_().state(), RunState::Menu) << "the first creation shows the home menu";
  EXPECT_FALSE(h().find("closeButton"));
  // This flag picks how a creation opens: true brings the home menu, false goes straight to the
  // start of a run and shows the close button.
  app().gameVars.firstPlay = false;  // a run has been going for a second
  reload();
  EXPECT_EQ(scene_().state(), RunState::Starting);
  auto close = h().find("closeButton");
  ASSERT_TRUE(close);
  EXPECT_EQ(close->x(), 34);
  EXPECT_EQ(close->y(), 36);
  h().advance(1100);
  EXPECT_EQ(scene_().state(), RunState::Hover);
  EXPECT_FALSE(app().gameVars.firstPlay);
  int plays = app().gameVars.sessionPlays;
  h().key("back");  // during a run: straight into a fresh creation
  h().advance(100);
  EXPECT_EQ(app().gameVars.sessionPlays, plays + 1);
  EXPECT_EQ(scene_().state(), RunState::Starting);
}

TEST_F(GameplayLifecycle, CloseButtonBringsBackTheHomeMenu) {
  toGame();
  app().gameVars.firstPlay = false;
  reload();
  ASSERT_TRUE(h().find("closeButton"));
  // Taps the button's own position. The tap sets firstPlay again, and that makes the creation
  // after it open on the menu.
  h().tap(34, 36);
  h().advance(200);
  EXPECT_TRUE(app().gameVars.firstPlay);
  EXPECT_EQ(scene_().state(), RunState::Menu);
}

// A step needs the exact threshold number. Going from 11 to 13 passes over 12 without a step, and
// 12 still counts when it comes after the higher 13.
TEST_F(GameplayLifecycle, BackgroundAdvancesOnlyAtItsThresholds) {
  toGame();
  for (int n : {1, 2, 3, 5, 6, 7, 11, 13}) scene_().sequenceChange(n);
  EXPECT_EQ(scene_().backgroundStep(), 2) << "12 was skipped, so 13 does not advance";
  scene_().sequenceChange(12);
  EXPECT_EQ(scene_().backgroundStep(), 3);
}

TEST_F(GameplayLifecycle, TeardownTakesBackWhatTheSceneInstalledOnTheRunState) {
  toGame();
  GameVars& v = app().gameVars;
  ASSERT_TRUE(v.refreshCharacter);
  ASSERT_TRUE(v.sequenceChange);
  // No time passes between the switch and the checks below, so they see the run state while no
  // game scene exists. GameVars outlives the scene, so callbacks left in it would point at a
  // destroyed object.
  h().engine().scenes().gotoScene("reload");  // the game scene is destroyed at once
  ASSERT_EQ(h().engine().scenes().find("gameplay"), nullptr);
  EXPECT_FALSE(v.refreshCharacter) << "it would call into the destroyed scene";
  EXPECT_FALSE(v.sequenceChange) << "it would call into the destroyed scene";
  EXPECT_FALSE(v.updatePlayerSkill);
  h().advance(100);
  ASSERT_EQ(scene(), "gameplay");
  EXPECT_TRUE(v.refreshCharacter) << "the next creation installs its own";
  EXPECT_TRUE(v.sequenceChange);
}

TEST_F(GameplayLifecycle, MedalUnlockOwedQueuesACharacter) {
  if (!hasAssets()) GTEST_SKIP() << "needs the character packs";
  toGame();
  // The flag is a debt that the next creation settles: it clears the flag, queues one character
  // and opens in the reveal.
  app().env.gameSettings.characterUnlocked = true;
  reload();
  EXPECT_FALSE(app().env.gameSettings.characterUnlocked);
  ASSERT_EQ(app().gameVars.unlockCharacters.size(), 1u);
  EXPECT_EQ(scene_().state(), RunState::Reveal);
}

}  // namespace
}  // namespace quorvel::test
