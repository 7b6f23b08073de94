// The playable face against the blades: closeness, swelling, mouth moods, brows, trembling
// and where the eyes look.
#include <cmath>

#include "engine/display/Sprite.h"
#include "game/gameplay/ContactFlags.h"
#include "game/presentation/Helpers.h"
#include "game/state/GameVars.h"
#include "tests/game/characters/CharacterFixture.h"

namespace quorvel::test {
namespace {

// Puts blades at known distances from a character at (160, 240), runs frames and reads back how
// the face reacts. Closeness is 200 divided by the distance to the nearest blade, capped at 1.5,
// and it drives both the swelling and the trembling, while the mouth goes by distance bands.
// Swelling eases towards its target frame by frame, so the number of frames run decides what can
// be checked. Blade positions come from blades_, except in the test that lets the face search the
// layers.
class FaceTracking : public CharacterFixture {};

TEST_F(FaceTracking, ClosenessAndMouthFollowTheNearestBlade) {
  struct Case {
    double distance;
    double closeness;
    int mouth;
  };
  const Case cases[] = {
      {100, 1.5, CharacterBody::kMouthSad},       // capped
      {133, 1.5, CharacterBody::kMouthSad},       // still capped below 133.3
      {200, 1.0, CharacterBody::kMouthSad},
      {249, 200.0 / 249, CharacterBody::kMouthSad},
      {250, 0.8, CharacterBody::kMouthClosed},    // "closer than 250" no longer
      {400, 0.5, CharacterBody::kMouthClosed},
      {450, 200.0 / 450, CharacterBody::kMouthClosed},
      {451, 200.0 / 451, CharacterBody::kMouthHappy},  // past 450: calm again
      {500, 0.4, CharacterBody::kMouthHappy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // The first blade is exactly c.distance to the right and the second is 300 further off, below.
    // If the farther one counted, the 100 case would give 200 / 400 = 0.5 instead of 1.5.
    blades_ = {{160 + c.distance, 240}, {160, 240 + c.distance + 300}};  // the nearer one counts
    auto body = make("Banana");
    h().frames(1);
    EXPECT_NEAR(body->closeness(), c.closeness, 1e-9);
    EXPECT_NEAR(body->faceScaleTarget(), 1 + c.closeness, 1e-9);
    EXPECT_NEAR(body->faceScale(), 1 + 0.1 * c.closeness, 1e-9);  // eased a tenth a frame
    EXPECT_EQ(body->mouthFrame(), c.mouth);
    // The one-frame check on faceScale holds only for a face starting from scale 1, so each case
    // needs a new body.
    body->destroy();
  }
}

TEST_F(FaceTracking, ABladeAt100SwellsTheFaceAndRaisesTheBrows) {
  blades_ = {{260, 240}};
  auto body = make("Banana");
  // Easing leaves 0.9 to the power 120 of the gap, a few millionths, so the scale has settled at 1
  // + 1.5.
  h().frames(120);
  EXPECT_NEAR(body->faceScale(), 2.5, 1e-3);
  EXPECT_NEAR(body->faceScaleGroup()->xScale(), 2.5, 1e-3);
  EXPECT_NEAR(body->leftBrow()->rotation(), -35, 0.02);
  EXPECT_NEAR(body->rightBrow()->rotation(), 35, 0.02);
  EXPECT_NEAR(body->browGroup()->y(), -6, 0.01);
  // Trembling: the inner group sits exactly `closeness` away from the centre.
  const qv::Vec2 shift = body->innerGroup()->position();
  // Only the length is checked, as the direction of the tremble is free.
  EXPECT_NEAR(distanceBetween(shift), 1.5, 1e-9);
}

TEST_F(FaceTracking, WithoutBladesTheFaceRests) {
  blades_ = {{260, 240}};
  auto body = make("Banana");
  h().frames(60);
  // The face must have swollen first, or finding it at rest later would prove nothing. After 60
  // frames it stands near 2.497.
  ASSERT_GT(body->faceScale(), 2);
  blades_.clear();
  h().frames(120);
  // No blade means an empty distance, not zero, so it has to be tested before it is read.
  EXPECT_FALSE(body->nearestBladeDistance());
  EXPECT_NEAR(body->faceScale(), 1, 1e-3);
  EXPECT_NEAR(body->faceOffsetDistance(), 0, 1e-3);
  EXPECT_NEAR(body->leftEye()->pupilDistance(), 0, 1e-3);
  EXPECT_NEAR(body->rightEye()->pupilDistance(), 0, 1e-3);
  EXPECT_EQ(body->mouthFrame(), CharacterBody::kMouthHappy);  // nothing near: calm
  EXPECT_DOUBLE_EQ(distanceBetween(body->innerGroup()->position()), 0);
}

TEST_F(FaceTracking, EyesLookAtTheBladeRelativeToTheBodysTurn) {
  blades_ = {{160, 40}};  // straight up: 270 degrees on screen
  auto body = make("Orange");
  body->setRotation(30);
  h().frames(90);
  const double expected = 240;  // 270 - 30
  // Compared as the smallest difference, because 240 and -120 are the same direction.
  EXPECT_NEAR(smallestAngleDiff(body->leftEye()->lookAngle(), expected), 0, 0.01);
  EXPECT_NEAR(smallestAngleDiff(body->rightEye()->lookAngle(), expected), 0, 0.01);
  EXPECT_NEAR(body->leftEye()->pupilDistance(), CharacterEye::kLookDistance, 1e-3);
  const qv::Vec2 pupil = body->leftEye()->pupil()->position();
  EXPECT_NEAR(directionAngle(pupil), expected, 0.05);
}

TEST_F(FaceTracking, ACorpseLooksUpAndTremblesFiveTimesAsHard) {
  blades_ = {{160, 440}};  // 200 below: closeness 1
  auto corpse = make("Banana", {.corpse = true});
  corpse->setRotation(50);
  h().frames(90);
  // The angle is in the corpse's own axes: neither its turn of 50 nor the blade below changes it.
  EXPECT_NEAR(smallestAngleDiff(corpse->leftEye()->lookAngle(), -90), 0, 0.01);
  EXPECT_NEAR(distanceBetween(corpse->innerGroup()->position()), 5.0, 1e-9);
  EXPECT_EQ(corpse->physicsBody(), nullptr);
  EXPECT_EQ(corpse->skimmer, nullptr);
}

TEST_F(FaceTracking, TheIntroFloatLooksWorriedAndAVoiceOpensTheMouth) {
  blades_ = {{160, 900}};  // far: calm
  auto body = make("Banana");
  h().frames(1);
  EXPECT_EQ(body->mouthFrame(), CharacterBody::kMouthHappy);
  // The blade is 660 away, well past the calm limit of 450, so only introTransition can make the
  // mouth sad.
  body->introTransition = 42;
  h().frames(1);
  EXPECT_EQ(body->mouthFrame(), CharacterBody::kMouthSad);
  body->introTransition = 0;
  h().frames(1);
  EXPECT_EQ(body->mouthFrame(), CharacterBody::kMouthHappy);

  body->jump();
  EXPECT_EQ(body->mouthFrame(), CharacterBody::kMouthShocked);
  h().advance(180);  // the clip still holds the mouth
  EXPECT_EQ(body->mouthFrame(), CharacterBody::kMouthShocked);
  // This makes 220 ms since the jump, so the hold must end between 180 and 220 ms.
  h().advance(40);
  EXPECT_EQ(body->mouthFrame(), CharacterBody::kMouthHappy);
}

TEST_F(FaceTracking, TheFaceFindsVisibleAwakeBladesInTheLayersByItself) {
  struct FakeBlade : qv::Group, ContactFlags {};
  auto near = std::make_shared<FakeBlade>();
  near->isBlade = true;
  near->setPosition(160, 340);  // 100 below
  auto hidden = std::make_shared<FakeBlade>();
  hidden->isBlade = true;
  hidden->setVisible(false);
  hidden->setPosition(160, 250);
  auto notABlade = std::make_shared<FakeBlade>();
  // The unflagged group is 5 away and the hidden blade 10, both nearer than the real blade.
  // Counting either would show as a distance below 100.
  notABlade->setPosition(165, 240);
  layers_.background->insert(near);
  layers_.gameplay->insert(hidden);
  layers_.foreground->insert(notABlade);

  auto body = make("Banana", {}, 160, 240, /*walk=*/true);
  h().frames(1);
  ASSERT_TRUE(body->nearestBladeDistance());
  EXPECT_NEAR(*body->nearestBladeDistance(), 100, 1e-9);
  near->removeSelf();
  h().frames(1);
  EXPECT_FALSE(body->nearestBladeDistance());
}

TEST_F(FaceTracking, TheFaceHoldsStillDuringAHitStop) {
  blades_ = {{260, 240}};
  auto body = make("Banana");
  h().frames(3);
  // Three frames leave the scale in mid-ease, about 1 + 1.5 * 0.271 = 1.41 on the way to 2.5, so
  // ten unpaused frames would clearly move it.
  const double s = body->faceScale();
  app().gameVars.physicsPause = true;
  h().frames(10);
  EXPECT_DOUBLE_EQ(body->faceScale(), s);
  app().gameVars.physicsPause = false;
  h().frames(1);
  EXPECT_GT(body->faceScale(), s);
}

}  // namespace
}  // namespace quorvel::test
