// The menu buttons' face and the death score sign.
#include <cstdlib>

#include "engine/display/Text.h"
#include "game/characters/DeathScoreSign.h"
#include "game/characters/Face.h"
#include "game/state/GameVars.h"
#include "tests/game/characters/CharacterFixture.h"

namespace quorvel::test {
namespace {

// Builds the menu face and the death score sign, checks where their parts sit, then advances time
// to see them move. The face lives on idle timers until a press ends its idling for good, and
// destroying it gives timers back. Creating a sign starts a delayed pop that also scales the group
// held in gameVars.scoreUI, so the tests that watch the score set that group first.
class MenuFace : public CharacterFixture {};

TEST_F(MenuFace, IsLaidOutAsTwoEyesAndAMouth) {
  auto f = Face::create(app());
  layers_.gui->insert(f);
  EXPECT_DOUBLE_EQ(f->leftEye()->x(), -5);
  EXPECT_DOUBLE_EQ(f->leftEye()->xScale(), 0.5);
  EXPECT_DOUBLE_EQ(f->rightEye()->x(), 5);
  EXPECT_DOUBLE_EQ(f->rightEye()->xScale(), 0.3);
  auto mouth = f->findByName("mouth");
  ASSERT_TRUE(mouth);
  EXPECT_DOUBLE_EQ(mouth->y(), 7);
  EXPECT_DOUBLE_EQ(mouth->xScale(), 0.5);
  EXPECT_EQ(f->mouthFrame(), Face::kClosed);
}

TEST_F(MenuFace, IdlesUntilPressedThenReactsToTheButton) {
  auto f = Face::create(app());
  layers_.gui->insert(f);
  // Left alone it blinks now and then: over twenty idle seconds some blink shows.
  int blinks = 0;
  for (int i = 0; i < 20 * 60; ++i) {
    h().frames(1);
    // Counts frames with the eye shut, not separate blinks; one blink may add several.
    blinks += f->leftEye()->frame() == CharacterEye::kBlink;
  }
  EXPECT_GT(blinks, 0);

  f->onPress();
  EXPECT_FALSE(f->idle());
  EXPECT_EQ(f->mouthFrame(), Face::kShocked);
  EXPECT_FALSE(f->lookTarget());
  EXPECT_EQ(f->leftEye()->frame(), CharacterEye::kBlink);
  // The press itself shuts the eyes, so that blink needs time to end before every later frame must
  // show them open.
  h().advance(100);
  // No idle life any more: the eyes stay straight and open for good.
  for (int i = 0; i < 10 * 60; ++i) {
    h().frames(1);
    ASSERT_EQ(f->leftEye()->frame(), CharacterEye::kOpen) << i;
  }
  EXPECT_NEAR(f->leftEye()->pupilDistance(), 0, 1e-3);
  f->onRelease();
  EXPECT_EQ(f->mouthFrame(), Face::kHappy);
}

TEST_F(MenuFace, DestroyStopsItsLife) {
  auto f = Face::create(app());
  layers_.gui->insert(f);
  // The count covers the whole engine, so it is compared before and after rather than with zero.
  const std::size_t timers = harness_->engine().timers().count();
  f->destroy();
  EXPECT_TRUE(f->isRemoved());
  EXPECT_LT(harness_->engine().timers().count(), timers);
  h().advance(3000);  // nothing of it runs any more
  // A second destroy on a removed face has to be harmless.
  f->destroy();
}

class DeathSign : public CharacterFixture {};

TEST_F(DeathSign, StandsAboveTheCentreWhateverPointItIsGiven) {
  for (qv::Vec2 p : {qv::Vec2{0, 0}, qv::Vec2{300, 900}}) {
    auto sign = DeathScoreSign::create(app(), {.score = 10, .x = p.x, .y = p.y}, layers_.gui.get());
    // The position given is ignored: both points, far apart, must lead to the same place.
    EXPECT_DOUBLE_EQ(sign->inner()->x(), app().env.C.x);
    EXPECT_DOUBLE_EQ(sign->inner()->y(), app().env.C.y - 100);
    auto text = std::dynamic_pointer_cast<qv::Text>(sign->text());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "+10");
    EXPECT_DOUBLE_EQ(text->x(), 30);
    EXPECT_EQ(sign->parent(), layers_.gui.get());
    EXPECT_TRUE(sign->inner()->findByName("deathScoreSign"));
    sign->removeSelf();
  }
}

TEST_F(DeathSign, PopsFiftyMillisecondsLaterAndTheScoreBounces) {
  auto score = std::make_shared<qv::Group>();
  layers_.gui->insert(score);
  app().gameVars.scoreUI = score;
  auto sign = DeathScoreSign::create(app(), {.score = 10}, layers_.gui.get());
  h().frames(2);  // 33 ms
  EXPECT_DOUBLE_EQ(sign->inner()->xScale(), 1.0);
  EXPECT_DOUBLE_EQ(score->xScale(), 1.0);
  h().frames(1);  // 50 ms: the pop begins
  // Lower bounds, since the frame that begins the pop may already have moved it on.
  EXPECT_GE(sign->inner()->xScale(), 1.1);
  EXPECT_GE(score->xScale(), 1.2);
  h().advance(100);
  EXPECT_NEAR(sign->inner()->xScale(), 1.2, 0.02);
  EXPECT_NEAR(score->xScale(), 1.75, 0.1);
  h().advance(150);
  // Exact equality: the pop has to finish at a scale of 1, not merely near it, or repeated pops
  // could leave the score slightly off size.
  EXPECT_DOUBLE_EQ(sign->inner()->xScale(), 1.0);
  EXPECT_DOUBLE_EQ(score->xScale(), 1.0);
  if (const char* dir = std::getenv("QV_SHOT_DIR")) {
    auto f = Face::create(app());
    f->setPosition(app().env.C.x, app().env.C.y + 100);
    f->setScale(4);
    layers_.gui->insert(f);
    EXPECT_TRUE(h().shot(std::string(dir) + "/death_sign_and_menu_face.png"));
  }
}

TEST_F(DeathSign, ASignRemovedBeforeItsPopStillBouncesTheScore) {
  auto score = std::make_shared<qv::Group>();
  layers_.gui->insert(score);
  app().gameVars.scoreUI = score;
  auto sign = DeathScoreSign::create(app(), {.score = 10}, layers_.gui.get());
  h().frames(1);
  // Removed after one frame, about 17 ms; the next three frames reach 67 ms and so pass the 50 ms
  // mark.
  sign->removeSelf();
  h().frames(3);
  // The shared pointer keeps the removed sign alive, so its untouched scale can still be read.
  EXPECT_DOUBLE_EQ(sign->inner()->xScale(), 1.0);
  EXPECT_GE(score->xScale(), 1.2);
  // And with the score display gone too, nothing happens at all.
  score->removeSelf();
  auto late = DeathScoreSign::create(app(), {.score = 10});
  late->removeSelf();
  h().advance(200);
  EXPECT_DOUBLE_EQ(late->inner()->xScale(), 1.0);
}

}  // namespace
}  // namespace quorvel::test
