// Anvils and bombs: what they count, how they drop and fly, what they pass through, when they go.
#include <cmath>

#include "game/presentation/Helpers.h"
#include "tests/game/hazards/HazardFixture.h"

namespace quorvel::test {
namespace {

using Anvils = HazardFixture;
using Bombs = HazardFixture;

TEST_F(Anvils, CountedWhenCreatedAndHangingUntilTurnedOn) {
  toGame();
  std::vector<std::shared_ptr<Anvil>> anvils;
  for (double x : {50.0, 160.0, 270.0}) anvils.push_back(Anvil::create(app(), game().layers(), x));
  EXPECT_EQ(vars().dodgeAnvils, 3) << "counted at once, dropped or not";
  for (const auto& a : anvils) {
    EXPECT_DOUBLE_EQ(a->y(), -200);
    EXPECT_TRUE(a->virginAnvil);
    EXPECT_EQ(a->parent(), game().layers().foreground.get());
  }
  h().advance(2000);
  EXPECT_NEAR(anvils[0]->y(), -200, 1e-3) << "gravity scale 0 until the drop";
}

TEST_F(Anvils, EdgesInHopsFallsAndGoesThreeSecondsAfterTheDrop) {
  toGame();
  auto a = Anvil::create(app(), game().layers(), 160);
  a->turnOn();
  h().advance(1000);
  EXPECT_NEAR(a->y(), -100, 1e-3);
  h().frames(29);  // 1483 ms
  EXPECT_FALSE(a->dropped());
  h().frames(1);   // 1500 ms
  EXPECT_TRUE(a->dropped());
  qv::Body* body = physics().bodyOf(*a);
  ASSERT_TRUE(body);
  EXPECT_DOUBLE_EQ(body->gravityScale(), 1);
  EXPECT_LT(body->linearVelocity().y, 0) << "a small hop upwards first";
  EXPECT_NEAR(std::abs(body->angularVelocity()), 10, 1e-3);
  // The transition clock sums frame times, so the frame at exactly 3000 ms may land a hair
  // short of it: the last frame before and the first frame after are the sharp checks.
  h().frames(179);  // 2983 ms after the drop
  EXPECT_FALSE(a->isRemoved());
  h().frames(2);    // 3017 ms
  EXPECT_TRUE(a->isRemoved());
}

TEST_F(Anvils, DropTimeStandsStillDuringTheHitStop) {
  toGame();
  auto a = Anvil::create(app(), game().layers(), 160);
  a->turnOn();
  h().advance(1500);
  ASSERT_TRUE(a->dropped());
  app().engine.transitions().pauseAll();
  h().advance(3000);
  EXPECT_FALSE(a->isRemoved()) << "the removal waits on the transition clock";
  app().engine.transitions().resumeAll();
  h().advance(3100);
  EXPECT_TRUE(a->isRemoved());
}

TEST_F(Anvils, PassThroughBladesAndEachOther) {
  toGame();
  // A blade right below the anvil's drop, a second anvil dropped at the same place.
  auto saw = blade({}, {160, 200});
  auto a = Anvil::create(app(), game().layers(), 160);
  auto b = Anvil::create(app(), game().layers(), 160);
  a->turnOn();
  b->turnOn();
  h().advance(1500 + 1000);
  EXPECT_GT(a->y(), 200 + 85 + 50) << "fell through the saw";
  EXPECT_NEAR(a->x(), 160, 1e-3) << "not pushed aside by the saw";
  EXPECT_NEAR(b->x(), a->x(), 1e-3) << "the two overlap instead of stacking";
  EXPECT_NEAR(b->y(), a->y(), 1e-3);
}

TEST_F(Anvils, StopAtTheSideWalls) {
  toGame();
  // The walls are ordinary bodies: an anvil pushed against one stays on the screen.
  auto a = Anvil::create(app(), game().layers(), 60);
  a->turnOn();
  h().advance(1500);
  physics().bodyOf(*a)->setLinearVelocity(-400, 0);
  h().advance(300);
  EXPECT_GT(a->x(), 0 + Anvil::kRadius - 2);
}

TEST_F(Bombs, WaitingBombIsHarmlessAndSmokes) {
  toGame();
  auto bomb = Bomb::create(app(), game().layers(), {100, 150, 270, 300});
  EXPECT_EQ(vars().dodgeBombs, 1);
  EXPECT_NE(h().state()["log"].dump().find("MAKE BOMB"), std::string::npos);
  EXPECT_FALSE(bomb->laserKill);
  EXPECT_FALSE(static_cast<ContactFlags&>(*bomb).explode);
  EXPECT_FALSE(bomb->isBomb);
  bomb->explode();
  EXPECT_FALSE(bomb->isRemoved()) << "a waiting bomb does not blow up";
  h().advance(500);
  EXPECT_NEAR(bomb->y(), 150, 1e-3) << "hangs, gravity scale 0";
  EXPECT_TRUE(physics().bodyOf(*bomb)->isSensor());
  EXPECT_GT(countNamed(game().layers().background, "smoke"), 5);
}

TEST_F(Bombs, LaunchedStraightUpAtItsSpeedUnderHalfGravity) {
  toGame();
  auto bomb = Bomb::create(app(), game().layers(), {160, 300, 270, 300});
  bomb->turnOn();
  EXPECT_TRUE(bomb->isBomb);
  EXPECT_TRUE(bomb->laserKill);
  EXPECT_TRUE(static_cast<ContactFlags&>(*bomb).explode);
  qv::Body* body = physics().bodyOf(*bomb);
  EXPECT_NEAR(body->linearVelocity().x, 0, 1e-3);
  EXPECT_NEAR(body->linearVelocity().y, -300, 1e-3);
  EXPECT_DOUBLE_EQ(body->gravityScale(), 0.5);
  EXPECT_NEAR(std::abs(body->angularVelocity()), 300, 1e-3);
  h().advance(200);
  EXPECT_LT(bomb->y(), 300);
  EXPECT_NEAR(bomb->x(), 160, 1e-3);
  // It rises for v / (g / 2) seconds, then falls back.
  const double g = 38 * 30 * 0.5;
  h().advance(300.0 / g * 1000 + 500);
  EXPECT_GT(body->linearVelocity().y, 0);
}

TEST_F(Bombs, GoesTenSecondsAfterItsLaunch) {
  toGame();
  auto bomb = Bomb::create(app(), game().layers(), {160, 100, 0, 0});
  bomb->turnOn();
  h().frames(599);  // 9983 ms
  EXPECT_FALSE(bomb->isRemoved());
  h().frames(1);    // 10000 ms
  EXPECT_TRUE(bomb->isRemoved());
  EXPECT_FALSE(physics().bodyOf(*bomb));
}

TEST_F(Bombs, ExplodesOnceAndGoesTenMillisecondsLater) {
  toGame();
  auto bomb = Bomb::create(app(), game().layers(), {160, 100, 0, 0});
  bomb->turnOn();
  h().frames(3);
  bomb->explode();
  EXPECT_FALSE(bomb->laserKill) << "spent";
  EXPECT_EQ(countNamed(game().layers().gui, "explosionFlash"), 1);
  EXPECT_EQ(countNamed(game().layers().background, "debris"), 20);
  EXPECT_NE(h().state()["log"].dump().find("BOMB EXPLODE"), std::string::npos);
  bomb->explode();
  EXPECT_EQ(countNamed(game().layers().background, "debris"), 20);
  EXPECT_FALSE(bomb->isRemoved());
  h().frames(1);
  EXPECT_TRUE(bomb->isRemoved());
}

TEST_F(Bombs, GoneWithItsScene) {
  toGame();
  std::shared_ptr<Bomb> bomb = Bomb::create(app(), game().layers(), {160, 100, 0, 0});
  std::shared_ptr<Anvil> anvil = Anvil::create(app(), game().layers(), 100);
  anvil->turnOn();
  h().engine().scenes().gotoScene("reload");
  h().advance(100);
  EXPECT_TRUE(bomb->isRemoved());
  EXPECT_TRUE(anvil->isRemoved());
  // Late calls on what is left do nothing.
  bomb->turnOn();
  bomb->explode();
  anvil->turnOn();
  h().advance(3000);
  EXPECT_EQ(vars().dodgeBombs, 0) << "the new creation counts from 0";
}

}  // namespace
}  // namespace quorvel::test
