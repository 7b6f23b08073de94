// The sprite button: press feedback, release wherever the finger lifts, rubbing, disabling and
// the ways a press can end early.
#include <gtest/gtest.h>

#include "engine/display/Sprite.h"
#include "engine/input/Input.h"
#include "game/screens/Button.h"
#include "tests/game/screens/ScreensFixture.h"

namespace quorvel::test {
namespace {

// Plays touches into a sprite button on the virtual clock and checks what they did to its frame,
// focus, content offset, sounds, haptic pulses and callbacks. Apart from the removal test, buttons
// come from make(), which routes the three callbacks into the counters below. Each touch needs a
// frame after it before its effect is checked. Touches the button leaves alone land in below_,
// filled by the catcher behind it, so an empty list means the button consumed them.
class ButtonTest : public ScreensFixture {
 protected:
  // A Play button centred at (160, 240): 120 x 68 units, so it spans x 100..220, y 206..274.
  std::shared_ptr<Button> make(ButtonOptions o = {}) {
    // Only empty names are filled in, so a test can pass its own frames, even unknown ones, and
    // keep the rest of its options.
    if (o.frameUp.empty()) o.frameUp = "buttonPlayUp";
    if (o.frameDown.empty()) o.frameDown = "buttonPlayDown";
    // These replace whatever callbacks the caller passed. A test that needs its own onRelease has
    // to call Button::create itself, as the removal test does.
    o.onPress = [this] { ++pressed; };
    o.onRelease = [this] { ++released; };
    o.onRub = [this] { ++rubbed; };
    auto b = Button::create(app(), o);
    b->setPosition(160, 240);
    stage().insert(b);
    return b;
  }

  int pressed = 0, released = 0, rubbed = 0;
};

TEST_F(ButtonTest, PressShowsTheDownFramePushesTheContentClicksAndPulses) {
  auto b = make({.text = "PLAY"});
  ASSERT_NE(b->label(), nullptr);
  EXPECT_EQ(b->label()->parent(), b->insideGroup().get());
  EXPECT_EQ(b->frame(), 1);

  h().down(0, 160, 240);
  h().frames(1);
  EXPECT_EQ(b->frame(), 2);
  EXPECT_TRUE(b->focused());
  EXPECT_DOUBLE_EQ(b->insideGroup()->y(), Button::kPressDepth);
  // The label is a child of the inside group, so its origin moves from 240 to 244 with it. The
  // literal 4 also pins the depth that the line above takes from the constant.
  EXPECT_DOUBLE_EQ(b->label()->localToContent({0, 0}).y, 240 + 4);
  EXPECT_TRUE(playing("switchDown0"));
  EXPECT_EQ(haptics_->impacts, 1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 0);

  h().up(0, 160, 240);
  h().frames(1);
  EXPECT_EQ(b->frame(), 1);
  EXPECT_FALSE(b->focused());
  EXPECT_DOUBLE_EQ(b->insideGroup()->y(), 0);
  EXPECT_TRUE(playing("switchUp0"));
  // The count is cumulative: one pulse for the press and one for the release.
  EXPECT_EQ(haptics_->impacts, 2);
  EXPECT_EQ(released, 1);
  EXPECT_TRUE(below_.empty()) << "the button consumes its touches";
}

TEST_F(ButtonTest, ReleaseRunsWhereverTheFingerLifts) {
  struct Case { const char* where; double x, y; };
  for (auto c : {Case{"on the button", 150, 250}, Case{"just past its edge", 221, 240},
                 Case{"across the screen", 10, 470}}) {
    SCOPED_TRACE(c.where);
    auto b = make();
    // The counter lives in the fixture and carries over between rounds, so it restarts here.
    // below_ is left alone because it must stay empty through all three.
    released = 0;
    h().down(0, 160, 240);
    h().frames(1);
    h().move(0, c.x, c.y);
    h().frames(1);
    EXPECT_EQ(b->frame(), 2) << "still held while the finger is away";
    h().up(0, c.x, c.y);
    h().frames(1);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(b->frame(), 1);
    EXPECT_DOUBLE_EQ(b->insideGroup()->y(), 0);
    EXPECT_TRUE(below_.empty());
    // Takes the old button away so the next round's press at the same point meets only the new
    // one.
    b->removeSelf();
  }
}

TEST_F(ButtonTest, DisabledButtonIsInertAndTouchesReachWhatLiesBelow) {
  auto b = make();
  b->enable(false);
  h().down(0, 160, 240);
  h().frames(1);
  EXPECT_EQ(b->frame(), 1);
  h().up(0, 160, 240);
  h().frames(1);
  EXPECT_EQ(b->frame(), 1);
  EXPECT_FALSE(playing("switch"));
  EXPECT_EQ(haptics_->impacts, 0);
  // Neither counter can go below zero, so a sum of zero means that both are zero.
  EXPECT_EQ(pressed + released, 0);
  EXPECT_EQ(below_, (std::vector<qv::TouchPhase>{qv::TouchPhase::Began, qv::TouchPhase::Ended}));

  b->enable(true);
  h().tap(160, 240);
  h().advance(100);
  EXPECT_EQ(released, 1);
}

TEST_F(ButtonTest, HeldPressRubsOnEveryMoveFartherThan150Units) {
  auto b = make();
  h().down(0, 160, 240);
  // Distance counts from the press point (160, 240), not from the previous move. (160, 391) is 151
  // away and rubs; (10, 240) is exactly 150 away and does not, though it lies some 213 units from
  // the step before. (160, 300) is back within 60, so the count stays at 3.
  struct Step { double x, y; int rubsAfter; };
  // 150 units away is not yet a rub, in a straight line or diagonally (90, 120).
  for (auto s : {Step{160, 390, 0}, Step{250, 360, 0}, Step{160, 391, 1}, Step{10, 240, 1},
                 Step{9, 240, 2}, Step{160, 480, 3}, Step{160, 300, 3}}) {
    h().move(0, s.x, s.y);
    h().frames(1);
    EXPECT_EQ(rubbed, s.rubsAfter) << s.x << ", " << s.y;
  }
  EXPECT_EQ(released, 0);
  h().up(0, 160, 300);
  h().frames(1);
  // Rubbing does not use up the press: the lift still runs the release, and adds no rub of its
  // own.
  EXPECT_EQ(released, 1);
  EXPECT_EQ(rubbed, 3);
}

TEST_F(ButtonTest, CancelledTouchRestoresTheButtonWithoutRunningTheRelease) {
  auto b = make();
  h().down(0, 160, 240);
  h().frames(1);
  h().engine().input().postCancelAll();
  h().frames(1);
  EXPECT_EQ(b->frame(), 1);
  EXPECT_FALSE(b->focused());
  EXPECT_DOUBLE_EQ(b->insideGroup()->y(), 0);
  EXPECT_EQ(released, 0);
  h().tap(160, 240);
  h().advance(100);
  // One press from the cancelled touch and one from the tap, while only the tap reaches the
  // release.
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(released, 1);
}

TEST_F(ButtonTest, DisablingAHeldButtonLetsGoWithoutRelease) {
  auto b = make();
  h().down(0, 160, 240);
  h().frames(1);
  // The checks follow with no frame in between, so letting go has to happen inside enable()
  // itself.
  b->enable(false);
  EXPECT_EQ(b->frame(), 1);
  EXPECT_FALSE(b->focused());
  EXPECT_DOUBLE_EQ(b->insideGroup()->y(), 0);
  h().up(0, 160, 240);
  h().frames(1);
  EXPECT_EQ(released, 0);
}

TEST_F(ButtonTest, ASecondFingerDoesNotEndTheFirstFingersPress) {
  auto b = make();
  h().down(0, 160, 240);
  h().frames(1);
  // (170, 240) is still on the button, so the second finger really meets it while the first one
  // holds.
  h().down(1, 170, 240);
  h().frames(1);
  h().up(1, 170, 240);
  h().frames(1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(b->frame(), 2);
  h().up(0, 160, 240);
  h().frames(1);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(b->frame(), 1);
}

TEST_F(ButtonTest, ReleaseMayRemoveTheButton) {
  // Declared before the options because the release captures it by reference, while the button can
  // only be created once the options are complete.
  std::shared_ptr<Button> b;
  ButtonOptions o{.frameUp = "buttonCloseUp", .frameDown = "buttonCloseDown"};
  o.onRelease = [&] {
    b->removeSelf();
    b.reset();  // the last owner goes inside its own release
  };
  b = Button::create(app(), o);
  b->setPosition(160, 240);
  stage().insert(b);
  h().tap(160, 240);
  h().advance(100);
  EXPECT_EQ(b, nullptr);
  h().tap(160, 240);
  h().advance(100);
  EXPECT_EQ(below_.size(), 2u) << "the next tap falls through to what lay below";
}

TEST_F(ButtonTest, FlashingBackdropSitsBehindAndIgnoresThePress) {
  auto b = make({.frameUp = "buttonBlankLargeUp", .frameDown = "buttonBlankLargeDown",
                 .frameUpFlash = "buttonBlankLargeUpDark"});
  ASSERT_NE(b->flash(), nullptr);
  // Child order is drawing order, so index 0 puts the flash behind the button's own sprite.
  EXPECT_EQ(b->child(0), b->flash());
  EXPECT_EQ(b->child(1), b->sprite());
  auto* flash = dynamic_cast<qv::Sprite*>(b->flash().get());
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->frameName(), "buttonBlankLargeUpDark");
  EXPECT_TRUE(flash->isPlaying());
  h().down(0, 160, 240);
  h().frames(1);
  EXPECT_EQ(b->frame(), 2);
  EXPECT_TRUE(flash->isPlaying());
  h().up(0, 160, 240);
  h().frames(1);
  EXPECT_EQ(released, 1);
}

TEST_F(ButtonTest, SetFrameShowsEitherFaceWithoutATouch) {
  auto b = make();
  b->setFrame(2);
  auto* s = dynamic_cast<qv::Sprite*>(b->sprite().get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->frameName(), "buttonPlayDown");
  b->setFrame(1);
  EXPECT_EQ(s->frameName(), "buttonPlayUp");
  EXPECT_EQ(pressed + released, 0);
}

TEST_F(ButtonTest, UnknownFramesGiveAPlaceholderThatStillWorks) {
  auto b = make({.frameUp = "noSuchButtonUp", .frameDown = "noSuchButtonDown"});
  EXPECT_TRUE(logged("NO SPRITE FOR"));
  // Taps the button's own position, which needs no knowledge of the placeholder's size.
  h().tap(b->x(), b->y());
  h().advance(100);
  EXPECT_EQ(released, 1);
}

}  // namespace
}  // namespace quorvel::test
