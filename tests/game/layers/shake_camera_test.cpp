// The screen shakes on the virtual clock and the camera follow with its tilt and zoom.
#include <gtest/gtest.h>

#include "engine/display/RectShape.h"
#include "game/app/App.h"
#include "game/state/GameVars.h"
#include "tests/game/layers/LayersFixture.h"

namespace quorvel::test {
namespace {

class Shake : public LayersFixture {
 protected:
  qv::Vec2 offset() { return layers().shakeGroup->position(); }
  bool atRest() { return offset().x == 0 && offset().y == 0; }
};

// Steps fall 30, 60, 90 and 120 ms after the call; frames every 16.7 ms see them at frames 2,
// 4, 6 and 8. One frame is the clock's step: frame 1 (16.7 ms) is before the first step.
TEST_F(Shake, OneJoltMovesOnOddStepsAndComesHome) {
  toGame();
  ASSERT_TRUE(atRest());
  fx().shake();
  const bool moved[] = {false, true, true, false, false, true, true, false, false, false};
  qv::Vec2 first{};
  for (int frame = 1; frame <= 10; ++frame) {
    h().frames(1);
    EXPECT_EQ(!atRest(), moved[frame - 1]) << "frame " << frame;
    if (!atRest()) {
      const double len = length(offset());
      EXPECT_GE(len, HitEffects::kShakeMinLength - 1e-9) << frame;
      EXPECT_LE(len, HitEffects::kShakeMaxLength + 1e-9) << frame;
      EXPECT_NEAR(len, std::round(len), 1e-9) << "a whole length";
    }
    if (frame == 2) first = offset();
    if (frame == 3) {
      EXPECT_EQ(offset(), first) << "steps are 30 ms apart, not a frame";
    }
  }
}

TEST_F(Shake, OverlappingJoltsInterleaveAndEndAtRest) {
  toGame();
  fx().shake();
  h().frames(1);  // the second jolt 16.7 ms later: its steps at 46.7, 76.7, 106.7, 136.7 ms
  fx().shake();
  // Frames 2..9 after the first call: first's steps at 2, 4, 6, 8, the second's at 3, 5, 7, 9.
  const bool moved[] = {true, true, false, false, true, true, false, false};
  for (int frame = 2; frame <= 9; ++frame) {
    h().frames(1);
    EXPECT_EQ(!atRest(), moved[frame - 2]) << "frame " << frame;
  }
  h().frames(10);
  EXPECT_TRUE(atRest());
}

TEST_F(Shake, FrameShakeTogglesAndAnOddCountStaysOffset) {
  toGame();
  for (int call = 1; call <= 6; ++call) {
    fx().frameShake();
    EXPECT_EQ(fx().frameShakeOn(), call % 2 == 1) << call;
    EXPECT_EQ(!atRest(), call % 2 == 1) << call;
    if (call % 2 == 1) {
      const double len = length(offset());
      EXPECT_GE(len, HitEffects::kFrameShakeMinLength - 1e-9);
      EXPECT_LE(len, HitEffects::kFrameShakeMaxLength + 1e-9);
      const qv::Vec2 held = offset();
      h().frames(5);
      EXPECT_EQ(offset(), held) << "stays offset until the next call";
    }
  }
}

TEST_F(Shake, ShakesRideAboveTheCameraAndLeaveTheInterfaceStill) {
  toGame();
  fx().frameShake();
  const qv::Vec2 o = offset();
  const qv::Vec2 p = layers().foreground->localToContent({100, 100});
  EXPECT_NEAR(p.x, 100 + o.x, 1e-9);
  EXPECT_NEAR(p.y, 100 + o.y, 1e-9);
  const qv::Vec2 g = layers().gui->localToContent({100, 100});
  EXPECT_EQ(g, (qv::Vec2{100, 100}));
  const qv::Vec2 sky = layers().backgroundColor->localToContent({100, 100});
  EXPECT_EQ(sky, (qv::Vec2{100, 100}));
}

TEST(CameraTargets, FromTheCharactersPlace) {
  const qv::Vec2 c{160, 240};
  struct Case { double x, y, tilt, followX, followY; };
  for (auto k : {Case{160, 400, 0, 0, 0}, Case{0, 400, 1.6, 32, 0}, Case{320, 400, -1.6, -32, 0},
                 Case{160, 151, 0, 0, 0}, Case{160, 150, 0, 0, 0}, Case{160, 149, 0, 0, 1},
                 Case{160, 101, 0, 0, 49}, Case{160, 100, 0, 0, 50}, Case{160, 99, 0, 0, 50},
                 Case{160, -600, 0, 0, 50}, Case{60, 120, 1, 20, 30}}) {
    const qv::Vec2 at{k.x, k.y};
    const Camera::Targets t = Camera::targetsFor(&at, c);
    EXPECT_DOUBLE_EQ(t.tilt, k.tilt) << k.x << "," << k.y;
    EXPECT_DOUBLE_EQ(t.followX, k.followX) << k.x << "," << k.y;
    EXPECT_DOUBLE_EQ(t.followY, k.followY) << k.x << "," << k.y;
  }
  const Camera::Targets none = Camera::targetsFor(nullptr, c);
  EXPECT_EQ(none.tilt, 0);
  EXPECT_EQ(none.followX, 0);
  EXPECT_EQ(none.followY, 0);
}

class CameraFollow : public LayersFixture {
 protected:
  // A stand-in character in the gameplay layer, as the placement puts one.
  std::shared_ptr<qv::RectShape> place(double x, double y) {
    auto c = qv::newRect(10, 10);
    c->name = "stand-in";
    c->setPosition(x, y);
    layers().gameplay->insert(c);
    app().objectInPlay = c;
    app().objectInPlayDead = false;
    return c;
  }
  Camera& cam() { return layers().cameraFollow(); }
};

TEST_F(CameraFollow, SettlesLevelForACentredCharacter) {
  toGame();
  place(env().C.x, 400);
  for (int i = 0; i < 600; ++i) cam().update();
  h().frames(2);
  EXPECT_DOUBLE_EQ(layers().camera->rotation(), 0);
  EXPECT_DOUBLE_EQ(layers().camera->xScale(), 1);
  EXPECT_DOUBLE_EQ(layers().camera->yScale(), 1);
  EXPECT_EQ(layers().moveGroup->position(), (qv::Vec2{0, 0}));
}

TEST_F(CameraFollow, EachValueClosesItsOwnShareOfTheGapPerFrame) {
  toGame();
  place(0, 50);  // targets: tilt 1.6, follow x 32, follow y 50
  cam().update();
  EXPECT_DOUBLE_EQ(cam().tilt(), 1.6 * 0.05);
  EXPECT_DOUBLE_EQ(layers().moveGroup->x(), 32 * 0.05);
  EXPECT_DOUBLE_EQ(layers().moveGroup->y(), 50 * 0.1);
  EXPECT_DOUBLE_EQ(layers().camera->rotation(), -2 * 1.6 * 0.05);
  EXPECT_DOUBLE_EQ(layers().camera->xScale(), 1 - 0.1 * 1.6 * 0.05);
  cam().update();
  EXPECT_DOUBLE_EQ(cam().tilt(), 1.6 * 0.05 + (1.6 - 1.6 * 0.05) * 0.05);
}

TEST_F(CameraFollow, LeftEdgeTurnsTheWorldAboutTheBottomCentre) {
  toGame();
  place(0, 400);
  for (int i = 0; i < 1000; ++i) cam().update();
  EXPECT_NEAR(layers().camera->rotation(), -3.2, 1e-9) << "counter-clockwise";
  EXPECT_NEAR(layers().camera->xScale(), 0.84, 1e-9);
  EXPECT_NEAR(layers().moveGroup->x(), 32, 1e-9);
  // The playfield point under the bottom centre of the screen is the pivot, moved by the
  // follow: it stays exactly there whatever the tilt.
  const qv::Vec2 pivot = layers().gameplay->localToContent({env().C.x - 32, env().H});
  EXPECT_NEAR(pivot.x, env().C.x, 1e-9);
  EXPECT_NEAR(pivot.y, env().H, 1e-9);
  // Zoomed out and turned, the playfield's top-left corner comes inside the screen.
  const qv::Vec2 corner = layers().gameplay->localToContent({0, 0});
  EXPECT_GT(corner.x, 0);
  EXPECT_GT(corner.y, 0);
}

TEST_F(CameraFollow, DriftsHomeWithoutACharacterAndHoldsDuringAPause) {
  toGame();
  auto c = place(0, 0);
  for (int i = 0; i < 100; ++i) cam().update();
  const double tilted = cam().tilt();
  ASSERT_GT(tilted, 1);
  app().gameVars.physicsPause = true;
  cam().update();
  EXPECT_EQ(cam().tilt(), tilted) << "frozen by the hit-stop";
  app().gameVars.physicsPause = false;
  app().objectInPlayDead = true;  // the death: the camera goes home
  cam().update();
  EXPECT_DOUBLE_EQ(cam().tilt(), tilted * 0.95);
  app().objectInPlay.reset();
  for (int i = 0; i < 1000; ++i) cam().update();
  EXPECT_NEAR(layers().camera->rotation(), 0, 1e-9);
  EXPECT_NEAR(layers().camera->xScale(), 1, 1e-9);
  EXPECT_NEAR(layers().moveGroup->x(), 0, 1e-9);
  EXPECT_NEAR(layers().moveGroup->y(), 0, 1e-9);
}

}  // namespace
}  // namespace quorvel::test
