// Where a game controller's A button taps: the menu's Play, then the character itself, whose
// tap launches it; with nothing to press, nothing (the runner then taps the middle).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/DisplayObject.h"
#include "game/app/ControllerTarget.h"
#include "game/gameplay/Gameplay.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

class ControllerTarget : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  }
  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
};

TEST_F(ControllerTarget, PlayOnTheMenuThenTheCharacterItself) {
  launch();
  EXPECT_FALSE(controllerTarget(app())) << "the splash has nothing to press";
  h().setting("hasPickedStarter", "1");
  h().setting("hadXmasSpecial", "1");
  h().advance(5600);
  ASSERT_EQ(game().state(), RunState::Menu);

  auto play = h().findFrame("buttonPlayUp");
  ASSERT_NE(play, nullptr);
  const qv::Rect b = play->contentBounds();
  auto p = controllerTarget(app());
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, b.x + b.w / 2);
  EXPECT_DOUBLE_EQ(p->y, b.y + b.h / 2);
  h().tap(p->x, p->y);
  h().advance(100);
  EXPECT_EQ(game().state(), RunState::Starting);

  h().advance(3500);
  ASSERT_EQ(game().state(), RunState::Hover);
  auto& o = *app().objectInPlay;
  const qv::Vec2 at = o.parent()->localToContent(o.position());
  p = controllerTarget(app());
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, at.x, 1e-9);
  EXPECT_NEAR(p->y, at.y, 1e-9);
  h().tap(p->x, p->y);
  h().advance(50);
  EXPECT_EQ(game().state(), RunState::InPlay);
}

}  // namespace
}  // namespace quorvel::test
