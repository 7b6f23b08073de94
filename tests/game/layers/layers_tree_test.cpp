// The layer stack of one creation: its order, where it hangs, the coordinates every playfield
// layer shares, the splat layers' clearing and the game-over layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/display/Display.h"
#include "engine/display/Snapshot.h"
#include "engine/display/Sprite.h"
#include "game/app/App.h"
#include "game/hazards/Flies.h"
#include "tests/game/layers/LayersFixture.h"

namespace quorvel::test {
namespace {

// Checks how the layer groups are nested, that a point means the same place in each playfield
// layer, and how splats pass from live sprites into a still picture. Most tests enter the game,
// take the current Layers and compare parents, positions or draw counters, moving the camera
// groups by hand where a pose is needed. Splats live in two groups, each inside a snapshot that
// keeps their picture. Stepping the clock and drawing are separate acts, and the counters move
// only on a draw. The last tests tear the tree down and use a Layers that was never built.
class LayersTree : public LayersFixture {};

// Names come in child order, which is also back to front. An unnamed child adds an empty string,
// so a stray object makes the comparison fail too.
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
  // The splat groups hang in the snapshot's inner group, not in the snapshot itself; only what is
  // in there becomes part of the picture.
  EXPECT_EQ(&l.splodgeSnapshot->group(), l.splodges->parent());
  EXPECT_EQ(&l.splodge3Snapshot->group(), l.splodges3->parent());
  EXPECT_EQ(l.camera->position(), (qv::Vec2{env().C.x, env().H})) << "pivot: the bottom centre";
  // The two offsets cancel, so at rest a point keeps its screen place, while a turn or zoom set on
  // camera works about the bottom centre.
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
  // The two results are compared with each other, not with the input, because the stack has moved.
  // A splat put at the character's coordinates must show up where the character is.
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
  // The zoom is the same at both edges, so it is set once outside the loops.
  l.camera->setScale(1 - Camera::kZoomPerTilt * tilt);
  for (double side : {-1.0, 1.0})
    for (double drop : {0.0, Camera::kMaxFollowY}) {
      l.camera->setRotation(side * Camera::kRotationPerTilt * tilt);
      l.moveGroup->setPosition(side * env().C.x * Camera::kFollowXPerUnit, drop);
      for (const auto& pic : {l.splodgeSnapshot, l.splodge3Snapshot}) {
        const qv::Rect box = pic->localBounds();
        for (qv::Vec2 corner : {qv::Vec2{0, 0}, qv::Vec2{env().W, 0}, qv::Vec2{0, env().H},
                                qv::Vec2{env().W, env().H}}) {
          // Works backwards from the screen into the picture's own coordinates. Shifts, turns and
          // scales keep straight edges straight, so if all four corners fall inside the box the
          // whole screen does.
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
  // Short enough that the particles are still flying; their shortest flight is 300 ms.
  h().advance(100);
  ASSERT_EQ(l.splodges->numChildren(), 3u);
  // Two juice splats and the fly's splat, which also goes to the upper layer.
  ASSERT_EQ(l.splodges3->numChildren(), 3u);
  const std::size_t particles = named(*l.foreground, "particle").size();
  // Makes sure the later comparison of particle counts is not zero against zero.
  ASSERT_GE(particles, 5u);
  // clearSplodges() puts new groups in place of these, so the old ones must be held here to be
  // checked afterwards.
  auto oldLower = l.splodges, oldUpper = l.splodges3;
  auto splat = oldLower->child(0);

  l.clearSplodges();
  EXPECT_TRUE(splat->isRemoved());
  EXPECT_TRUE(oldLower->isRemoved());
  EXPECT_TRUE(oldUpper->isRemoved());
  EXPECT_EQ(l.splodges->numChildren(), 0u);
  EXPECT_EQ(l.splodges3->numChildren(), 0u);
  // The replacements must hang in the same snapshots, or new splats would never reach the
  // pictures.
  EXPECT_EQ(l.splodges->parent(), &l.splodgeSnapshot->group());
  EXPECT_EQ(l.splodges3->parent(), &l.splodge3Snapshot->group());
  // The fresh groups need the same offset as the old ones, or later splats would land shifted.
  for (const auto& g : {l.splodges, l.splodges3}) {
    const qv::Vec2 c = g->localToContent({20, 30});
    EXPECT_NEAR(c.x, 20, 1e-9);
    EXPECT_NEAR(c.y, 30, 1e-9);
  }
  EXPECT_EQ(named(*l.foreground, "particle").size(), particles);
  EXPECT_EQ(named(*l.moveGroup, "eyePop").size(), 1u);
  ASSERT_NE(game().flies(), nullptr);
  // Flies have a layer of their own, so all ten survive although a fly's splat was cleared.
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
  // The extra 100 units leave a margin of 50 on each side of the centred picture.
  EXPECT_DOUBLE_EQ(l.gameOverSnapshot->width(), env().W + 100);
  EXPECT_DOUBLE_EQ(l.gameOverSnapshot->height(), env().H + 100);
  EXPECT_DOUBLE_EQ(l.gameOverSnapshot->alpha(), 0.5);
  EXPECT_EQ(l.gameOverSnapshot->position(), env().C);
  // The snapshot stands at the screen's centre, so the group inside must undo that shift for drips
  // to use plain screen coordinates.
  const qv::Vec2 c = l.gameOverSplodges->localToContent({10, 20});
  EXPECT_NEAR(c.x, 10, 1e-9);
  EXPECT_NEAR(c.y, 20, 1e-9);
  auto again = l.gameOverSnapshot;
  l.createGameOverGroup();
  EXPECT_EQ(l.gameOverSnapshot, again) << "added once";

  auto drawn = [&] { return l.gameOverSnapshot->redrawCount(); };
  h().engine().render();
  // The first draw is taken as the baseline, so only the three frames that follow are counted.
  const int first = drawn();
  for (int i = 0; i < 3; ++i) {
    h().frames(1);
    h().engine().render();
  }
  EXPECT_EQ(drawn(), first + 3) << "a picture a frame while the drips run";
  l.invalidateGameOver = false;
  // One more frame and draw go by before the count is taken, so a redraw still due from before the
  // flag fell is not held against the still picture.
  h().frames(1);
  h().engine().render();
  const int frozen = drawn();
  for (int i = 0; i < 3; ++i) {
    h().frames(1);
    h().engine().render();
  }
  EXPECT_EQ(drawn(), frozen) << "then it stays a still picture";
}

TEST_F(LayersTree, SplatsAnimateLiveAndAreBakedIntoTheirPictureOnceWhenTheyEnd) {
  toGame();
  Layers& l = layers();
  // Only the splat layers show, over the plain background, so the screen is theirs alone.
  for (const auto& g : {l.backgroundColor, l.background, l.gameplay, l.foreground, l.flies, l.gui})
    g->setVisible(false);
  // Only the camera stops; the splats keep animating, so any change on screen comes from them.
  app().gameVars.physicsPause = true;  // the camera holds still
  // Gets the picture's first full drawing out of the way, so that redraws is a settled baseline.
  h().engine().render();
  const int redraws = l.splodgeSnapshot->redrawCount();
  auto screen = [&] { return h().engine().display().windowPixels(); };
  // Returns the largest difference in any single colour byte, 0 for equal screens. Both surfaces
  // must have the same size and four bytes a pixel. Rows are stepped by pitch, since a row may be
  // padded beyond its pixels.
  auto sameScreen = [](SDL_Surface* a, SDL_Surface* b) {
    int worst = 0;
    for (int y = 0; y < a->h; ++y)
      for (int x = 0; x < a->w * 4; ++x)
        worst = std::max(worst, std::abs(static_cast<const Uint8*>(a->pixels)[y * a->pitch + x] -
                                         static_cast<const Uint8*>(b->pixels)[y * b->pitch + x]));
    return worst;
  };
  // Two splats on one spot, the second a frame before the first ends: the first is baked under
  // the second while that one still animates over it.
  fx().juiceSplat(qv::Vec2{160, 240}, 1, false);
  ASSERT_EQ(l.splodges->numChildren(), 1u);
  auto first = std::dynamic_pointer_cast<qv::Sprite>(l.splodges->child(0));
  ASSERT_TRUE(first) << "a splat animation";
  // Plays to its end; the screen of its last frame, still live, is kept.
  int frames = 0;
  qv::SurfaceHandle live;
  auto playOut = [&](const std::shared_ptr<qv::Sprite>& splat) {
    while (splat->isPlaying() && frames < 240) {
      // Fetching the pixels draws as well, so each step gets exactly one draw in either branch.
      // The last frame may stand for several steps; the latest copy is kept.
      if (splat->frame() == HitEffects::kSplatFrames) live = screen();
      else h().engine().render();
      EXPECT_FALSE(splat->isBaked()) << "drawn live while it animates";
      h().frames(1);
      ++frames;
    }
  };
  playOut(first);
  EXPECT_FALSE(first->isPlaying());
  EXPECT_EQ(first->frame(), HitEffects::kSplatFrames) << "left standing on its last frame";
  EXPECT_TRUE(first->isBaked());
  ASSERT_TRUE(live);
  // The splat is already marked as baked, but the picture takes it in only when screen() draws
  // below.
  EXPECT_EQ(l.splodgeSnapshot->bakeCount(), 0) << "baked at the next draw";
  auto baked = screen();
  EXPECT_EQ(l.splodgeSnapshot->bakeCount(), 1);
  // Blending through the picture rounds differently from blending live, so up to 3 of 255 a
  // channel is let pass.
  EXPECT_LE(sameScreen(live.get(), baked.get()), 3) << "baking it changes nothing on screen";
  // It lands on the same spot with the first already in the picture, so a wrong blend of the
  // overlap would show.
  fx().juiceSplat(qv::Vec2{160, 240}, 1, false);
  auto second = std::dynamic_pointer_cast<qv::Sprite>(l.splodges->child(1));
  ASSERT_TRUE(second);
  // Emptied so that the check after the second run cannot pass on the first splat's screen.
  live.reset();
  playOut(second);
  ASSERT_TRUE(live);
  baked = screen();
  EXPECT_EQ(l.splodgeSnapshot->bakeCount(), 2);
  EXPECT_LE(sameScreen(live.get(), baked.get()), 3) << "laid over the first in the picture as it was live";
  EXPECT_EQ(l.splodgeSnapshot->redrawCount(), redraws) << "the picture is never redrawn whole for a splat";
  // Ten further frames would reveal a splat being baked again.
  h().frames(10);
  h().engine().render();
  EXPECT_EQ(l.splodgeSnapshot->bakeCount(), 2) << "each splat is baked once";
  EXPECT_EQ(l.splodge3Snapshot->bakeCount(), 0);
}

TEST_F(LayersTree, DestroyRemovesTheTreeAndLeavesEffectsInert) {
  toGame();
  // Copies are kept because layers() gives the new creation's tree after the reload.
  auto root = layers().root;
  auto gui = layers().gui;
  // A jolt takes its steps 30 to 120 ms after the call, so some are still due when the scene is
  // left and must do no harm to a tree that is gone.
  fx().shake();
  h().engine().scenes().gotoScene("reload");
  h().advance(100);
  EXPECT_TRUE(root->isRemoved());
  EXPECT_TRUE(gui->isRemoved()) << "overlays go with it";
  EXPECT_EQ(root->parent(), nullptr);
  h().advance(2000);
  ASSERT_EQ(scene(), "gameplay") << "the reload comes back";
  // The old root is still held here, so the new one cannot reuse its address and the comparison is
  // sound.
  EXPECT_NE(layers().root, root) << "a fresh tree per creation";
  EXPECT_EQ(layers().root->parent(), &h().engine().stage());
}

// A bare Layers, with no game entered, has no groups to put anything in, so the calls must return
// without effect. destroy() runs twice to show that it can be repeated, and the refused cross and
// null snapshot show that nothing was made on the way.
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
