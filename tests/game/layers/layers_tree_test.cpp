// The layer stack of one creation: its order, where it hangs, the coordinates every playfield
// layer shares, the splat layers' clearing and the game-over layer.
#include <gtest/gtest.h>

#include "engine/display/Snapshot.h"
#include "engine/display/Sprite.h"
#include "game/app/App.h"
#include "game/hazards/Flies.h"
#include "tests/game/layers/LayersFixture.h"

namespace quorvel::test {
namespace {

class LayersTree : public LayersFixture {};

std::vector<std::string> childNames(const qv::Group& g) {
  std::vector<std::string> out;
  for (const auto& c : g.children()) out.push_back(c->name);
  return out;
}

TEST_F(LayersTree, StackOrderBackToFrontOnTheStage) {
  toGame();
  Layers& l = layers();
  EXPECT_EQ(l.root->parent(), &h().engine().stage()) << "on the stage, not in the scene's view";
  EXPECT_NE(l.root->parent(), game().view().get());
  EXPECT_EQ(childNames(*l.root), (std::vector<std::string>{"masterGroup", "gui"}));
  EXPECT_EQ(childNames(*l.masterGroup), (std::vector<std::string>{"backgroundColor", "camera"}));
  EXPECT_EQ(l.cameraInside->parent(), l.camera.get());
  EXPECT_EQ(l.shakeGroup->parent(), l.cameraInside.get());
  EXPECT_EQ(l.moveGroup->parent(), l.shakeGroup.get());
  EXPECT_EQ(childNames(*l.moveGroup),
            (std::vector<std::string>{"background", "gameplay", "foreground", "flies",
                                      "splodgeSnapshot", "splodge3Snapshot"}));
  EXPECT_EQ(&l.splodgeSnapshot->group(), l.splodges->parent());
  EXPECT_EQ(&l.splodge3Snapshot->group(), l.splodges3->parent());
  EXPECT_EQ(l.camera->position(), (qv::Vec2{env().C.x, env().H})) << "pivot: the bottom centre";
  EXPECT_EQ(l.cameraInside->position(), (qv::Vec2{-env().C.x, -env().H}));
}

TEST_F(LayersTree, EveryPlayfieldLayerSharesTheScreensCoordinatesAtRest) {
  toGame();
  Layers& l = layers();
  for (qv::Vec2 p : {qv::Vec2{0, 0}, qv::Vec2{37, 411}, qv::Vec2{env().W, env().H}}) {
    for (const auto& g : {l.background, l.gameplay, l.foreground, l.flies, l.splodges, l.splodges3}) {
      const qv::Vec2 c = g->localToContent(p);
      EXPECT_NEAR(c.x, p.x, 1e-9) << g->name;
      EXPECT_NEAR(c.y, p.y, 1e-9) << g->name;
    }
  }
  // A shaken, moved and tilted stack still maps splats and the character alike.
  l.shakeGroup->setPosition(3, -4);
  l.moveGroup->setPosition(12, 30);
  l.camera->setRotation(-2.5);
  l.camera->setScale(0.9);
  const qv::Vec2 a = l.gameplay->localToContent({50, 70});
  const qv::Vec2 b = l.splodges3->localToContent({50, 70});
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST_F(LayersTree, TheSplatPicturesCoverTheCamerasWidestSwing) {
  toGame();
  Layers& l = layers();
  // A character at either edge: the largest tilt and zoom with the largest shift, high up or not.
  const double tilt = env().C.x * Camera::kTiltPerUnit;
  l.camera->setScale(1 - Camera::kZoomPerTilt * tilt);
  for (double side : {-1.0, 1.0})
    for (double drop : {0.0, Camera::kMaxFollowY}) {
      l.camera->setRotation(side * Camera::kRotationPerTilt * tilt);
      l.moveGroup->setPosition(side * env().C.x * Camera::kFollowXPerUnit, drop);
      for (const auto& pic : {l.splodgeSnapshot, l.splodge3Snapshot}) {
        const qv::Rect box = pic->localBounds();
        for (qv::Vec2 corner : {qv::Vec2{0, 0}, qv::Vec2{env().W, 0}, qv::Vec2{0, env().H},
                                qv::Vec2{env().W, env().H}}) {
          const qv::Vec2 p = pic->contentToLocal(corner);
          EXPECT_TRUE(p.x >= box.x && p.x <= box.x + box.w && p.y >= box.y && p.y <= box.y + box.h)
              << pic->name << " misses screen corner " << corner.x << "," << corner.y
              << " (side " << side << ", drop " << drop << ")";
        }
      }
    }
}

TEST_F(LayersTree, ClearSplodgesRemovesEverySplatAndKeepsTheRest) {
  toGame();
  Layers& l = layers();
  for (int i = 0; i < 3; ++i) fx().juiceSplat(std::nullopt, 1, false);
  for (int i = 0; i < 2; ++i) fx().juiceSplat(qv::Vec2{100, 100}, 0.5, true);
  fx().flySplat({50, 300});
  fx().particleBurst({160, 300});
  fx().eyePop({160, 300}, 1);
  h().advance(100);
  ASSERT_EQ(l.splodges->numChildren(), 3u);
  ASSERT_EQ(l.splodges3->numChildren(), 3u);
  const std::size_t particles = named(*l.foreground, "particle").size();
  ASSERT_GE(particles, 5u);
  auto oldLower = l.splodges, oldUpper = l.splodges3;
  auto splat = oldLower->child(0);

  l.clearSplodges();
  EXPECT_TRUE(splat->isRemoved());
  EXPECT_TRUE(oldLower->isRemoved());
  EXPECT_TRUE(oldUpper->isRemoved());
  EXPECT_EQ(l.splodges->numChildren(), 0u);
  EXPECT_EQ(l.splodges3->numChildren(), 0u);
  EXPECT_EQ(l.splodges->parent(), &l.splodgeSnapshot->group());
  EXPECT_EQ(l.splodges3->parent(), &l.splodge3Snapshot->group());
  for (const auto& g : {l.splodges, l.splodges3}) {
    const qv::Vec2 c = g->localToContent({20, 30});
    EXPECT_NEAR(c.x, 20, 1e-9);
    EXPECT_NEAR(c.y, 30, 1e-9);
  }
  EXPECT_EQ(named(*l.foreground, "particle").size(), particles);
  EXPECT_EQ(named(*l.moveGroup, "eyePop").size(), 1u);
  ASSERT_NE(game().flies(), nullptr);
  EXPECT_EQ(game().flies()->pool.size(), 10u);
  EXPECT_EQ(l.flies->numChildren(), 10u);

  // New splats land in the new layers.
  fx().juiceSplat(std::nullopt, 1, true);
  EXPECT_EQ(l.splodges3->numChildren(), 1u);
}

TEST_F(LayersTree, GameOverLayerRedrawsOnlyWhileInvalidated) {
  toGame();
  Layers& l = layers();
  EXPECT_EQ(l.gameOverSnapshot, nullptr);
  l.createGameOverGroup();
  ASSERT_NE(l.gameOverSnapshot, nullptr);
  EXPECT_TRUE(l.invalidateGameOver);
  EXPECT_EQ(l.moveGroup->children().back(), l.gameOverSnapshot) << "in front of the playfield";
  EXPECT_DOUBLE_EQ(l.gameOverSnapshot->width(), env().W + 100);
  EXPECT_DOUBLE_EQ(l.gameOverSnapshot->height(), env().H + 100);
  EXPECT_DOUBLE_EQ(l.gameOverSnapshot->alpha(), 0.5);
  EXPECT_EQ(l.gameOverSnapshot->position(), env().C);
  const qv::Vec2 c = l.gameOverSplodges->localToContent({10, 20});
  EXPECT_NEAR(c.x, 10, 1e-9);
  EXPECT_NEAR(c.y, 20, 1e-9);
  auto again = l.gameOverSnapshot;
  l.createGameOverGroup();
  EXPECT_EQ(l.gameOverSnapshot, again) << "added once";

  auto drawn = [&] { return l.gameOverSnapshot->redrawCount(); };
  h().engine().render();
  const int first = drawn();
  for (int i = 0; i < 3; ++i) {
    h().frames(1);
    h().engine().render();
  }
  EXPECT_EQ(drawn(), first + 3) << "a picture a frame while the drips run";
  l.invalidateGameOver = false;
  h().frames(1);
  h().engine().render();
  const int frozen = drawn();
  for (int i = 0; i < 3; ++i) {
    h().frames(1);
    h().engine().render();
  }
  EXPECT_EQ(drawn(), frozen) << "then it stays a still picture";
}

TEST_F(LayersTree, SplatPicturesRedrawWhileASplatAnimatesThenFreeze) {
  toGame();
  Layers& l = layers();
  h().engine().render();
  const int before = l.splodgeSnapshot->redrawCount();
  h().frames(2);
  h().engine().render();
  EXPECT_EQ(l.splodgeSnapshot->redrawCount(), before) << "nothing moves: no redraw";
  fx().juiceSplat(std::nullopt, 1, false);
  ASSERT_EQ(l.splodges->numChildren(), 1u);
  auto splat = std::dynamic_pointer_cast<qv::Sprite>(l.splodges->child(0));
  ASSERT_TRUE(splat) << "a splat animation";
  int redraws = 0;
  for (int i = 0; i < 60; ++i) {  // 1000 ms
    const int n = l.splodgeSnapshot->redrawCount();
    h().frames(1);
    h().engine().render();
    redraws += l.splodgeSnapshot->redrawCount() - n;
  }
  EXPECT_FALSE(splat->isPlaying());
  EXPECT_EQ(splat->frame(), HitEffects::kSplatFrames) << "left standing on its last frame";
  EXPECT_GE(redraws, 54) << "every frame of the 900 ms animation is drawn";
  h().frames(10);
  h().engine().render();
  const int settled = l.splodgeSnapshot->redrawCount();
  h().frames(5);
  h().engine().render();
  EXPECT_EQ(l.splodgeSnapshot->redrawCount(), settled);
}

TEST_F(LayersTree, DestroyRemovesTheTreeAndLeavesEffectsInert) {
  toGame();
  auto root = layers().root;
  auto gui = layers().gui;
  fx().shake();
  h().engine().scenes().gotoScene("reload");
  h().advance(100);
  EXPECT_TRUE(root->isRemoved());
  EXPECT_TRUE(gui->isRemoved()) << "overlays go with it";
  EXPECT_EQ(root->parent(), nullptr);
  h().advance(2000);
  ASSERT_EQ(scene(), "gameplay") << "the reload comes back";
  EXPECT_NE(layers().root, root) << "a fresh tree per creation";
  EXPECT_EQ(layers().root->parent(), &h().engine().stage());
}

TEST(LayersAlone, EveryOperationIsHarmlessOutsideACreation) {
  Layers l;
  l.clearSplodges();
  l.createGameOverGroup();
  l.effects().shake();
  l.effects().frameShake();
  l.effects().particleBurst({1, 2});
  l.effects().impactFlash({1, 2}, true);
  l.effects().juiceSplat();
  l.effects().flySplat({1, 2});
  l.effects().speedLines({1, 2}, 90);
  l.effects().eyePop({1, 2}, 1);
  EXPECT_FALSE(l.effects().impactCross({1, 2}));
  l.cameraFollow().update();
  l.destroy();
  l.destroy();
  EXPECT_FALSE(l.built());
  EXPECT_EQ(l.gameOverSnapshot, nullptr);
}

}  // namespace
}  // namespace quorvel::test
