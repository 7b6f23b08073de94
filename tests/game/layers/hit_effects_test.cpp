// The hit effects: what each one draws, where it goes, how long it lives, and the splats that
// stay.
#include <gtest/gtest.h>

#include <set>

#include "engine/display/RectShape.h"
#include "engine/display/Snapshot.h"
#include "engine/display/Sprite.h"
#include "game/app/App.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Helpers.h"
#include "tests/game/layers/LayersFixture.h"

namespace quorvel::test {
namespace {

// Effects are fired into a running game, their new objects are looked up in the layer they belong
// to, and a virtual clock is stepped to the moment they must vanish or stand still. Sizes, offsets
// and directions vary from call to call, so most checks are ranges with a tiny tolerance for
// rounding. Time moves only through h(), at about 16.7 ms a frame, so a lifetime turns into an
// exact frame count. The tests hold effects by shared pointer, which lets them ask a removed
// object for its last state.
class HitEffectsTest : public LayersFixture {
 protected:
  static constexpr qv::Color kJuice{0.9f, 0.3f, 0.1f, 1.f};
  // Gives null when the object is not a sprite.
  static std::shared_ptr<qv::Sprite> sprite(const std::shared_ptr<qv::DisplayObject>& o) {
    return std::dynamic_pointer_cast<qv::Sprite>(o);
  }
  // Compares ten times the value with the nearest whole number: 0.35 gives 3.5 against 4 and
  // fails. The tolerance is needed because tenths such as 0.3 have no exact binary form.
  static bool isTenth(double v) { return std::abs(v * 10 - std::round(v * 10)) < 1e-9; }
};

TEST_F(HitEffectsTest, ParticleBurstsFlyUpThenFallAwayAndGo) {
  toGame();
  fx().setJuiceColor(kJuice);
  const qv::Vec2 at{160, 300};
  std::vector<std::shared_ptr<qv::DisplayObject>> all;
  for (int burst = 0; burst < 6; ++burst) {
    // Earlier bursts are still in the layer, since no time passes in this loop, so one burst's
    // size is the growth of the count.
    const std::size_t before = named(*layers().foreground, "particle").size();
    fx().particleBurst(at);
    const std::size_t n = named(*layers().foreground, "particle").size() - before;
    EXPECT_GE(n, 5u);
    EXPECT_LE(n, 10u);
  }
  all = named(*layers().foreground, "particle");
  std::set<std::string> kinds;
  for (const auto& p : all) {
    auto s = sprite(p);
    ASSERT_TRUE(s);
    kinds.insert(s->frameName());
    EXPECT_TRUE(isTenth(p->xScale()) && p->xScale() >= 0.3 - 1e-9 && p->xScale() <= 0.7 + 1e-9) << p->xScale();
    // Only the "particle" frame takes the juice colour; the impact frame keeps white, which leaves
    // its picture untinted.
    const qv::Color expected = s->frameName() == "particle" ? kJuice : qv::Color{1.f, 1.f, 1.f, 1.f};
    EXPECT_EQ(p->tint(), expected) << s->frameName();
  }
  // Six bursts of at least five give 30 or more particles, enough for both frames to turn up.
  EXPECT_EQ(kinds, (std::set<std::string>{"particle", "impactParticle"}));
  // The shortest flight is 6 x 50 ms: everything still flies just before it.
  h().advance(100);
  // y grows downwards, so the upper half means a y no greater than the start.
  for (const auto& p : all) EXPECT_LE(p->y(), at.y + 1e-9) << "thrown into the upper half";
  // 100 + 183 = 283 ms, one frame short of 300.
  h().advance(183);
  for (const auto& p : all) EXPECT_FALSE(p->isRemoved());
  // The longest is 6 x 200 ms.
  h().advance(1200 - 283 + 2 * qv::kFrameMs);
  for (const auto& p : all) EXPECT_TRUE(p->isRemoved());
  EXPECT_TRUE(named(*layers().foreground, "particle").empty());
}

TEST_F(HitEffectsTest, ParticlesAndSplatsTakeTheBloodColourInAllBloodMode) {
  toGame();
  fx().setJuiceColor(kJuice);
  // Set after the juice colour, so the test shows the mode winning over a colour already chosen.
  app().env.gameSettings.allBlood = true;
  for (int i = 0; i < 4; ++i) fx().particleBurst({100, 100});
  fx().juiceSplat(qv::Vec2{100, 100});
  for (const auto& p : named(*layers().foreground, "particle")) {
    if (sprite(p)->frameName() == "particle") {
      EXPECT_EQ(p->tint(), RuntimeSwitches::allBloodColor());
    }
  }
  // With no layer argument a splat goes to the lower layer, splodges.
  EXPECT_EQ(layers().splodges->child(0)->tint(), RuntimeSwitches::allBloodColor());
}

TEST_F(HitEffectsTest, ImpactFlashPlaysOrStandsForItsTime) {
  toGame();
  struct Case { bool play; int lastFrameThere; };
  // At 16.7 ms a frame 200 ms is 12 frames and 100 ms is 6, so the last frames with the flash
  // still there are 11 and 5.
  for (auto c : {Case{true, 11}, Case{false, 5}}) {  // 200 ms and 100 ms
    fx().impactFlash({80, 90}, c.play);
    auto flash = named(*layers().background, "impactFlash").back();
    auto s = sprite(flash);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->isPlaying(), c.play);
    EXPECT_EQ(s->numFrames(), 3);
    // Read before the clock moves, so both kinds still show their first frame.
    EXPECT_EQ(s->frameName(), "impactFrame01");
    EXPECT_EQ(flash->position(), (qv::Vec2{80, 90}));
    EXPECT_GE(flash->rotation(), 1);
    EXPECT_LE(flash->rotation(), 360);
    h().frames(c.lastFrameThere);
    EXPECT_FALSE(flash->isRemoved()) << c.play;
    h().frames(1);
    EXPECT_TRUE(flash->isRemoved()) << c.play;
  }
}

TEST(SplatFrames, EachVariantIsItsWholeFrameSet) {
  for (int v = 1; v <= 3; ++v) {
    // The names count from zero: index 9 ends in 00009 and the last of the 19 in 00018.
    const auto frames = HitEffects::splatFrames(v);
    ASSERT_EQ(frames.size(), 19u);
    EXPECT_EQ(frames.front(), "shareSplat0" + std::to_string(v) + "_00000");
    EXPECT_EQ(frames[9], "shareSplat0" + std::to_string(v) + "_00009");
    EXPECT_EQ(frames.back(), "shareSplat0" + std::to_string(v) + "_00018");
  }
  const auto cross = HitEffects::impactCrossFrames();
  ASSERT_EQ(cross.size(), 50u);
  EXPECT_EQ(cross[0], "impactXFrame01");
  EXPECT_EQ(cross[1], "impactXFrame02");
  // The hold is made by repeating one name 46 times, at indexes 2 to 47, between two opening and
  // two closing frames.
  for (std::size_t i = 2; i < 48; ++i) EXPECT_EQ(cross[i], "impactXFrame03") << i;
  EXPECT_EQ(cross[48], "impactXFrame04");
  EXPECT_EQ(cross[49], "impactXFrame05");
}

TEST_F(HitEffectsTest, JuiceSplatsLandNearTheirPointAndStay) {
  toGame();
  fx().setJuiceColor(kJuice);
  struct Case { std::optional<qv::Vec2> at; double scale; bool upper; };
  // Each layer gets two of the four cases, ten splats each, which is where the 20 children a layer
  // below come from.
  const Case cases[] = {{qv::Vec2{100, 200}, 0.5, true}, {qv::Vec2{300, 20}, 1.0, false},
                        {std::nullopt, 1.0, false}, {std::nullopt, 0.2, true}};
  std::set<double> mirrors;
  for (const Case& c : cases) {
    for (int i = 0; i < 10; ++i) {
      fx().juiceSplat(c.at, c.scale, c.upper);
      const auto& layer = c.upper ? layers().splodges3 : layers().splodges;
      auto s = sprite(layer->children().back());
      ASSERT_TRUE(s);
      EXPECT_EQ(s->numFrames(), 19);
      EXPECT_TRUE(s->isPlaying());
      EXPECT_DOUBLE_EQ(s->alpha(), 0.2);
      EXPECT_EQ(s->tint(), kJuice);
      // A mirrored splat has a negative x scale, so only its size is compared here: a scale of 0.2
      // gives 0.6 either way. The sign is gathered in mirrors.
      EXPECT_DOUBLE_EQ(std::abs(s->xScale()), 3 * c.scale);
      EXPECT_DOUBLE_EQ(s->yScale(), 3 * c.scale);
      mirrors.insert(s->xScale() > 0 ? 1 : -1);
      if (c.at) {
        const double d = distanceBetween(s->position(), *c.at);
        EXPECT_GE(d, 1 - 1e-9);
        EXPECT_LE(d, 20 + 1e-9);
      } else {
        // Without a point the splat starts from a random place on the screen, from 1 up to the
        // width or height, and is then shifted by up to 20 units. It may therefore lie slightly
        // off screen, down to -19.
        EXPECT_GE(s->x(), 1 - 20 - 1e-9);
        EXPECT_LE(s->x(), env().W + 20 + 1e-9);
        EXPECT_GE(s->y(), 1 - 20 - 1e-9);
        EXPECT_LE(s->y(), env().H + 20 + 1e-9);
      }
    }
  }
  EXPECT_EQ(mirrors, (std::set<double>{-1, 1})) << "mirrored about half the time";
  EXPECT_EQ(layers().splodges->numChildren(), 20u);
  EXPECT_EQ(layers().splodges3->numChildren(), 20u);
  h().advance(5000);
  EXPECT_EQ(layers().splodges->numChildren(), 20u) << "splats stay for the life";
  auto last = sprite(layers().splodges->children().back());
  EXPECT_FALSE(last->isPlaying());
  // Frames count from one here, so 19 is the last one and the splat rests on it.
  EXPECT_EQ(last->frame(), 19);
}

// Two counters tell the story: reducedLiveDraws goes up by one for a draw that sends live splats
// through the reduced picture, bakeCount by one for a splat laid into the full picture. The screen
// is about 182,000 square units, so the limit is about 273,000. A full splat covers 150,000, and
// two grown ones pass it. The launch's two cover (0.25 + 0.49) x 150,000 = 111,000.
TEST_F(HitEffectsTest, ADeathsBurstOfSplatsIsDrawnReducedUntilBakedALaunchsSplatsAreNot) {
  // The screen is 320 x 569 units; a splat three times its size covers about 375 x 400 of
  // them when grown. A launch's two small splats stay far under a screen and a half of fill;
  // a death's forty go over it as soon as a few have grown.
  toGame();
  fx().setJuiceColor(kJuice);
  auto& upper = *layers().splodge3Snapshot;
  auto& lower = *layers().splodgeSnapshot;
  // Every third frame drawn (the splats animate on the game clock either way).
  auto drawEveryThird = [&](int draws) {
    // Stepping the clock alone draws nothing, and baking happens in a draw, so render() must be
    // called. Each round is 50 ms.
    for (int i = 0; i < draws; ++i) {
      h().frames(3);
      h().engine().render();
    }
  };
  fx().juiceSplat(qv::Vec2{100, 200}, 0.5, true);
  fx().juiceSplat(qv::Vec2{220, 300}, 0.7, true);
  drawEveryThird(20);  // 1000 ms: both grown and baked
  EXPECT_EQ(upper.reducedLiveDraws(), 0) << "a launch's splats are drawn as they are";
  EXPECT_EQ(upper.bakeCount(), 2);
  for (int i = 0; i < 40; ++i) fx().juiceSplat(std::nullopt, 1.0, false);
  drawEveryThird(10);  // 500 ms: all growing
  EXPECT_EQ(lower.reducedLiveDraws(), 10) << "the burst goes through the reduced picture while it grows";
  EXPECT_EQ(lower.bakeCount(), 0);
  drawEveryThird(10);  // 1000 ms: every splat at its last frame, being baked at full resolution
  EXPECT_GE(lower.bakeCount(), 2);
  // Forty splats at two a draw need 20 draws, so these are enough even without the ones baked just
  // before.
  drawEveryThird(20);  // two a draw on the software renderer, which these tests draw with
  EXPECT_EQ(lower.bakeCount(), 40);
  const int atEnd = lower.reducedLiveDraws();
  drawEveryThird(2);
  EXPECT_EQ(lower.reducedLiveDraws(), atEnd) << "nothing is left live";
  EXPECT_EQ(upper.reducedLiveDraws(), 0);
  EXPECT_EQ(layers().state()["reducedLiveDraws"]["splodges"], atEnd);
}

TEST_F(HitEffectsTest, AFlySplatIsDarkUnscaledAndUpper) {
  toGame();
  fx().flySplat({50, 400});
  ASSERT_EQ(layers().splodges3->numChildren(), 1u);
  auto s = sprite(layers().splodges3->child(0));
  ASSERT_TRUE(s);
  // No juice colour is set here: a fly's splat is plain black. It shares the alpha and the 1 to 20
  // unit offset of the juice splats, but not their threefold size.
  EXPECT_EQ(s->tint(), (qv::Color{0.f, 0.f, 0.f, 1.f}));
  EXPECT_DOUBLE_EQ(s->alpha(), 0.2);
  EXPECT_DOUBLE_EQ(s->xScale(), 1);
  EXPECT_DOUBLE_EQ(s->yScale(), 1);
  const double d = distanceBetween(s->position(), {50, 400});
  EXPECT_GE(d, 1 - 1e-9);
  EXPECT_LE(d, 20 + 1e-9);
}

TEST_F(HitEffectsTest, SpeedLinesStreakAwayFromThePoint) {
  toGame();
  const qv::Vec2 at{160, 240};
  const double dir = 300;
  fx().speedLines(at, dir);
  auto lines = named(*layers().background, "speedLine");
  ASSERT_EQ(lines.size(), 4u);
  const qv::Color ink = app().colorSchemes.get("text");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto r = std::dynamic_pointer_cast<qv::RectShape>(lines[i]);
    ASSERT_TRUE(r);
    const double s = distanceBetween(r->position(), at);
    const double towards = directionAngle(at, r->position());
    EXPECT_GE(s, 60 - 1e-9);
    EXPECT_LE(s, 100 + 1e-9);
    // With a distance of 60 to 100 the lines are 10 to 50 units long.
    EXPECT_NEAR(r->width(), s - 50, 1e-9) << "50 units short of the point";
    EXPECT_DOUBLE_EQ(r->height(), 2);
    EXPECT_EQ(r->tint(), ink);
    // The rectangle is turned exactly opposite to the direction in which it lies from the point.
    EXPECT_NEAR(absAngle(r->rotation() - towards), 180, 1e-6) << "points back at the point";
    const double limit = i == 0 ? 1e-6 : 45 + 1e-6;  // the first exactly along the direction
    EXPECT_LE(std::abs(smallestAngleDiff(towards, dir)), limit) << i;
  }
  // They wait 50..100 ms, then shrink while sliding out over 350..550 ms.
  const double start = distanceBetween(lines[0]->position(), at);
  h().frames(2);
  EXPECT_DOUBLE_EQ(lines[0]->xScale(), 1) << "not before 50 ms";
  // About 433 ms in, even the longest wait is over. A quick line may already have ended at 50 +
  // 350 = 400 ms; its last position and scale can still be read.
  h().advance(400);
  EXPECT_GT(distanceBetween(lines[0]->position(), at), start);
  EXPECT_LT(lines[0]->xScale(), 1);
  // The slowest line ends at 100 + 550 = 650 ms; two frames are added as slack.
  h().advance(650 - 433 + 2 * qv::kFrameMs);
  for (const auto& l : lines) EXPECT_TRUE(l->isRemoved());
}

TEST_F(HitEffectsTest, EyePopsFlyOutToTheirSideAndFallAway) {
  toGame();
  const qv::Vec2 at{160, 300};
  for (int side : {-1, 1}) {
    fx().eyePop(at, side);
    // Eyes hang directly in moveGroup, so the newest child is the one just made.
    auto eye = layers().moveGroup->children().back();
    ASSERT_EQ(eye->name, "eyePop");
    auto* g = eye->asGroup();
    ASSERT_EQ(g->numChildren(), 2u);
    EXPECT_EQ(sprite(g->child(0))->frameName(), "eyeBig");
    EXPECT_EQ(sprite(g->child(1))->frameName(), "eyeBigPupil");
    // The pupil sits 12 to 18 units towards the eye's own side.
    EXPECT_NEAR(g->child(1)->x(), 15 * side, 3 + 1e-9);
    EXPECT_EQ(eye->position(), (qv::Vec2{at.x + 20 * side, at.y}));
  }
  auto kids = named(*layers().moveGroup, "eyePop");
  ASSERT_EQ(kids.size(), 2u);
  h().frames(3);  // 50 ms: every rise lasts at least that long
  for (const auto& e : kids) EXPECT_LT(e->y(), at.y);
  EXPECT_LT(kids[0]->x(), at.x - 20) << "the left eye goes left";
  EXPECT_GT(kids[1]->x(), at.x + 20) << "the right eye goes right";
  // The last fall can take 100 x 200 ms after 300 ms of rising and falling and a 300 ms pause.
  h().advance(20600 + 4 * qv::kFrameMs);
  for (const auto& e : kids) {
    EXPECT_TRUE(e->isRemoved());
    EXPECT_GT(e->y(), at.y + 700) << "fell off the bottom";
  }
}

TEST_F(HitEffectsTest, ImpactCrossShowsOnceALifeFor800Ms) {
  toGame();
  // Starts the life explicitly, so the first cross is allowed whatever happened while the game was
  // being entered.
  fx().newLife();
  EXPECT_TRUE(fx().impactCross({100, 100}));
  EXPECT_FALSE(fx().impactCross({120, 100})) << "once a life";
  auto crosses = named(*layers().foreground, "impactCross");
  ASSERT_EQ(crosses.size(), 1u);
  auto s = sprite(crosses[0]);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->numFrames(), 50);
  EXPECT_TRUE(s->isPlaying());
  // 47 frames are about 783 ms; the 48th reaches 800.
  h().frames(47);
  EXPECT_FALSE(s->isRemoved());
  h().frames(1);  // 800 ms
  EXPECT_TRUE(s->isRemoved());
  // The cross is allowed again because of this call, not because the first one has gone.
  fx().newLife();
  EXPECT_TRUE(fx().impactCross({100, 100})) << "a new life";
}

}  // namespace
}  // namespace quorvel::test
