// What touching things does to the character: the flags of the other side decide.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/Audio.h"
#include "game/presentation/Sounds.h"
#include "game/state/GameVars.h"
#include "tests/game/gameplay/PlayFixture.h"

namespace quorvel::test {
namespace {

// Checks how the flags on a touched thing decide what happens to the character, the score and the
// thing itself. SetUp brings a run into play; a test then makes a thing, sets its flags and hands
// the contact to the handlers through touch for the body or skim for the skimmer, so the thing's
// position does not matter. Some effects follow a little later, so tests move the clock before
// checking them. Two tests leave the contact to the physics engine instead: the real star pickup
// and the bounce off the wall.
class CharacterContacts : public PlayFixture {
 public:
  void SetUp() override {
    PlayFixture::SetUp();
    // An ASSERT that fails inside a helper ends just that helper. The wrapper ends SetUp as well,
    // so the lines below do not run on a half-started game.
    ASSERT_NO_FATAL_FAILURE(toPlay());
    h().advance(200);
  }
  // A lethal contact removes the character, so a null pointer means dead. body() dereferences that
  // pointer, which is why checks that use it first assert that the character is alive.
  bool dead() { return game().character() == nullptr; }
};

TEST_F(CharacterContacts, EachKindOfThingHasItsEffect) {
  struct Case {
    const char* what;
    std::function<void(Thing&)> flag;
    std::function<void(CharacterContacts&, Thing&)> check;  // 300 ms after the contact
  };
  const Case cases[] = {
      {"a charging laser is survived",
       [](Thing& t) { t.laserSurvive = true; },
       [](CharacterContacts& f, Thing& t) {
         // Two contacts were delivered, yet the count is 1, because the first one cleared the
         // flag.
         EXPECT_EQ(f.app().gameVars.lasersSurvived, 1);
         EXPECT_FALSE(t.laserSurvive) << "counted once";
         EXPECT_FALSE(f.dead());
         EXPECT_FALSE(f.body().burned);
       }},
      {"a firing laser burns",
       [](Thing& t) { t.laserKill = t.actualLaser = true; },
       [](CharacterContacts& f, Thing& t) {
         EXPECT_FALSE(t.laserKill);
         EXPECT_FALSE(t.actualLaser);
         ASSERT_FALSE(f.dead()) << "it burns and falls; only the bottom kills it";
         EXPECT_TRUE(f.body().burned);
         EXPECT_TRUE(f.body().noBounce);
         EXPECT_TRUE(f.game().death()->snapshotTaken());
         EXPECT_FALSE(f.game().death()->musicStoppable()) << "the music stops";
       }},
      {"a sequence blade shreds",
       [](Thing& t) { t.isBlade = true; },
       [](CharacterContacts& f, Thing&) {
         ASSERT_FALSE(f.dead());
         EXPECT_TRUE(f.body().noBounce);
         // The begin and the end of the contact arrive at the same moment, so the second falls
         // within the 30 ms guard and one point is taken off, not two.
         EXPECT_EQ(f.app().gameVars.skimBlades, -1) << "the knock is not a near miss";
         EXPECT_TRUE(f.game().death()->snapshotTaken());
       }},
      {"a lethal blade kills",
       [](Thing& t) { t.isBlade = t.kills = true; },
       [](CharacterContacts& f, Thing&) {
         EXPECT_TRUE(f.dead());
         // The end of the run comes 1000 ms after the death, so 300 ms after the contact the state
         // is still Dying.
         EXPECT_EQ(f.game().state(), RunState::Dying);
       }},
      {"a main blade kills",
       [](Thing& t) { t.isBlade = t.kills = t.isMain = true; },
       [](CharacterContacts& f, Thing&) { EXPECT_TRUE(f.dead()); }},
      {"a buffing wheel's body never hurts",
       [](Thing& t) { t.isBlade = t.isRag = true; },
       [](CharacterContacts& f, Thing&) {
         // isRag overrides isBlade: the same contact without it would set noBounce.
         ASSERT_FALSE(f.dead());
         EXPECT_FALSE(f.body().noBounce);
       }},
      {"anything else lethal kills",
       [](Thing& t) { t.kills = true; },
       [](CharacterContacts& f, Thing&) { EXPECT_TRUE(f.dead()); }},
      {"an anvil rings once",
       [](Thing& t) { t.virginAnvil = true; },
       [](CharacterContacts& f, Thing& t) {
         EXPECT_FALSE(t.virginAnvil);
         EXPECT_FALSE(f.dead());
       }},
      {"a wall is only a wall",
       [](Thing& t) { t.isWall = true; },
       [](CharacterContacts& f, Thing&) {
         ASSERT_FALSE(f.dead());
         EXPECT_FALSE(f.body().noBounce);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row launches a new game, since an earlier row may have killed the character or changed
    // the counters. The thing is made after that because it is inserted into the layers of the
    // current scene.
    ASSERT_NO_FATAL_FAILURE(toPlay());
    h().advance(200);
    auto thing = thingAt(0, 0);
    c.flag(*thing);
    touch(*thing);
    touch(*thing, qv::ContactPhase::Ended);  // the end of a contact runs the same rules
    h().advance(300);
    c.check(*this, *thing);
  }
}

TEST_F(CharacterContacts, APickupCountsOnceAtTheMultiplier) {
  auto star = thingAt(0, 0);
  int got = 0;
  star->score = 3;
  star->got = [&] { ++got; };
  const long before = app().gameVars.score;
  touch(*star);
  touch(*star, qv::ContactPhase::Ended);
  EXPECT_EQ(got, 1);
  // Clearing the score is what keeps the second contact from paying again.
  EXPECT_EQ(star->score, 0);
  EXPECT_EQ(app().gameVars.score, before + 3);
}

TEST_F(CharacterContacts, APowerUpBubbleIsCollectedAMomentLater) {
  auto bubble = thingAt(0, 0);
  int got = 0;
  bubble->isPowerUp = true;
  bubble->got = [&] { ++got; };
  touch(*bubble);
  // The flag is cleared at the contact itself, while the callback waits for the next frame. A
  // second contact in between therefore cannot collect the bubble twice.
  EXPECT_FALSE(bubble->isPowerUp);
  EXPECT_EQ(got, 0) << "after the contacts of this step";
  h().frames(1);
  EXPECT_EQ(got, 1);
  touch(*bubble);
  h().frames(2);
  EXPECT_EQ(got, 1);
  // A bubble gone by then gives nothing.
  auto late = thingAt(0, 0);
  late->isPowerUp = true;
  late->got = [&] { ++got; };
  touch(*late);
  // The bubble is removed between the contact and its delayed callback, so got has to stay at 1.
  late->removeSelf();
  h().frames(2);
  EXPECT_EQ(got, 1);
}

TEST_F(CharacterContacts, StarManPassesThroughHazardsButStillCollects) {
  body().starMan = true;
  auto blade = thingAt(0, 0);
  blade->isBlade = blade->kills = true;
  auto laser = thingAt(0, 0);
  laser->laserKill = laser->actualLaser = true;
  touch(*blade);
  touch(*laser);
  h().advance(300);
  ASSERT_FALSE(dead());
  EXPECT_FALSE(body().burned);
  EXPECT_TRUE(laser->laserKill) << "ignored, not used up";
  auto star = thingAt(0, 0);
  star->score = 1;
  touch(*star);
  EXPECT_EQ(star->score, 0);
  auto bubble = thingAt(0, 0);
  bubble->isPowerUp = true;
  touch(*bubble);
  EXPECT_FALSE(bubble->isPowerUp);
}

// gameActive shuts out harm and pickups alike: the lethal blade does not kill, and the star keeps
// its 2 points.
TEST_F(CharacterContacts, NothingCountsWhileNoLifeIsInPlay) {
  app().gameVars.gameActive = false;
  auto blade = thingAt(0, 0);
  blade->isBlade = blade->kills = true;
  auto star = thingAt(0, 0);
  star->score = 2;
  touch(*blade);
  touch(*star);
  ASSERT_FALSE(dead());
  EXPECT_EQ(star->score, 2);
}

TEST_F(CharacterContacts, ShreddingIsGuardedFor30Ms) {
  // The clock moves in whole frames: one frame (16.7 ms) after a shredding is inside the guard,
  // two (33.3 ms) are past it.
  auto a = thingAt(0, 0);
  a->isBlade = true;
  touch(*a);
  // Each shredding that counts takes one off skimBlades, so the number serves here as a counter of
  // shreddings. The blade keeps its flag, which leaves the guard as the sole reason the next touch
  // is ignored.
  EXPECT_EQ(app().gameVars.skimBlades, -1);
  h().frames(1);
  touch(*a);
  EXPECT_EQ(app().gameVars.skimBlades, -1);
  h().frames(1);
  touch(*a);
  EXPECT_EQ(app().gameVars.skimBlades, -2);
}

TEST_F(CharacterContacts, AShreddedCharacterCanNoLongerBeLaunched) {
  auto blade = thingAt(0, 0);
  blade->isBlade = true;
  touch(*blade);
  h().advance(300);
  // The count is read after the shredding has taken effect, so a change can come only from the tap
  // below, the same tap that launches the character in toPlay.
  const int launches = control().launchCount();
  h().tap(app().env.C.x, 400);
  h().frames(2);
  EXPECT_EQ(control().launchCount(), launches);
}

TEST_F(CharacterContacts, BladesDoNotCountDuringTheIntro) {
  // SetUp has already launched the character, so the game is started anew to get back to the hover
  // before the first launch.
  ASSERT_NO_FATAL_FAILURE(toHover());
  // Set by hand so that the intro alone can be what holds the blade off. With gameActive false the
  // contact would be ignored anyway and the test would prove nothing.
  app().gameVars.gameActive = true;
  auto blade = thingAt(0, 0);
  blade->isBlade = blade->kills = true;
  touch(*blade);
  skim(*blade);
  h().advance(100);
  EXPECT_FALSE(dead());
  EXPECT_EQ(game().state(), RunState::Hover);
}

TEST_F(CharacterContacts, ARealContactReachesTheHandler) {
  // With gravity and speed at zero the character stays on the star's spot, and the overlap with
  // its sensor body makes the physics report the contact.
  holdStill(app().env.C.x, 200);
  auto star = thingAt(app().env.C.x, 200);
  int got = 0;
  star->score = 1;
  star->got = [&] { ++got; };
  h().frames(3);
  EXPECT_EQ(got, 1);
}

TEST_F(CharacterContacts, SkimmingABladeSplashesWithinItsGuard) {
  auto& splats = *game().layers().splodges3;
  auto blade = thingAt(0, 0);
  blade->isBlade = true;
  const std::size_t before = splats.numChildren();
  skim(*blade);
  EXPECT_EQ(splats.numChildren(), before + 1);
  h().frames(1);
  skim(*blade, qv::ContactPhase::Ended);
  EXPECT_EQ(splats.numChildren(), before + 1) << "16.7 ms later: inside the 30 ms guard";
  h().frames(1);
  skim(*blade, qv::ContactPhase::Ended);
  EXPECT_EQ(splats.numChildren(), before + 2) << "33.3 ms later: past it";
  EXPECT_FALSE(dead()) << "a near miss never hurts";
  // Rockets are never near misses; buffing wheels only buff.
  auto rocket = thingAt(0, 0);
  rocket->isBlade = rocket->isRocket = true;
  auto rag = thingAt(0, 0);
  rag->isBlade = rag->isRag = true;
  // Two frames pass before each skim so that the 30 ms guard has run out. A missing splash is then
  // due to the flags and not to the guard.
  h().frames(2);
  skim(*rocket);
  h().frames(2);
  skim(*rag);
  EXPECT_EQ(splats.numChildren(), before + 2);
}

TEST_F(CharacterContacts, ASkimThrowsTheHatOff) {
  body().xmas();
  ASSERT_TRUE(body().hat);
  auto blade = thingAt(0, 0);
  blade->isBlade = true;
  skim(*blade);
  // The hat goes by a short delay rather than in the contact itself; one frame of 16.7 ms is
  // enough to cover it.
  EXPECT_TRUE(body().hat) << "10 ms later";
  h().frames(1);
  EXPECT_FALSE(body().hat);
}

TEST_F(CharacterContacts, StarManBouncesSoftly) {
  // The pre-contact hook lowers every bounce while star man; without it walls bounce at 0.4.
  body().starMan = true;
  holdStill(app().env.W - 30, 200);
  // The speed is set after holdStill, which would reset it to zero. At 1200 a second the character
  // covers about 20 units a frame, so it soon reaches the wall from 30 units off the edge.
  physicsBody().setLinearVelocity(1200, 0);
  double fastestBack = 0;
  for (int i = 0; i < 30; ++i) {
    h().frames(1);
    // Moving left is negative, so the minimum keeps the fastest return speed seen over the 30
    // frames.
    fastestBack = std::min(fastestBack, velocity().x);
  }
  EXPECT_LT(fastestBack, 0) << "it came back off the wall";
  // A bounce of 0.1 returns about 120 and one of 0.4 about 480; the limit of 300 lies between them
  // and leaves room for simulation error.
  EXPECT_GT(fastestBack, -1200 * 0.25) << "with a bounce of 0.1, not 0.4";
}

}  // namespace
}  // namespace quorvel::test
