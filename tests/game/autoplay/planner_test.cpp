// The bot's judgement on pictures of a moment: it keeps the character up, away from the
// mulper and the top, clear of blades and burning beams, and goes for stars.

#include <gtest/gtest.h>

#include <cmath>

#include "game/app/AutoplayPlanner.h"
#include "game/gameplay/LaunchControl.h"
#include "tests/game/ShippedLaunchTuning.h"

namespace quorvel {
namespace {

// The shipped launch tuning.
LaunchTuning tuning() { return test::shippedLaunchTuning(); }

BotWorld world(qv::Vec2 at, qv::Vec2 velocity = {0, 0}) {
  BotWorld w;
  w.tuning = tuning();
  w.position = at;
  w.velocity = velocity;
  w.radius = 20;
  w.width = 320;
  w.height = 480;
  w.launchCount = 3;
  return w;
}

constexpr double kDeath = 5000;  // every lost life costs more than this

TEST(AutoplayPlanner, TapsWhenSinkingTowardsTheMulperAndWaitsWhenHigh) {
  struct Case {
    const char* what;
    qv::Vec2 at, velocity;
    bool taps;
  };
  for (const Case& c : {Case{"falling low", {160, 360}, {0, 400}, true},
                        Case{"near the bottom", {160, 410}, {0, 100}, true},
                        Case{"rising high", {160, 120}, {0, -400}, false},
                        Case{"hanging at the top of the band", {160, 150}, {0, 0}, false}}) {
    const BotWorld w = world(c.at, c.velocity);
    EXPECT_EQ(AutoplayPlanner::choose(w).action.tap, c.taps) << c.what;
  }
}

TEST(AutoplayPlanner, NoTapIsPossibleWhileTheGuardRuns) {
  BotWorld w = world({160, 400}, {0, 300});
  w.canTap = false;
  w.framesUntilTap = 4;
  const auto moves = AutoplayPlanner::candidates(w);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_FALSE(moves[0].tap);
}

TEST(AutoplayPlanner, AFallWithNothingDoneIsALostLife) {
  const BotWorld w = world({160, 380}, {0, 500});
  EXPECT_GT(AutoplayPlanner::evaluate(w, BotAction{}), kDeath);
  EXPECT_LT(AutoplayPlanner::evaluate(w, BotAction{true, 5, 0}), kDeath);
}

TEST(AutoplayPlanner, SteersAroundABladeInTheWayUp) {
  // Sinking, with a blade sitting straight above: a straight tap runs into it.
  BotWorld w = world({160, 360}, {0, 300});
  w.circles.push_back({{160, 250}, {0, 0}, {0, 0}, 40, true});
  EXPECT_GT(AutoplayPlanner::evaluate(w, BotAction{true, 12, 0}), kDeath);
  const auto choice = AutoplayPlanner::choose(w);
  EXPECT_LT(choice.cost, kDeath);
  EXPECT_TRUE(choice.action.tap);
  EXPECT_NE(choice.action.vx, 0);
}

TEST(AutoplayPlanner, ABufferIsNoDeath) {
  BotWorld w = world({160, 360}, {0, 300});
  w.circles.push_back({{160, 250}, {0, 0}, {0, 0}, 40, false});
  EXPECT_LT(AutoplayPlanner::evaluate(w, BotAction{true, 12, 0}), kDeath);
}

TEST(AutoplayPlanner, DodgesABladeComingAcross) {
  // A blade crossing from the left at the character's height, 4 units a frame.
  BotWorld w = world({160, 240}, {0, 0});
  w.circles.push_back({{-40, 240}, {4, 0}, {0, 0}, 40, true});
  EXPECT_GT(AutoplayPlanner::evaluate(w, BotAction{}), kDeath);
  EXPECT_LT(AutoplayPlanner::choose(w).cost, kDeath);
}

TEST(AutoplayPlanner, ABurningBeamAboveIsNotFlownInto) {
  // A horizontal beam 180 units above a character that sits low: a long push flies into it,
  // short hops stay under it.
  BotWorld w = world({160, 330}, {0, 150});
  BotBeam beam;
  beam.pivot = {-50, 150};
  beam.angle = 0;
  beam.nearS = 0;
  beam.farS = 1000;
  w.beams.push_back(beam);
  EXPECT_GT(AutoplayPlanner::evaluate(w, BotAction{true, 12, 0}), kDeath);
  EXPECT_LT(AutoplayPlanner::choose(w).cost, kDeath);
  // Still charging for long enough, the same tap only crosses the harmless aiming line.
  w.beams[0].burnsInFrames = 200;
  EXPECT_LT(AutoplayPlanner::evaluate(w, BotAction{true, 12, 0}), kDeath);
}

TEST(AutoplayPlanner, GoesForAStarToTheSide) {
  BotWorld w = world({160, 300}, {0, 200});
  w.stars.push_back({{250, 230}, 20, 3, 200});
  const auto choice = AutoplayPlanner::choose(w);
  EXPECT_TRUE(choice.action.tap);
  EXPECT_GT(choice.action.vx, 0);
  // A star that has gone before the character could reach it draws nobody.
  w.stars[0].framesLeft = 1;
  EXPECT_LE(AutoplayPlanner::choose(w).action.vx, 150);
}

TEST(AutoplayPlanner, BeamDistanceAlongAndOffTheLine) {
  BotBeam b;
  b.pivot = {0, 100};
  b.angle = 0;
  b.nearS = 50;
  b.farS = 300;
  struct Case {
    qv::Vec2 p;
    int frame;
    double distance;
  };
  for (const Case& c : {Case{{100, 100}, 0, 0}, Case{{100, 130}, 0, 30}, Case{{20, 100}, 0, 30},
                        Case{{340, 100}, 0, 40}, Case{{0, 200}, 0, std::hypot(50.0, 100.0)}}) {
    EXPECT_NEAR(AutoplayPlanner::beamDistance(b, c.p, c.frame), c.distance, 1e-9)
        << c.p.x << "," << c.p.y;
  }
  // Turning 3 degrees a frame, after 30 frames it points straight down; moving, it carries
  // its line along.
  b.turn = 3;
  EXPECT_NEAR(AutoplayPlanner::beamDistance(b, {0, 200}, 30), 0, 1e-9);
  b.turn = 0;
  b.velocity = {0, 2};
  EXPECT_NEAR(AutoplayPlanner::beamDistance(b, {100, 120}, 10), 0, 1e-9);
  EXPECT_NEAR(AutoplayPlanner::beamDistance(b, {100, 120}, 0), 20, 1e-9);
}

}  // namespace
}  // namespace quorvel
