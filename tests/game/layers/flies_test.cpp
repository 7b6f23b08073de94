// The flies: waking one by one, their targets, steering, and squashing by running blades on
// screen only.
#include <gtest/gtest.h>

#include "engine/display/RectShape.h"
#include "engine/display/Sprite.h"
#include "engine/physics/Body.h"
#include "engine/physics/Physics.h"
#include "game/app/App.h"
#include "game/hazards/Blade.h"
#include "game/hazards/Blades.h"
#include "game/hazards/Flies.h"
#include "game/presentation/Helpers.h"
#include "game/state/GameVars.h"
#include "tests/game/layers/LayersFixture.h"

namespace quorvel::test {
namespace {

// Fixture for a swarm that the test owns. The scene's own swarm lives beside it on the same layer,
// so tests look at this swarm's pool and not at the layer's children.
class Flies : public LayersFixture {
 protected:
  // A swarm of the test's own on the scene's layers, so its clock starts now.
  FlyModule& swarm() {
    // Created on first use and not in a SetUp, because the layers exist only once toGame() has
    // run.
    if (!swarm_) {
      swarm_ = std::make_unique<FlyModule>(app(), layers());
      swarm_->create();
    }
    return *swarm_;
  }
  // The swarm was built on the app and the scene's layers, so it has to go before the base fixture
  // takes those down.
  void TearDown() override {
    swarm_.reset();
    LayersFixture::TearDown();
  }
  std::unique_ptr<FlyModule> swarm_;
};

TEST_F(Flies, OneWakesEveryTwoSecondsUntilAllTenAreUp) {
  toGame();
  FlyModule& s = swarm();
  ASSERT_EQ(s.pool.size(), 10u);
  EXPECT_EQ(s.awakeCount(), 0);
  h().frames(119);
  EXPECT_EQ(s.awakeCount(), 0) << "1983 ms";
  h().frames(1);
  EXPECT_EQ(s.awakeCount(), 1) << "2000 ms";
  EXPECT_TRUE(s.pool[0]->isActive) << "in pool order";
  EXPECT_TRUE(s.pool[0]->isVisible());
  // Together with the first 120 frames this makes 1199, or 19983 ms. The ninth fly woke at 18000
  // ms and the tenth is due at 20000 ms, one frame later.
  h().frames(17 * 60 + 59);  // 19983 ms
  EXPECT_EQ(s.awakeCount(), 9);
  h().frames(1);
  EXPECT_EQ(s.awakeCount(), 10);
  s.makeFlies(5);
  EXPECT_EQ(s.awakeCount(), 10) << "a death wakes nobody new when all are up";
  h().advance(4000);
  EXPECT_EQ(s.awakeCount(), 10);
}

TEST_F(Flies, EveryCreationOfTheSceneBringsItsOwnSwarm) {
  toGame();
  FlyModule* flies = game().flies();
  ASSERT_NE(flies, nullptr);
  EXPECT_EQ(flies->pool.size(), 10u);
  EXPECT_EQ(layers().flies->numChildren(), 10u);
  // The scene is less than two seconds old here, so its first fly still sleeps, and the next 2000
  // ms hold exactly one waking.
  EXPECT_EQ(flies->awakeCount(), 0);
  h().advance(2000);
  EXPECT_EQ(flies->awakeCount(), 1);
  // The shared pointer keeps the fly object alive across the reload, so it can still be asked
  // whether it was removed.
  auto first = flies->pool[0];
  h().engine().scenes().gotoScene("reload");
  h().advance(3000);
  ASSERT_EQ(scene(), "gameplay");
  EXPECT_TRUE(first->isRemoved()) << "gone with its creation";
  ASSERT_NE(game().flies(), nullptr);
  EXPECT_EQ(game().flies()->pool.size(), 10u);
}

// Sleeping flies are woken from the front of the pool. Asking for 20 with three awake wakes the
// remaining seven and stops there.
TEST_F(Flies, MakeFliesWakesUpToNAtOnce) {
  toGame();
  FlyModule& s = swarm();
  s.makeFlies(3);
  EXPECT_EQ(s.awakeCount(), 3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.pool[static_cast<std::size_t>(i)]->isActive, i < 3) << i;
  s.makeFlies(20);
  EXPECT_EQ(s.awakeCount(), 10);
}

TEST_F(Flies, BornAsleepFarAwayWithABuzzAndASensor) {
  toGame();
  FlyModule& s = swarm();
  for (const auto& fly : s.pool) {
    EXPECT_FALSE(fly->isActive);
    EXPECT_FALSE(fly->isVisible());
    EXPECT_EQ(fly->parent(), layers().flies.get());
    EXPECT_TRUE(fly->size() >= 0.4 - 1e-9 && fly->size() <= 0.7 + 1e-9) << fly->size();
    // Sizes come in steps of 0.1, so ten times the size must be a whole number: 0.5 gives 5.
    EXPECT_NEAR(fly->size() * 10, std::round(fly->size() * 10), 1e-9);
    EXPECT_DOUBLE_EQ(fly->xScale(), fly->size());
    // A new fly lies 2 x H from the top-left corner. The first frame moves it to the common
    // parking place at (-H, -H), checked below.
    EXPECT_NEAR(distanceBetween(fly->position()), 2 * env().H, 1e-6) << "far off screen";
    qv::Body* body = h().engine().physics().bodyOf(*fly);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->type(), qv::BodyType::Dynamic);
    // As a sensor it reports contacts without pushing anything, and with no gravity it moves only
    // as it is steered.
    EXPECT_TRUE(body->isSensor());
    EXPECT_EQ(body->gravityScale(), 0);
    auto wings = std::dynamic_pointer_cast<qv::Sprite>(fly->child(0));
    ASSERT_TRUE(wings);
    EXPECT_TRUE(wings->isPlaying());
    EXPECT_EQ(wings->numFrames(), 2);
    EXPECT_FALSE(fly->flashing());
  }
  h().frames(1);
  for (const auto& fly : s.pool) EXPECT_EQ(fly->position(), (qv::Vec2{-env().H, -env().H})) << "parked";
}

// The rule depends on how often the fly has chosen: the centre first, then a random point in the
// disc, then the band between H - 200 and H - 50. Waking makes the first choice, so the count is
// already 1.
TEST_F(Flies, TargetsStartAtTheCentreThenAnywhereThenTheBandAboveTheBlades) {
  toGame();
  FlyModule& s = swarm();
  s.makeFlies(10);
  for (const auto& fly : s.pool) {
    EXPECT_EQ(fly->target(), env().C) << "the very first target";
    EXPECT_EQ(fly->retargetCount(), 1);
  }
  bool offScreen = false;
  for (const auto& fly : s.pool) {
    fly->retarget();  // no character: somewhere in the disc of radius H about the top-left
    const double d = distanceBetween(fly->target());
    EXPECT_GE(d, 1 - 1e-9);
    EXPECT_LE(d, env().H + 1e-9);
    const qv::Vec2 t = fly->target();
    // The points are random, so the flag gathers over all ten flies and a single target outside
    // the screen is enough.
    offScreen |= t.x < 0 || t.y < 0 || t.x > env().W || t.y > env().H;
  }
  EXPECT_TRUE(offScreen) << "mostly off screen";
  for (int i = 0; i < 20; ++i)
    for (const auto& fly : s.pool) {
      fly->retarget();
      EXPECT_GE(fly->target().y, env().H - 200) << fly->retargetCount();
      EXPECT_LE(fly->target().y, env().H - 50) << fly->retargetCount();
    }
}

TEST_F(Flies, RetargetsEveryTwoSecondsOnlyWhileAwake) {
  toGame();
  // A fly of its own, outside any swarm, so nothing wakes it but the test.
  auto fly = Fly::create(app(), layers(), [](qv::DisplayObject*) { return false; });
  fly->init();
  h().frames(119);
  EXPECT_EQ(fly->retargetCount(), 1);
  h().frames(1);
  EXPECT_EQ(fly->retargetCount(), 2) << "2000 ms";
  // One second into the interval. Sleep must freeze the remaining second: after waking, 59 frames
  // are too few and the 60th brings the next target.
  h().frames(60);
  fly->sleep();
  h().advance(6000);
  EXPECT_EQ(fly->retargetCount(), 2) << "paused while asleep";
  // Waking for the second time picks no new target: the count is still 2 after it.
  fly->init();
  h().frames(59);
  EXPECT_EQ(fly->retargetCount(), 2);
  h().frames(1);
  EXPECT_EQ(fly->retargetCount(), 3) << "the rest of the interval, then on";
  // No swarm owns this fly, so the test has to remove it.
  fly->destroy();
}

TEST_F(Flies, SometimesTheTargetIsTheCharacter) {
  toGame();
  auto stand = qv::newRect(10, 10);
  stand->setPosition(123, 77);
  layers().gameplay->insert(stand);
  app().objectInPlay = stand;
  FlyModule& s = swarm();
  // Waking uses up the first target, the screen centre, so the loop below begins with the second
  // choice.
  s.makeFlies(1);
  Fly& fly = *s.pool[0];
  int chased = 0;
  for (int i = 0; i < 200; ++i) {
    fly.retarget();
    if (fly.target().x == 123) ++chased;  // the character's x, the band's y
  }
  // The choice is random, so the limits are loose: the character must be picked sometimes, but in
  // fewer than 60 of the 200 tries.
  EXPECT_GT(chased, 5);
  EXPECT_LT(chased, 60);
  // The stand stays in play while only the flag changes, so the flag alone must end the chase.
  app().objectInPlayDead = true;
  chased = 0;
  for (int i = 0; i < 200; ++i) {
    fly.retarget();
    if (fly.target().x == 123) ++chased;
  }
  EXPECT_EQ(chased, 0) << "a dead character is no target";
  app().objectInPlay.reset();
}

TEST_F(Flies, AnAwakeFlyHeadsForItsTargetAndFlashesItsWings) {
  toGame();
  FlyModule& s = swarm();
  s.makeFlies(1);
  Fly& fly = *s.pool[0];
  h().frames(1);
  const double start = distanceBetween(fly.position(), fly.target());
  bool flashed = fly.flashing();
  for (int i = 0; i < 90; ++i) {  // 1.5 s, before the first retarget
    h().frames(1);
    flashed |= fly.flashing();
    if (qv::Body* b = h().engine().physics().bodyOf(fly)) {
      // With one argument distanceBetween measures from the origin, which makes it the length of
      // the velocity.
      EXPECT_LE(distanceBetween(b->linearVelocity()), 1.5 * Fly::kMaxSpeed + 1e-6);
    }
  }
  EXPECT_TRUE(flashed);
  EXPECT_LT(distanceBetween(fly.position(), fly.target()), start * 0.75) << "closing in";
  // During a hit-stop the steering holds still.
  app().gameVars.physicsPause = true;
  qv::Body* b = h().engine().physics().bodyOf(fly);
  ASSERT_NE(b, nullptr);
  const qv::Vec2 v = b->linearVelocity();
  // Called directly because the pause must hold inside steer itself: the velocity has to come out
  // unchanged.
  fly.steer(h().now());
  EXPECT_EQ(b->linearVelocity(), v);
  app().gameVars.physicsPause = false;
}

// Adds the menu's left main blade and a way to bring a fly into contact with it. A squash needs
// both a blade that has been switched on and a touch on the screen.
class FlySquash : public Flies {
 protected:
  Blade& leftMain() {
    Blades* pair = game().mainBlades();
    EXPECT_NE(pair, nullptr);
    return *pair->left();
  }
  // Flies one fly into the blade at `at` (a point touching it) and lets the contact arrive.
  void flyInto(Fly& fly, qv::Vec2 at) {
    fly.setPosition(at.x - 400, at.y);  // away first, so the touch is a new contact
    h().frames(2);
    fly.setPosition(at.x, at.y);
    h().frames(2);
  }
};

TEST_F(FlySquash, OnlyARunningBladeOnScreenSquashes) {
  toGame();
  FlyModule& s = swarm();
  s.makeFlies(1);
  Fly& fly = *s.pool[0];
  Blade& blade = leftMain();
  ASSERT_TRUE(blade.isBlade);
  // Touching the blade's disc from just above the bottom edge (on screen) or below it (off).
  const qv::Vec2 onScreen{blade.x(), env().H - 30}, offScreen{blade.x(), env().H + 10};
  // Guards the test itself: if the point did not touch the blade, the fly would survive for the
  // wrong reason.
  ASSERT_LT(distanceBetween(onScreen, blade.position()), blade.bodyRadius() + Fly::kRadius);

  ASSERT_FALSE(blade.isOn) << "the menu's creeping blade has never been switched on";
  flyInto(fly, onScreen);
  EXPECT_TRUE(fly.isActive);
  EXPECT_EQ(layers().splodges3->numChildren(), 0u);

  blade.turnOn();
  flyInto(fly, offScreen);
  EXPECT_TRUE(fly.isActive) << "off screen it survives a running blade";

  // Same point as the first try, so the only difference is that the blade has been turned on.
  flyInto(fly, onScreen);
  EXPECT_FALSE(fly.isActive) << "squashed";
  EXPECT_FALSE(fly.isVisible());
  ASSERT_EQ(layers().splodges3->numChildren(), 1u);
  auto splat = layers().splodges3->child(0);
  EXPECT_EQ(splat->tint(), (qv::Color{0.f, 0.f, 0.f, 1.f}));
  // The splat may be scattered, but by no more than 20 from where the fly was hit.
  EXPECT_LE(distanceBetween(splat->position(), onScreen), 20 + 1e-9);
  h().frames(1);
  EXPECT_EQ(fly.position(), (qv::Vec2{-env().H, -env().H}));

  // The whole test runs 13 frames, about 217 ms, so the two-second clock has woken nobody and the
  // first sleeper is the squashed fly.
  s.makeFlies(1);
  EXPECT_TRUE(s.pool[0]->isActive) << "woken again like any other";
}

// turnOff does not make the blade harmless to flies again: having been switched on once is what
// counts.
TEST_F(FlySquash, SwitchedOffAfterRunningStillCountsAsRunning) {
  toGame();
  FlyModule& s = swarm();
  s.makeFlies(1);
  Blade& blade = leftMain();
  blade.turnOn();
  blade.turnOff();
  flyInto(*s.pool[0], {blade.x(), env().H - 30});
  EXPECT_FALSE(s.pool[0]->isActive);
}

TEST_F(Flies, DestroyTakesEveryFlyAndStopsTheWaking) {
  toGame();
  FlyModule& s = swarm();
  s.makeFlies(4);
  // A copy of the pool, because destroy empties the original and the flies must outlive it to be
  // examined.
  std::vector<std::shared_ptr<Fly>> flies = s.pool;
  const std::size_t bodies = h().engine().physics().bodyCount();
  s.destroy();
  EXPECT_TRUE(s.pool.empty());
  for (const auto& f : flies) {
    EXPECT_TRUE(f->isRemoved());
    EXPECT_EQ(h().engine().physics().bodyOf(*f), nullptr);
  }
  h().frames(1);
  // Other bodies exist in the scene, so only the drop of ten is checked, after a frame has passed.
  EXPECT_EQ(h().engine().physics().bodyCount(), bodies - 10);
  // Long enough for two wakings, at 2000 and 4000 ms, had the timer survived.
  h().advance(5000);
  EXPECT_EQ(s.awakeCount(), 0);
  s.destroy();  // twice is harmless
}

}  // namespace
}  // namespace quorvel::test
