// The score of a run in the game scene: points times the multiplier step, the meter and its
// popups, the decay, the milestones, the count-up and the skill estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/score/ScoreFixture.h"

namespace quorvel::test {
namespace {

// Tests the score inside the running scene. Adding points first raises the multiplier, then awards
// the points times the new step and updates the run's score and skill score. As frames pass, the
// multiplier decays, the meter follows it and the figure counts up towards the score, so cases
// about the display run at least one frame before they look. Many cases set the multiplier
// directly to start just below a boundary.
class ScoreTest : public ScoreFixture {
 protected:
  std::shared_ptr<qv::Text> text(const std::string& name) {
    return std::dynamic_pointer_cast<qv::Text>(score().group()->findByName(name));
  }
};

TEST_F(ScoreTest, PickupsAddPointsTimesTheStepAfterTheirGain) {
  struct Case {
    const char* what;
    double start;
    std::vector<long> pickups;
    double multiplier;
    long points;
  };
  // From 3.0 three fives give 3.5, then 3.9 twice, always at step 3, so 15 x 3 = 45. A pickup of 9
  // raises the multiplier by only 0.5 but still awards all 9 points.
  const Case cases[] = {
      {"three ones in a row", 1.0, {1, 1, 1}, 1.3, 3},
      {"then a three, still at step 1", 1.3, {3}, 1.6, 3},
      {"a one at 1.95 already counts double", 1.95, {1}, 2.05, 2},
      {"five or more give half a step", 1.0, {5}, 1.5, 5},
      {"a big pickup gives no more than five", 1.0, {9}, 1.5, 9},
      {"never past 3.9, never above step 3", 3.0, {5, 5, 5}, 3.9, 45},
      {"nothing for a pickup worth nothing", 1.4, {0}, 1.4, 0},
  };
  for (const auto& c : cases) {
    score().multiplierRule().setValue(c.start);
    vars().score = 0;
    vars().skillScore = 0;
    for (long p : c.pickups) score().addPoints(p);
    EXPECT_NEAR(score().multiplier(), c.multiplier, 1e-9) << c.what;
    EXPECT_EQ(vars().score, c.points) << c.what;
    EXPECT_LE(score().multiplierStep(), 3) << c.what;
  }
}

TEST_F(ScoreTest, SkillScoreTakesEachAwardCappedAtTwo) {
  for (long p : {1L, 2L, 3L, 9L}) score().addPoints(p);
  // The cap applies to the award after multiplying. The first three pickups bring the multiplier
  // to 1.6 and the 9 takes it to 2.1, so it awards 18 points but adds just 2 here.
  EXPECT_EQ(vars().skillScore, 1 + 2 + 2 + 2);
}

TEST_F(ScoreTest, DecayStartsWhenTheSafeTimeEndsAndStepsDownOnItsOwn) {
  score().multiplierRule().setValue(3.4);
  score().addPoints(5);  // 3.9, safe for 800 ms (48 frames)
  ASSERT_NEAR(score().multiplier(), 3.9, 1e-9);
  h().frames(47);
  EXPECT_NEAR(score().multiplier(), 3.9, 1e-9) << "still inside the safe time";
  h().frames(1);
  EXPECT_NEAR(score().multiplier(), 3.9 * 0.999, 1e-9) << "the first frame of decay";
  // 3.9 x 0.999^n falls below 3 at n = 263: 262 more frames after the first.
  h().frames(261);
  // After 262 decays the value is about 3.0007, and after one more about 2.9977, so the step drops
  // on exactly the next frame.
  EXPECT_EQ(score().multiplierStep(), 3);
  h().frames(1);
  EXPECT_EQ(score().multiplierStep(), 2);
}

TEST_F(ScoreTest, ANewPickupRestartsTheSafeTime) {
  score().addPoints(3);
  h().frames(40);
  // 40 frames are 667 ms, so the first safe time has 8 frames left. If this pickup did not restart
  // it, decay would begin within the 47 frames below.
  score().addPoints(1);
  const double held = score().multiplier();
  h().frames(47);
  EXPECT_DOUBLE_EQ(score().multiplier(), held);
  h().frames(1);
  EXPECT_LT(score().multiplier(), held);
}

TEST_F(ScoreTest, TheMultiplierComesToRestAtOne) {
  score().addPoints(1);
  h().advance(800 + 3000);  // 1.1 x 0.999^n is below 1 after 96 frames
  EXPECT_DOUBLE_EQ(score().multiplier(), 1.0);
  EXPECT_FALSE(score().group()->findByName("multiplierFill")->isVisible());
}

TEST_F(ScoreTest, GoingUpAStepShowsItAndGoingDownIsQuiet) {
  // One frame lets the display settle on step 1, which must not be announced.
  h().frames(1);
  auto popups = [&] { return named(layers().background, "multiplierPopup"); };
  ASSERT_TRUE(popups().empty());
  score().multiplierRule().setValue(1.95);
  score().addPoints(1);
  h().frames(1);
  ASSERT_EQ(popups().size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<qv::Text>(popups()[0])->text(), "2x");
  EXPECT_TRUE(playing("multiplier01"));
  EXPECT_TRUE(logged("NEW MULTIPLIER: 2"));
  EXPECT_DOUBLE_EQ(text("multiplierLabel2")->alpha(), 1.0);
  EXPECT_DOUBLE_EQ(text("multiplierLabel1")->alpha(), 0.1);
  EXPECT_TRUE(score().group()->findByName("multiplierSpot2")->isVisible());
  EXPECT_FALSE(score().group()->findByName("multiplierSpot3")->isVisible());

  // Down again (still inside the safe time, so only the display moves).
  score().multiplierRule().setValue(1.5);
  h().engine().log().clear();
  h().frames(1);
  // The popup from the way up is still on screen, so a count of 1 means that no second one was
  // added.
  EXPECT_EQ(popups().size(), 1u) << "no popup on the way down";
  EXPECT_TRUE(logged("NEW MULTIPLIER: 1"));
  EXPECT_DOUBLE_EQ(text("multiplierLabel1")->alpha(), 1.0);
  EXPECT_DOUBLE_EQ(text("multiplierLabel2")->alpha(), 0.1);
  EXPECT_FALSE(score().group()->findByName("multiplierSpot2")->isVisible());
}

TEST_F(ScoreTest, TheFillShowsHowFarTheMultiplierIsAboveOne) {
  score().multiplierRule().setValue(1.9);
  score().addPoints(1);  // 2.0
  h().frames(1);
  auto fill = score().group()->findByName("multiplierFill");
  EXPECT_TRUE(fill->isVisible());
  // (2.0 - 1) / 2 less 0.05 is 0.45. The frame above falls inside the safe time, so no decay has
  // lowered the value.
  EXPECT_NEAR(fill->yScale(), 0.45, 1e-9);
}

TEST_F(ScoreTest, TheMultiplierPopupStaysTwoSecondsAndTheMilestoneOne) {
  score().multiplierRule().setValue(1.95);
  vars().score = 9;
  score().addPoints(1);  // step 2 and a score of 11: the multiplier and milestone 10
  h().frames(1);
  auto multiplierPopups = [&] { return named(layers().background, "multiplierPopup").size(); };
  auto milestonePopups = [&] { return named(layers().background, "milestonePopup").size(); };
  EXPECT_EQ(multiplierPopups(), 1u);
  EXPECT_EQ(milestonePopups(), 1u);
  // Counted from the popups' appearance, the checks fall at about 1150, 1300, 2150 and 2300 ms.
  // Each popup is still there shortly after its second or two because it takes a moment to leave.
  h().advance(1150);
  EXPECT_EQ(milestonePopups(), 1u) << "leaving";
  h().advance(150);
  EXPECT_EQ(milestonePopups(), 0u);
  EXPECT_EQ(multiplierPopups(), 1u);
  h().advance(850);
  EXPECT_EQ(multiplierPopups(), 1u) << "leaving";
  h().advance(150);
  EXPECT_EQ(multiplierPopups(), 0u);
}

TEST_F(ScoreTest, MilestonesAreAnnouncedOnceEachAndSkippedOnesStayUnsaid) {
  struct Case { const char* what; long before; long points; std::vector<long> announced; };
  // The cases share one scene and run in ascending order, since a milestone is announced only
  // once. 90 + 70 = 160 passes both 100 and 150, and only 150 is shown.
  const Case cases[] = {
      {"just short of the first", 0, 9, {}},
      {"the first exactly", 0, 10, {10}},
      {"a jump over two announces the higher", 90, 70, {150}},
      {"the last one", 4990, 10, {5000}},
  };
  for (const auto& c : cases) {
    h().advance(1500);  // the popups of the case before have gone
    ASSERT_TRUE(named(layers().background, "milestonePopup").empty()) << c.what;
    // Starting from 1.0, one pickup can reach 1.5 at most, so the step stays 1 and the points are
    // added exactly as written.
    score().multiplierRule().setValue(1.0);
    vars().score = c.before;
    score().addPoints(c.points);
    std::vector<long> shown;
    for (auto& p : named(layers().background, "milestonePopup")) {
      // The popup is a group whose first child is the text with the number.
      auto g = std::dynamic_pointer_cast<qv::Group>(p);
      shown.push_back(std::stol(std::dynamic_pointer_cast<qv::Text>(g->child(0))->text()));
    }
    EXPECT_EQ(shown, c.announced) << c.what;
  }
  // Past 5000 the last milestone stays the one shown.
  h().advance(1500);
  score().multiplierRule().setValue(1.0);
  score().addPoints(5);
  // Raising the score directly takes it past 5900, and the next pickup then makes the milestone
  // check run there.
  vars().score += 900;
  score().addPoints(5);
  EXPECT_TRUE(named(layers().background, "milestonePopup").empty());
  EXPECT_EQ(score().shownMilestone(), 5000);
}

TEST_F(ScoreTest, TheFigureCountsUpOneEveryThirtyMilliseconds) {
  // 1000 is far more than the figure can reach in this test at one every 30 ms, so it keeps
  // counting throughout.
  vars().score = 1000;
  h().frames(30);
  const long start = score().displayedScore();
  ASSERT_GT(start, 0);
  h().frames(180);  // 3000 ms: exactly one hundred steps of 30 ms
  EXPECT_EQ(score().displayedScore() - start, 100);
  EXPECT_EQ(score().scoreText()->text(), std::to_string(score().displayedScore()));
  // The score goes to 0 before the display is reset. Otherwise the figure would start climbing
  // again during the wait below.
  vars().score = 0;
  score().resetDisplay();
  EXPECT_EQ(score().scoreText()->text(), "0");
  h().advance(200);
  EXPECT_EQ(score().displayedScore(), 0);
}

TEST_F(ScoreTest, TheFigureNeverPassesTheScore) {
  vars().score = 3;
  // A second has time for 33 steps, but the figure needs three and must then stop.
  h().advance(1000);
  EXPECT_EQ(score().displayedScore(), 3);
  EXPECT_EQ(score().scoreText()->text(), "3");
}

TEST_F(ScoreTest, TheScoreTextIsTheRunStatesScoreUIAndHidesUntilShown) {
  // The run state holds only a weak reference, so it does not keep the text alive.
  EXPECT_EQ(vars().scoreUI.lock(), score().scoreText());
  EXPECT_FALSE(score().shown());
  score().show();
  EXPECT_TRUE(score().shown());
  score().hide();
  EXPECT_FALSE(score().shown());
}

TEST_F(ScoreTest, UpdatePlayerSkillIsInstalledAndFollowsTheWindow) {
  ASSERT_TRUE(vars().updatePlayerSkill);
  for (long s : {0L, 1L, 2L, 3L, 4L}) {
    vars().skillScore = s;
    // The sample must be taken before the update, because it is what puts the current skill score
    // into the window. After five samples the rate is (4 - 0) / 5 = 0.8, which is level 4.
    score().skillSample();
    vars().updatePlayerSkill();
  }
  EXPECT_EQ(vars().playerSkill, 4);
  EXPECT_TRUE(logged("SKILL CHANGED TO 4"));
  // No more points: the window slides past the climb and the level falls with it, until the
  // rate is 0, which keeps the last level.
  std::vector<int> levels;
  // The skill score stays at 4, so the oldest samples slide out as 1, 2, 3, 4, 4 (rate 0.6), then
  // 2, 3, 4, 4, 4 (0.4), then 3, 4, 4, 4, 4 (0.2). After that all five are equal.
  for (int i = 0; i < 5; ++i) {
    score().skillSample();
    vars().updatePlayerSkill();
    levels.push_back(vars().playerSkill);
  }
  EXPECT_EQ(levels, (std::vector<int>{3, 2, 1, 1, 1}));
}

TEST_F(ScoreTest, TheStateDumpShowsTheScoreAndTheMultiplier) {
  score().multiplierRule().setValue(1.95);
  score().addPoints(1);
  auto s = h().state();
  ASSERT_TRUE(s.contains("score"));
  EXPECT_EQ(s["score"]["score"], 2);
  EXPECT_EQ(s["score"]["multiplierStep"], 2);
  EXPECT_NEAR(s["score"]["multiplier"].get<double>(), 2.05, 1e-9);
  EXPECT_EQ(s["score"]["pickupsOnScreen"], 0);
}

TEST_F(ScoreTest, TeardownTakesTheSkillOperationAwayAndTheNextCreationStartsOver) {
  score().multiplierRule().setValue(3.0);
  vars().score = 40;
  h().engine().scenes().gotoScene("reload");
  // Read before another frame runs. The run state belongs to the app and outlives the scene, so a
  // function left in it would refer to a score that is gone.
  EXPECT_FALSE(vars().updatePlayerSkill) << "nothing of the old creation may be called";
  h().advance(100);
  ASSERT_EQ(scene(), "gameplay");
  EXPECT_TRUE(vars().updatePlayerSkill);
  // score() looks up the current scene on each call, so these checks read the new creation and not
  // the old one.
  EXPECT_DOUBLE_EQ(score().multiplier(), 1.0);
  EXPECT_EQ(score().displayedScore(), 0);
  EXPECT_FALSE(score().shownMilestone());
}

}  // namespace
}  // namespace quorvel::test
