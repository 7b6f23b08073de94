// The hazards against a real character in play: what the character's contact handlers make of
// their flags. The character is held still in the air, and the hazards are brought to it.
#include "game/characters/CharacterBody.h"
#include "game/hazards/Rocket.h"
#include "game/presentation/Sounds.h"
#include "game/state/PlayerData.h"
#include "tests/game/hazards/HazardFixture.h"

namespace quorvel::test {
namespace {

class Contacts : public HazardFixture {
 protected:
  // A character placed and in play, as after its first launch but without starting the
  // sequences, held still at `at`. The orange: a round outline that covers its centre.
  CharacterBody& play(qv::Vec2 at) {
    toGame();
    app().playerData.settings().set("selectedCharacter", 2);
    h().engine().scenes().gotoScene("reload");
    h().advance(100);
    game().startRun();
    h().advance(1200);
    CharacterBody* c = game().character();
    EXPECT_TRUE(c);
    c->setSensor(false);
    c->isActive = true;
    c->active = true;
    app().engine.transitions().cancel(c->introTransition);
    c->introTransition = 0;
    vars().gameActive = true;
    hold(*c, at);
    return *c;
  }
  void hold(CharacterBody& c, qv::Vec2 at) {
    c.setPosition(at.x, at.y);
    if (qv::Body* b = c.physicsBody()) {
      b->setGravityScale(0);
      b->setLinearVelocity(0, 0);
      b->setAngularVelocity(0);
    }
  }
  // Brings the object to the point, lets a few frames pass, and takes it away again, with time
  // for the handlers' 30 ms guards to pass.
  void touch(const std::shared_ptr<qv::DisplayObject>& o, qv::Vec2 at, qv::Vec2 away) {
    o->setPosition(at.x, at.y);
    h().frames(3);
    o->setPosition(away.x, away.y);
    h().frames(3);
  }
};

TEST_F(Contacts, ChargingLaserIsSurvivedOncePerChargeAndTheFiringBeamBurnsOnce) {
  CharacterBody& c = play({160, 300});
  auto l = laser({0, 100}, 0);  // its beam runs across the screen at y 100, clear of the character
  l->turnOn();
  h().frames(2);
  EXPECT_EQ(vars().lasersSurvived, 0);
  touch(l, {0, 300}, {0, 100});
  EXPECT_EQ(vars().lasersSurvived, 1) << "crossing the charging line";
  touch(l, {0, 300}, {0, 100});
  EXPECT_EQ(vars().lasersSurvived, 1) << "crossing it again in the same charge";
  EXPECT_FALSE(c.burned);
  l->turnOff();
  l->turnOn();
  h().frames(2);
  touch(l, {0, 300}, {0, 100});
  EXPECT_EQ(vars().lasersSurvived, 2) << "a new charge";

  h().advance(1000);
  ASSERT_EQ(l->beam(), Laser::Beam::Firing);
  hold(c, {160, 300});
  touch(l, {0, 300}, {0, 100});
  h().advance(150);  // the burn shows after the world has held still for 100 ms
  EXPECT_TRUE(c.burned);
  EXPECT_FALSE(l->sensor()->laserKill) << "the burn spends the beam";
  EXPECT_FALSE(l->sensor()->actualLaser);
  EXPECT_EQ(vars().lasersSurvived, 2);
}

TEST_F(Contacts, NearMissOfAMainBladeCountsNothingButStainsBoth) {
  play({160, 300});
  CharacterBody& c = *game().character();
  Blades& main = *game().mainBlades();
  const qv::Vec2 hub = main.left()->position();
  double d = 300;
  while (!main.left()->layer(3)->isVisible() && d > 0) {
    d -= 4;
    hold(c, {hub.x + 40, hub.y - d});
    h().frames(1);
  }
  ASSERT_TRUE(main.left()->layer(3)->isVisible());
  EXPECT_TRUE(main.right()->layer(3)->isVisible());
  EXPECT_EQ(vars().skimBlades, 0);
}

TEST_F(Contacts, WaitingBombIsHarmlessLaunchedBombBlowsUpAndBurns) {
  CharacterBody& c = play({160, 300});
  auto bomb = Bomb::create(app(), game().layers(), {160, 100, 0, 0});
  touch(bomb, {160, 300}, {160, 100});
  EXPECT_FALSE(c.burned);
  EXPECT_FALSE(bomb->isRemoved());
  bomb->turnOn();
  qv::Body* body = physics().bodyOf(*bomb);
  body->setGravityScale(0);
  hold(c, {160, 300});
  bomb->setPosition(160, 300);
  h().advance(150);
  EXPECT_TRUE(bomb->isRemoved());
  EXPECT_TRUE(c.burned);
  EXPECT_LE(c.y(), -300) << "thrown up by the blast";
  EXPECT_EQ(vars().dodgeBombs, 1);
}

TEST_F(Contacts, RocketBurstsOnTheCharacter) {
  CharacterBody& c = play({160, 300});
  BladeOptions launcher;
  launcher.arm = 3;
  launcher.armAngle = 180;
  auto l = blade(launcher, {0, 300});
  l->fire(0);
  std::shared_ptr<Blade> shot;
  for (const auto& b : pool().blades())
    if (b->isActive && b->isRocketAmmo) shot = b;
  ASSERT_TRUE(shot);
  for (int f = 0; f < 60 && shot->isActive; ++f) {
    hold(c, {160, 300});
    h().frames(1);
  }
  EXPECT_FALSE(shot->isActive) << "burst, then asleep";
  ASSERT_TRUE(shot->rocket());
  EXPECT_TRUE(shot->rocket()->exploded());
  h().advance(150);
  EXPECT_TRUE(c.burned);
  EXPECT_EQ(vars().skimBlades, 0) << "a rocket is never a near miss";
}

TEST_F(Contacts, AnvilShovesTheCharacterAndRingsOnlyOnTheFirstTouch) {
  CharacterBody& c = play({160, 300});
  auto anvil = Anvil::create(app(), game().layers(), 160);
  auto ringing = [&] {
    int n = 0;
    for (int ch = 1; ch <= qv::Audio::kChannels; ++ch) {
      auto s = audio().soundOn(ch);
      n += s && (s == app().sounds.handle("anvilHit01") || s == app().sounds.handle("anvilHit02"));
    }
    return n;
  };
  touch(anvil, {160, 240}, {160, -200});
  EXPECT_FALSE(anvil->virginAnvil);
  EXPECT_EQ(ringing(), 1);
  EXPECT_FALSE(c.burned);
  EXPECT_FALSE(c.noBounce) << "an anvil never hurts";
  hold(c, {160, 300});
  touch(anvil, {160, 240}, {160, -200});
  EXPECT_LE(ringing(), 1) << "later touches are silent";
}

}  // namespace
}  // namespace quorvel::test
