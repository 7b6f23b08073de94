// What the hazards look like in play: blades on their arms, a launcher and its rocket, a firing
// laser, an anvil and a bomb, drawn by the real renderer. With QV_SHOTS_DIR set, the frames are
// saved there as PNG files to look at.
#include <cstdlib>

#include "engine/display/Sprite.h"
#include "tests/game/hazards/HazardFixture.h"

namespace quorvel::test {
namespace {

using Looks = HazardFixture;

void shot(qv::test::Harness& h, const char* name) {
  if (const char* dir = std::getenv("QV_SHOTS_DIR")) h.shot(std::string(dir) + "/" + name);
}

TEST_F(Looks, EveryHazardIsDrawnInPlay) {
  toGame();
  game().startRun();
  const Env& env = app().env;
  BladeOptions left;
  left.arm = 1;
  left.armAngle = 180;
  left.scale = 0.6;
  auto a = blade(left, {70, 150});
  a->turnOn();
  BladeOptions right;
  right.arm = 2;
  right.armAngle = 0;
  right.dir = -1;
  right.scale = 0.5;
  auto b = blade(right, {env.W - 50, 260});
  b->turnOn();
  BladeOptions rag;
  rag.isRag = true;
  rag.arm = 1;
  rag.armAngle = 0;
  rag.scale = 0.4;
  blade(rag, {env.W - 40, 60})->turnOn();
  BladeOptions launcher;
  launcher.arm = 3;
  launcher.armAngle = 180;
  auto l = blade(launcher, {20, 330});
  auto beam = laser({env.W, 380}, 200);
  beam->turnOn();
  auto anvil = Anvil::create(app(), game().layers(), env.C.x + 40);
  anvil->turnOn();
  auto bomb = Bomb::create(app(), game().layers(), {env.C.x - 60, 300, 300, 250});
  h().advance(300);
  shot(h(), "hazards-charging.png");
  EXPECT_EQ(beam->beam(), Laser::Beam::Charging);
  h().advance(900);
  l->fire(0);
  bomb->turnOn();
  h().advance(350);
  shot(h(), "hazards-in-play.png");

  for (const char* frame : {"mulperLayer01", "mulperArmLong", "mulperArm", "mulperLauncher",
                            "laserEmitter", "laserStage2", "anvil", "mulperLayer02Rag"}) {
    auto s = h().findFrame(frame);
    ASSERT_TRUE(s) << frame;
    EXPECT_TRUE(s->wouldDraw()) << frame;
  }
  EXPECT_TRUE(h().findFrame("laserBeamFrame01") || h().findFrame("laserBeamFrame02") ||
              h().findFrame("laserBeamFrame03"));
  // Something of the rocket's flame is on screen, ahead of its launcher.
  bool flame = false;
  for (const auto& f : pool().blades())
    if (f->isActive && f->isRocketAmmo) flame = f->x() > l->x() && f->layer(5)->wouldDraw();
  EXPECT_TRUE(flame);

  for (const auto& f : pool().blades())
    if (f->isActive && f->isRocketAmmo) f->explode();
  bomb->explode();
  h().frames(2);
  shot(h(), "hazards-explosions.png");
  EXPECT_GT(countNamed(game().layers().background, "debris"), 20);
}

}  // namespace
}  // namespace quorvel::test
