// The launch rule on its own: what a tap or a re-application does to the character's velocity.
#include <gtest/gtest.h>

#include <cmath>

#include "game/gameplay/LaunchControl.h"
#include "tests/game/ShippedLaunchTuning.h"

namespace quorvel::test {
namespace {

// The shipped tuning values.
LaunchTuning defaults() { return shippedLaunchTuning(); }

LaunchInput tapAt(qv::Vec2 point, qv::Vec2 character = {160, 300}) {
  LaunchInput in;
  in.character = character;
  in.characterY = character.y;
  in.point = point;
  in.tap = true;
  in.randomX = 17;
  return in;
}

TEST(LaunchRule, ATapLaunchesTheSameWayWherever) {
  // On the character, just below it, 300 units away, above it: always straight up at 500
  // with the tap's random sideways speed.
  for (qv::Vec2 p : {qv::Vec2{160, 300}, qv::Vec2{160, 330}, qv::Vec2{160, 600},
                     qv::Vec2{-140, 300}, qv::Vec2{300, 20}}) {
    LaunchResult r = computeLaunch(defaults(), tapAt(p));
    ASSERT_EQ(r.kind, LaunchResult::Kind::Launch) << p.x << "," << p.y;
    EXPECT_DOUBLE_EQ(r.velocity.y, -500) << p.x << "," << p.y;
    EXPECT_DOUBLE_EQ(r.velocity.x, 17);
    EXPECT_DOUBLE_EQ(r.angularVelocity, 51);
  }
}

TEST(LaunchRule, TapsMustLandNearTheCharacterWhenNotAllScreen) {
  LaunchTuning t = defaults();
  t.allScreen = false;
  struct Case { double distance; LaunchResult::Kind kind; };
  for (auto c : {Case{199, LaunchResult::Kind::Launch}, Case{200, LaunchResult::Kind::None},
                 Case{201, LaunchResult::Kind::None}}) {
    EXPECT_EQ(computeLaunch(t, tapAt({160, 300 + c.distance})).kind, c.kind) << c.distance;
    // A re-application is never out of reach.
    LaunchInput again = tapAt({160, 300 + c.distance});
    again.tap = false;
    EXPECT_EQ(computeLaunch(t, again).kind, LaunchResult::Kind::Launch) << c.distance;
  }
}

TEST(LaunchRule, FarAboveTheScreenATapOnlySwooshes) {
  struct Case { double y; bool tap; LaunchResult::Kind kind; };
  for (auto c : {Case{-150, true, LaunchResult::Kind::Swoosh}, Case{-100, true, LaunchResult::Kind::Swoosh},
                 Case{-99, true, LaunchResult::Kind::Launch}, Case{-150, false, LaunchResult::Kind::None},
                 Case{-99, false, LaunchResult::Kind::Launch}}) {
    LaunchInput in = tapAt({160, 0}, {160, c.y});
    in.tap = c.tap;
    EXPECT_EQ(computeLaunch(defaults(), in).kind, c.kind) << c.y << (c.tap ? " tap" : " again");
  }
}

TEST(LaunchRule, AReapplicationPushesHarderEachFrameUpToTheCap) {
  // Character at (160, 300); the velocity before is falling (positive) unless given.
  struct Case {
    qv::Vec2 point;
    int frames;
    double vyBefore;
    double vx;
    double expectedVy;
  };
  const Case cases[] = {
      // Straight below, 50 away: -500 already at the cap, whatever the frame.
      {{160, 350}, 2, 100, 30, -500},
      // Straight above: the push is the smallest, -323, times 1 + 0.1 per frame.
      {{160, 250}, 2, 100, 30, -323 * 1.2},
      {{160, 250}, 5, 100, -10, -323 * 1.5},
      // 1.6 would give -516.8: held at the cap.
      {{160, 250}, 6, 100, 0, -500},
      // Rising faster already: kept.
      {{160, 250}, 2, -450, 30, -450},
      // 45 degrees below and to the left, 70.7 away: power 500, v.y = -353.6, times 1.2.
      {{110, 350}, 2, 0, 0, -500 / std::sqrt(2.0) * 1.2},
  };
  for (const auto& c : cases) {
    LaunchInput in = tapAt(c.point);
    in.tap = false;
    in.framesSinceTap = c.frames;
    in.velocity = {c.vx, c.vyBefore};
    LaunchResult r = computeLaunch(defaults(), in);
    ASSERT_EQ(r.kind, LaunchResult::Kind::Launch);
    EXPECT_NEAR(r.velocity.y, c.expectedVy, 1e-9) << c.point.x << "," << c.point.y << " f" << c.frames;
    EXPECT_DOUBLE_EQ(r.velocity.x, c.vx) << "a re-application keeps the sideways speed";
    EXPECT_DOUBLE_EQ(r.angularVelocity, 3 * c.vx);
  }
}

TEST(LaunchRule, OnAnIPadReapplicationsAreSofterButTapsAreNot) {
  LaunchInput in = tapAt({160, 250});
  in.iPad = true;
  EXPECT_DOUBLE_EQ(computeLaunch(defaults(), in).velocity.y, -500);
  in.tap = false;
  in.framesSinceTap = 2;
  EXPECT_NEAR(computeLaunch(defaults(), in).velocity.y, -323 * 1.2 * 0.9, 1e-9);
}

TEST(LaunchRule, SwipesSteerWithinTheirCap) {
  struct Case { double dx, factor, expected; };
  for (auto c : {Case{100, 1.6, 160}, Case{100, 2.0, 200}, Case{-100, 1.6, -160},
                 Case{312.5, 1.6, 500}, Case{313, 1.6, 500}, Case{400, 1.6, 500},
                 Case{-400, 1.6, -500}, Case{0, 1.6, 0}})
    EXPECT_DOUBLE_EQ(swipeSpeed(50 + c.dx, 50, c.factor), c.expected) << c.dx << " x" << c.factor;
}

TEST(LaunchRule, GravityGrowsWithLaunchesUpToOne) {
  EXPECT_DOUBLE_EQ(gravityScaleAfter(defaults(), 1), 1) << "1.2 is held at 1";
  LaunchTuning t = defaults();
  t.gravityStart = 0.5;
  struct Case { int launches; double scale; };
  for (auto c : {Case{1, 0.5}, Case{2, 0.505}, Case{100, 0.995}, Case{101, 1.0}, Case{102, 1.0}})
    EXPECT_NEAR(gravityScaleAfter(t, c.launches), c.scale, 1e-12) << c.launches;
}

}  // namespace
}  // namespace quorvel::test
