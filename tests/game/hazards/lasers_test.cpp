// Lasers: the pool, the one-second charge, the beam and the sensor that follows the emitter.
#include <cmath>

#include "tests/game/hazards/HazardFixture.h"

namespace quorvel::test {
namespace {

using Lasers_ = HazardFixture;

// A laser stays taken after the test drops the returned pointer, so ten requests use up the
// starting pool and the eleventh has to create one.
TEST_F(Lasers_, PoolStartsWithTenAndGrowsOnDemand) {
  toGame();
  Lasers& lasers = *game().laserPool();
  EXPECT_EQ(lasers.lasers().size(), 10u);
  for (int i = 0; i < 11; ++i) laser({100, 100}, 0);
  EXPECT_EQ(lasers.lasers().size(), 11u);
  EXPECT_NE(h().state()["log"].dump().find("created new laser"), std::string::npos);
  // The loop also covers the laser made on demand, whose sensor must carry the same flag as the
  // first ten.
  for (const auto& l : lasers.lasers()) EXPECT_TRUE(l->sensor()->actualLaser);
}

// Sixty frames make one second, so 59 frames (983 ms) and 60 frames (1000 ms) pin the moment of
// firing to a single frame. At that frame the two sensor flags swap: survive goes off and kill
// goes on.
TEST_F(Lasers_, ChargesForExactlyOneSecondThenFires) {
  toGame();
  auto l = laser({0, 100}, 0);
  EXPECT_EQ(l->beam(), Laser::Beam::Idle);
  EXPECT_FALSE(l->sensor()->laserSurvive);
  EXPECT_FALSE(l->sensor()->laserKill);
  l->turnOn();
  EXPECT_EQ(l->beam(), Laser::Beam::Charging);
  EXPECT_TRUE(l->sensor()->laserSurvive);
  EXPECT_FALSE(l->sensor()->laserKill) << "the aiming line is harmless";
  h().frames(59);  // 983 ms
  EXPECT_EQ(l->beam(), Laser::Beam::Charging);
  EXPECT_FALSE(l->sensor()->laserKill);
  h().frames(1);   // 1000 ms
  EXPECT_EQ(l->beam(), Laser::Beam::Firing);
  EXPECT_FALSE(l->sensor()->laserSurvive);
  EXPECT_TRUE(l->sensor()->laserKill);
  auto state = h().state()["hazards"];
  // Without this flag the test would pass when the dump lists no laser at all, because the checks
  // inside the loop would not run.
  bool seen = false;
  for (const auto& e : state)
    if (e["kind"] == "laser") {
      seen = true;
      // The dump gives the beam as a number, and 2 is what a firing laser shows.
      EXPECT_EQ(e["beam"], 2);
      EXPECT_EQ(e["on"], true);
    }
  EXPECT_TRUE(seen);
}

// The first charge is cut at 500 ms. The 40 idle frames then reach 1167 ms after the first
// switch-on, so a leftover timer from that charge would have fired by now.
TEST_F(Lasers_, TurnedOffAndOnAgainRechargesAFullSecond) {
  toGame();
  auto l = laser({0, 100}, 0);
  l->turnOn();
  h().frames(30);
  l->turnOff();
  EXPECT_EQ(l->beam(), Laser::Beam::Idle);
  EXPECT_FALSE(l->sensor()->laserSurvive);
  h().frames(40);  // past the first charge's second
  EXPECT_EQ(l->beam(), Laser::Beam::Idle) << "a laser turned off mid-charge never fires by itself";
  EXPECT_FALSE(l->sensor()->laserKill);
  l->turnOn();
  EXPECT_TRUE(l->sensor()->laserSurvive) << "a new charge may be survived again";
  // A charge that resumed where it stopped would fire after 30 frames. Still harmless at 59 proves
  // that it starts from zero.
  h().frames(59);
  EXPECT_FALSE(l->sensor()->laserKill);
  h().frames(1);
  EXPECT_TRUE(l->sensor()->laserKill);
  // Off while firing: idle, and the sensor parked above the screen until the next frame.
  l->turnOff();
  EXPECT_FALSE(l->sensor()->laserKill);
  EXPECT_DOUBLE_EQ(l->sensor()->y(), Laser::kParkY);
  EXPECT_DOUBLE_EQ(l->sensor()->rotation(), 0);
}

// The sensor's centre lies 78 + C.x from the emitter along its rotation. An emitter at (0, 100)
// with rotation 0 gives (78 + C.x, 100), and rotation 90 points down the screen.
TEST_F(Lasers_, SensorLiesAlongTheAxisBeyondTheMuzzle) {
  toGame();
  const Env& env = app().env;
  struct Case {
    qv::Vec2 at;
    double rotation;
    qv::Vec2 centre;
  };
  for (const Case& c : {Case{{env.C.x, 0}, 90, {env.C.x, 78 + env.C.x}},
                        Case{{0, 100}, 0, {78 + env.C.x, 100}},
                        Case{{env.W, 50}, 180, {env.W - 78 - env.C.x, 50}}}) {
    auto l = laser(c.at, c.rotation);
    // The laser is never turned on here: one frame is enough to lay the sensor along the axis,
    // even with an idle beam.
    h().frames(1);
    EXPECT_NEAR(l->sensor()->x(), c.centre.x, 1e-9) << c.rotation;
    EXPECT_NEAR(l->sensor()->y(), c.centre.y, 1e-9) << c.rotation;
    EXPECT_DOUBLE_EQ(l->sensor()->rotation(), c.rotation);
    // The sensor is _H x 2 long: it reaches _H + C.x ahead of the muzzle.
    const qv::Vec2 dir{std::cos(c.rotation * M_PI / 180), std::sin(c.rotation * M_PI / 180)};
    const qv::Vec2 muzzle = c.at + qv::Vec2{dir.x * 78, dir.y * 78};
    // The centre is C.x past the muzzle and half the length is H, hence the sum. One unit short of
    // it must hit and one unit beyond must miss.
    const double ahead = env.H + env.C.x;
    EXPECT_TRUE(reaches(l->sensor(), muzzle + qv::Vec2{dir.x * (ahead - 1), dir.y * (ahead - 1)}));
    EXPECT_FALSE(reaches(l->sensor(), muzzle + qv::Vec2{dir.x * (ahead + 1), dir.y * (ahead + 1)}));
    l->sleep();
  }
}

TEST_F(Lasers_, BeamFollowsTheEmitterWhileItSweeps) {
  toGame();
  auto l = laser({0, 100}, 0);
  l->turnOn();
  h().advance(1100);
  // The 500 ms sweep starts after the charge and has ended when the 600 ms are over, so the
  // rotation is exactly 45. Turning must not restart the charge.
  app().engine.transitions().to(l, {.rotation = 45.0}, {.timeMs = 500});
  h().advance(600);
  EXPECT_DOUBLE_EQ(l->sensor()->rotation(), 45);
  EXPECT_TRUE(l->sensor()->laserKill);
}

TEST_F(Lasers_, AsleepItIsHarmlessSilentAndParked) {
  toGame();
  auto l = laser({0, 100}, 0);
  l->turnOn();
  h().advance(1100);
  ASSERT_EQ(l->beam(), Laser::Beam::Firing);
  int active = 0;
  // Comparing the count before and after avoids knowing which channel the beam uses, and other
  // sounds cancel out.
  for (int c = 8; c <= 32; ++c) active += audio().isChannelActive(c);
  l->sleep();
  int after = 0;
  for (int c = 8; c <= 32; ++c) after += audio().isChannelActive(c);
  EXPECT_EQ(after, active - 1) << "the beam's loop stops with it";
  EXPECT_FALSE(l->isActive);
  EXPECT_FALSE(l->sensor()->laserKill);
  EXPECT_DOUBLE_EQ(l->sensor()->y(), Laser::kParkY);
  h().frames(3);
  EXPECT_DOUBLE_EQ(l->sensor()->y(), Laser::kParkY) << "no update moves it back";
  const auto state = h().state();  // held: a range over a member of a temporary would dangle
  for (const auto& e : state["hazards"]) EXPECT_NE(e["kind"], "laser");
}

}  // namespace
}  // namespace quorvel::test
