// The sky behind the play field: gradient levels and their fades, clouds, contrails that carry
// on across game scenes, the Christmas snow, and the two helpers it runs on (colour blends and
// delays on the transition clock).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/RectShape.h"
#include "engine/display/Sprite.h"
#include "game/characters/Objects.h"
#include "game/gameplay/Gameplay.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/TransitionColor.h"
#include "game/presentation/TransitionTimer.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

// The blend and timer tests step a bare clock frame by frame, while the sky tests launch a whole
// game, let it reach the gameplay scene and read the live BackgroundScene. Both wait in virtual
// time, so the numbers of milliseconds and frames decide which side of a deadline a check falls
// on. What must outlast a scene is read from App after a reload. Red and blue serve as blend ends
// because one component falls exactly as the other rises; red also marks an object by hand, to
// show whether anything writes its tint afterwards.
constexpr qv::Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

// Alpha is not compared, since opacity has checks of its own. A tolerance of 0 demands exactly the
// wanted components, which suits values that are copied or finished rather than computed halfway.
// The checks are non-fatal, so one call can report several wrong components, each labelled with
// `what`.
void expectColor(const qv::Color& got, const qv::Color& want, float tolerance, const char* what) {
  EXPECT_NEAR(got.r, want.r, tolerance) << what;
  EXPECT_NEAR(got.g, want.g, tolerance) << what;
  EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

// The engine's frame phases that the helpers use, driven by hand.
class FrameLoop : public ::testing::Test {
 protected:
  // One step is 1/60 s, so 9 frames make 150 ms. The clock moves first because both updates
  // receive its new time; transitions run before the frame listeners.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.step();
      transitions.update(clock.nowMs());
      listeners.update(clock.nowMs());
    }
  }
  // Members are built in the order they are declared: the guard needs the log, and the transitions
  // and listeners need the guard. Reordering these lines would hand out references to objects not
  // yet built.
  qv::Log log;
  qv::ErrorGuard guard{log};
  qv::Clock clock;
  qv::Transitions transitions{guard};
  qv::FrameListeners listeners{guard};
};

using TransitionColorTest = FrameLoop;

TEST_F(TransitionColorTest, BlendsEachComponentWithItsEasing) {
  TransitionColorOptions o{.startColor = {0.2f, 0.4f, 1.f, 1}, .endColor = {1.f, 0.f, 0.5f, 1},
                           .time = 1000};
  struct Case { qv::Easing easing; double elapsed, progress; };
  for (auto c : {Case{qv::Easing::Linear, 250, 0.25}, Case{qv::Easing::Linear, 0, 0},
                 Case{qv::Easing::OutQuad, 500, 0.75}, Case{qv::Easing::InQuad, 500, 0.25},
                 Case{qv::Easing::Linear, 1000, 1}, Case{qv::Easing::Linear, 5000, 1}}) {
    o.transition = c.easing;
    qv::Color got = TransitionColor::blend(o, c.elapsed);
    qv::Color want{static_cast<float>(0.2 + 0.8 * c.progress), static_cast<float>(0.4 - 0.4 * c.progress),
                   static_cast<float>(1 - 0.5 * c.progress), 1};
    expectColor(got, want, 1e-5f, qv::easingName(c.easing).data());
  }
}

// The colour is set by start() itself, before any frame has run. From there 9 frames reach 150 of
// 300 ms, half way, and 19 frames reach about 317 ms, just past the end.
TEST_F(TransitionColorTest, EndsOnTheEndColourAndStops) {
  TransitionColor colors(listeners, clock);
  auto rect = qv::newRect(10, 10);
  rect->setAlpha(0.6);
  colors.start(rect, {.startColor = kRed, .endColor = kBlue, .time = 300});
  expectColor(rect->tint(), kRed, 1e-6f, "the start colour at once");
  frames(9);  // 150 ms
  EXPECT_NEAR(rect->tint().r, 0.5, 0.01);
  EXPECT_NEAR(rect->tint().b, 0.5, 0.01);
  frames(10);
  expectColor(rect->tint(), kBlue, 0, "exactly the end colour");
  EXPECT_FALSE(colors.isRunning(rect.get()));
  // The per-frame listener must go with the blend, or finished blends would pile up and keep
  // writing the tint.
  EXPECT_EQ(listeners.count(), 0u);
  EXPECT_DOUBLE_EQ(rect->alpha(), 0.6) << "the object's own opacity is left alone";
  // A tint set by hand after the end shows up any late write: a blend still alive would turn it
  // back to blue.
  rect->setFillColor(kRed);
  frames(5);
  expectColor(rect->tint(), kRed, 0, "a finished blend writes no more");
}

// The first blend would last 1000 ms, and its replacement starts after 100 ms and takes 200.
// Waiting 13 and then 60 more frames passes the moment the first would have ended, so a replaced
// blend that was merely hidden would show up as blue.
TEST_F(TransitionColorTest, AtMostOneBlendPerObject) {
  TransitionColor colors(listeners, clock);
  auto sprite = qv::newRect(4, 4);
  auto other = qv::newRect(4, 4);
  colors.start(sprite, {.startColor = kRed, .endColor = kBlue, .time = 1000});
  colors.start(other, {.startColor = kRed, .endColor = kBlue, .time = 1000});
  frames(6);
  const qv::Color green{0, 1, 0, 1};
  colors.start(sprite, {.startColor = kBlue, .endColor = green, .time = 200});
  EXPECT_EQ(colors.running(), 2u);
  EXPECT_EQ(listeners.count(), 2u) << "the first blend of the sprite is gone";
  frames(13);
  expectColor(sprite->tint(), green, 0, "the second blend wins");
  frames(60);
  expectColor(sprite->tint(), green, 0, "the first never comes back");
  expectColor(other->tint(), kBlue, 0, "another object keeps its own blend");
}

// Removal and cancelAll() are two separate ways to end a blend early. After removeSelf() the test
// still holds the rectangle, so the blend has to notice the removal itself and cannot rely on the
// object being freed.
TEST_F(TransitionColorTest, StopsQuietlyWhenTheObjectGoes) {
  TransitionColor colors(listeners, clock);
  auto group = std::make_shared<qv::Group>();
  auto rect = qv::newRect(4, 4);
  group->insert(rect);
  colors.start(rect, {.startColor = kRed, .endColor = kBlue, .time = 1000});
  rect->removeSelf();
  frames(3);
  EXPECT_EQ(listeners.count(), 0u);
  EXPECT_FALSE(colors.isRunning(rect.get()));
  auto kept = qv::newRect(4, 4);
  colors.start(kept, {.startColor = kRed, .endColor = kBlue, .time = 1000});
  // No frame has run since start(), so the tint left behind is still the start colour.
  colors.cancelAll();
  frames(3);
  expectColor(kept->tint(), kRed, 0, "cancelled where it was");
}

using TransitionTimerTest = FrameLoop;

// With a 300 ms delay, 12 frames use up 200 ms and the 60 paused frames count for nothing. Five
// more frames make about 283 ms, still too early, and two more make about 317 ms, so the call has
// to fall within those last two.
TEST_F(TransitionTimerTest, RunsOnceAfterItsTimeAndHoldsDuringThePause) {
  int calls = 0;
  transitionTimer(transitions, 300, [&] { ++calls; });
  frames(12);  // 200 ms
  transitions.pauseAll();
  frames(60);  // a long freeze
  EXPECT_EQ(calls, 0) << "the transition clock stood still";
  transitions.resumeAll();
  frames(5);
  EXPECT_EQ(calls, 0);
  frames(2);
  EXPECT_EQ(calls, 1);
  frames(60);
  EXPECT_EQ(calls, 1) << "once only";
}

// Each callback adds a different power of ten, so the sum tells which ones ran: 1 for the timer
// cancelled through its owner, 10 for the one cancelled by id, 100 for the one whose owner was
// removed, 1000 for the zero delay.
TEST_F(TransitionTimerTest, CancelledWithItsObjectsTransitions) {
  int calls = 0;
  auto owner = qv::newRect(1, 1);
  transitionTimer(transitions, owner, 100, [&] { ++calls; });
  auto id = transitionTimer(transitions, 100, [&] { calls += 10; });
  transitions.cancelFor(owner);
  transitions.cancel(id);
  auto gone = qv::newRect(1, 1);
  transitionTimer(transitions, gone, 100, [&] { calls += 100; });
  gone->removeSelf();
  transitionTimer(transitions, 0, [&] { calls += 1000; });
  frames(20);
  EXPECT_EQ(calls, 1000) << "only the zero delay ran, on the next frame";
}

// --- the sky in a real game scene ---

class BackgroundTest : public GameFixture {
 protected:
  // Launches a new game at the given local time and waits 5100 ms, by which time the gameplay
  // scene has to be up. The time matters because the colour scheme follows the hour.
  void toGame(std::string clock = "2026-06-15T12:00") {
    qv::test::HarnessOptions options;
    options.clock = std::move(clock);
    launch(options);
    h().advance(5100);
    ASSERT_EQ(scene(), "gameplay");
    ASSERT_TRUE(sky());
  }
  // Replaces the gameplay scene with a new one by way of the "reload" scene. Raw pointers and
  // references taken from game() or sky() before this call belong to the old scene, so fetch them
  // again afterwards.
  void reload() {
    h().engine().scenes().gotoScene("reload");
    h().advance(100);
    ASSERT_EQ(scene(), "gameplay");
  }
  // The cast is unchecked and holds only while the current scene is the gameplay scene, which
  // toGame() and reload() assert.
  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
  BackgroundScene* sky() { return game().backgroundScene(); }
  qv::Color scheme(const std::string& entry) { return app().colorSchemes.get(entry); }
  // Character numbers count from 1, as the selectedCharacter setting does. Gives the first
  // character on page 3, or 0 when there is none, so a caller must check the result before
  // selecting it.
  int xmasCharacter() {
    for (int n = 1; n <= static_cast<int>(app().objects.objectData().size()); ++n)
      if (app().objects.getPage(n) == 3) return n;
    return 0;
  }
};

// Gradients, clouds and contrails hang in different layers, so each parent is checked as well as
// each colour. Colours are compared with tolerance 0 because they are taken straight from the
// scheme with no blend in between.
TEST_F(BackgroundTest, BuildsLevelOneOfTheScheme) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  BackgroundScene& bg = *sky();
  EXPECT_EQ(bg.levelCount(), 5);
  EXPECT_EQ(bg.level(), 1);
  for (int level = 1; level <= 5; ++level) {
    auto rect = bg.gradient(level);
    ASSERT_TRUE(rect);
    // The five gradients exist from the start and differ in visibility; a level change shows or
    // hides them instead of building new ones.
    EXPECT_EQ(rect->isVisible(), level == 1) << level;
    ASSERT_TRUE(rect->gradient());
    expectColor(rect->gradient()->top, scheme(BackgroundScene::topEntry(level)), 0, "top");
    expectColor(rect->gradient()->bottom, scheme(BackgroundScene::bottomEntry(level)), 0, "bottom");
    EXPECT_EQ(rect->parent(), game().layers().backgroundColor.get()) << "behind the camera";
  }
  EXPECT_EQ(bg.group()->parent(), game().layers().background.get());
  EXPECT_EQ(bg.clouds().clouds().size(), 10u);
  for (const auto& c : bg.clouds().clouds()) {
    expectColor(c.sprite->tint(), scheme("clouds01"), 0, "cloud tint");
    EXPECT_DOUBLE_EQ(c.sprite->xScale(), c.scale);
    auto* sprite = dynamic_cast<qv::Sprite*>(c.sprite.get());
    ASSERT_TRUE(sprite) << "drawn from the game sheet";
    EXPECT_FALSE(sprite->isPlaying());
    // rfind with position 0 can match only at the start, so this is a prefix test: the frame name
    // has to begin with "cloud0", whichever cloud was picked.
    EXPECT_EQ(sprite->frameName().rfind("cloud0", 0), 0u) << sprite->frameName();
  }
  for (int n : {1, 2}) {
    auto line = bg.plane(n).line();
    ASSERT_TRUE(line);
    // The contrail sits in a group of its own inside the background layer, hence the two parents.
    EXPECT_EQ(line->parent()->parent(), game().layers().background.get());
    EXPECT_DOUBLE_EQ(line->alpha(), 0.6);
    EXPECT_DOUBLE_EQ(line->width(), app().env.W + 100);
    expectColor(line->tint(), scheme("clouds01"), 0, "contrail tint");
  }
  EXPECT_EQ(bg.snow(), nullptr) << "no snow without a Christmas character";
  EXPECT_FALSE(h().find("snow"));
}

// Requests below 1 show level 1 and requests above 5 show level 5. The list ends on 5 on purpose,
// since the second half of the test repeats the level then on show.
TEST_F(BackgroundTest, LevelRequestsAreClampedAndARepeatDoesNothing) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  BackgroundScene& bg = *sky();
  struct Case { int asked, shown; };
  for (auto c : {Case{9, 5}, Case{3, 3}, Case{0, 1}, Case{-4, 1}, Case{5, 5}}) {
    // Without animation the switch has to be complete on return, so visibility is checked before
    // any frame runs.
    bg.showCorrectBG(c.asked, false);
    EXPECT_EQ(bg.level(), c.shown) << c.asked;
    for (int level = 1; level <= 5; ++level)
      EXPECT_EQ(bg.gradient(level)->isVisible(), level == c.shown) << c.asked << " " << level;
    h().advance(50);
  }
  expectColor(bg.clouds().clouds().front().sprite->tint(), scheme("clouds05"), 0, "instant change");
  // Asking again for the level on show starts nothing: the clouds keep a colour set by hand.
  auto cloud = bg.clouds().clouds().front().sprite;
  cloud->setTint(kRed);
  bg.showCorrectBG(5, true);
  // 7 is clamped to 5 first and only then counts as a repeat; comparing the raw number would start
  // a fade from level 5 to itself.
  bg.showCorrectBG(7, true);
  // Checked along the way: a fade would show on the sky's opacity or another level's sky.
  for (int step = 0; step < 3; ++step) {
    h().advance(500);
    EXPECT_DOUBLE_EQ(bg.gradient(5)->alpha(), 1) << "no fade of the sky on show";
    for (int level = 1; level <= 4; ++level)
      EXPECT_FALSE(bg.gradient(level)->isVisible()) << level;
  }
  expectColor(cloud->tint(), kRed, 0, "no colour change was started");
}

// The change takes two parts of 1000 ms. The new sky first fades in over the old one, which stays
// opaque so that nothing shows through, and then the hidden old one fades out. The waits of 500,
// 520, 500 and 520 ms look at the middle and just past the end of each part.
TEST_F(BackgroundTest, ALevelChangeFadesTheNewSkyInThenTheOldOneOut) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  BackgroundScene& bg = *sky();
  auto oldSky = bg.gradient(1), newSky = bg.gradient(2);
  auto cloud = bg.clouds().clouds().front().sprite;
  auto contrail = bg.plane(2).line();
  bg.showCorrectBG(2, true);
  EXPECT_TRUE(newSky->isVisible());
  EXPECT_NEAR(newSky->alpha(), 0.01, 1e-9);
  auto& siblings = newSky->parent()->children();
  // The last child is drawn on top. Without this move a lower sibling would fade in unseen behind
  // the old sky.
  EXPECT_EQ(siblings.back(), newSky) << "the new sky comes to the front";
  h().advance(500);
  EXPECT_NEAR(newSky->alpha(), 0.5, 0.03);
  EXPECT_DOUBLE_EQ(oldSky->alpha(), 1) << "the old sky stays whole meanwhile";
  qv::Color mid = cloud->tint();
  qv::Color c1 = scheme("clouds01"), c2 = scheme("clouds02");
  // Half way through, the tint should be the average of both scheme colours; with red at 0.8 and
  // 0.6 that would be 0.7.
  EXPECT_NEAR(mid.r, (c1.r + c2.r) / 2, 0.03);
  h().advance(520);
  EXPECT_DOUBLE_EQ(newSky->alpha(), 1);
  // At 1020 ms the old sky has just begun to fade, so it is still visible though fully covered.
  EXPECT_TRUE(oldSky->isVisible());
  expectColor(cloud->tint(), c2, 0, "clouds at the new colour");
  expectColor(contrail->tint(), c2, 0, "contrails too");
  h().advance(500);
  EXPECT_NEAR(oldSky->alpha(), 0.5, 0.03);
  h().advance(520);
  EXPECT_FALSE(oldSky->isVisible());
  // A sky left at alpha 0 would stay unseen when a later instant change only made it visible.
  EXPECT_DOUBLE_EQ(oldSky->alpha(), 1) << "reset for the next time it shows";
  EXPECT_TRUE(newSky->isVisible());
}

// The fades run on the transition clock, so pausing that clock freezes the opacity however long
// the wait. A new change during a running one completes the old one at once: level 1 is hidden and
// level 2 is opaque before level 3 starts to fade in over it.
TEST_F(BackgroundTest, TheHitStopHoldsTheFadesAndAQuickSecondChangeSettlesTheFirst) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  BackgroundScene& bg = *sky();
  bg.showCorrectBG(2, true);
  h().advance(300);
  double alpha = bg.gradient(2)->alpha();
  h().engine().transitions().pauseAll();
  h().advance(2000);
  EXPECT_DOUBLE_EQ(bg.gradient(2)->alpha(), alpha);
  h().engine().transitions().resumeAll();
  bg.showCorrectBG(3, true);  // the first change is still running
  EXPECT_FALSE(bg.gradient(1)->isVisible());
  EXPECT_DOUBLE_EQ(bg.gradient(2)->alpha(), 1);
  // Two parts of 1000 ms and some slack, so the second change is over and the reset opacities can
  // be checked.
  h().advance(2100);
  for (int level = 1; level <= 5; ++level) {
    EXPECT_EQ(bg.gradient(level)->isVisible(), level == 3) << level;
    EXPECT_DOUBLE_EQ(bg.gradient(level)->alpha(), 1) << level;
  }
}

// The cases run in order on one scene, and the level carries over from one to the next. Sequences
// 6, 12, 18 and 24 step to levels 2 to 5, and later multiples of 6 stay at 5. Sequence 7 comes
// before 6 and must leave level 1 alone, so the step depends on the exact number and not on having
// passed it.
TEST_F(BackgroundTest, SequenceNumbersStepTheSkyAtTheThresholds) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  ASSERT_TRUE(app().gameVars.sequenceChange);
  struct Case { int sequence, level; };
  for (auto c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{7, 1}, Case{6, 2}, Case{12, 3},
                 Case{18, 4}, Case{24, 5}, Case{30, 5}, Case{36, 5}}) {
    app().gameVars.sequenceChange(c.sequence);
    // Long enough for both parts of a fade, so each case starts from a settled sky.
    h().advance(2100);
    EXPECT_EQ(sky()->level(), c.level) << c.sequence;
  }
}

// A cloud moves left by 0.5 times its scale each frame, so the larger ones move faster: at scale
// 0.8, ten frames make 4 units. physicsPause stops that drift but not the contrails, of which the
// first grows by 1/54000 a frame.
TEST_F(BackgroundTest, CloudsDriftLeftButStandStillDuringTheHitStop) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  BackgroundScene& bg = *sky();
  std::vector<double> xs;
  for (const auto& c : bg.clouds().clouds()) xs.push_back(c.sprite->x());
  double grown = bg.plane(1).lengthFactor();
  app().gameVars.physicsPause = true;
  h().frames(30);
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_DOUBLE_EQ(bg.clouds().clouds()[i].sprite->x(), xs[i]);
  EXPECT_NEAR(bg.plane(1).lengthFactor(), grown + 30 / 54000.0, 1e-9) << "contrails keep growing";
  app().gameVars.physicsPause = false;
  h().frames(10);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const auto& c = bg.clouds().clouds()[i];
    EXPECT_NEAR(c.sprite->x(), xs[i] - 10 * 0.5 * c.scale, 1e-9);
  }
}

// One cloud is put just past -w and one 40 units short of it, so that a single second covers both
// sides of the limit.
TEST_F(BackgroundTest, ACloudPastTheLeftEdgeComesBackOnTheRight) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  const double w = app().env.W;
  auto& clouds = sky()->clouds().clouds();
  clouds[0].sprite->setX(-w - 1);
  clouds[1].sprite->setX(-w + 40);
  h().advance(1000);
  // Moved to twice the width at the check, and drifting again since.
  EXPECT_LE(clouds[0].sprite->x(), 2 * w);
  // At most 60 frames of drift can follow the move to 2 * w, which gives the lower bound: at scale
  // 1 that is 30 units left of it.
  EXPECT_GE(clouds[0].sprite->x(), 2 * w - 60 * 0.5 * clouds[0].scale - 1e-9);
  auto* sprite = dynamic_cast<qv::Sprite*>(clouds[0].sprite.get());
  ASSERT_TRUE(sprite);
  EXPECT_LE(sprite->frame(), 3);
  EXPECT_LT(clouds[1].sprite->x(), -w + 40) << "not past the edge yet: only drifting";
  EXPECT_GT(clouds[1].sprite->x(), -w);
}

// The contrails' start, angle and growth live in gameVars.planes, outside the scene, and a new
// scene builds its planes from those records.
TEST_F(BackgroundTest, ContrailsCarryOnAfterAReload) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  ASSERT_EQ(app().gameVars.planes.size(), 2u);
  // A copy, because the records themselves are used again by the next scene and are compared with
  // these values.
  const auto first = app().gameVars.planes;
  const double side = first[0].x > app().env.C.x ? 1 : -1;
  for (const auto& p : first) {
    // With the centre at x = 160 this asks for 161 * 1.25 = 201.25 units from the centre, about 41
    // past the screen edge, so the fixed end of the contrail is never in view.
    EXPECT_GE(std::abs(p.x - app().env.C.x), (app().env.C.x + 1) * 1.25) << "beyond the edge";
    EXPECT_EQ(p.x > app().env.C.x ? 1 : -1, side) << "both on one side";
    EXPECT_GE(p.rotation, -15);
    EXPECT_LE(p.rotation, 15);
  }
  EXPECT_EQ(first[0].y, 100);
  EXPECT_GE(first[1].y, 200);
  EXPECT_LE(first[1].y, 250);
  auto line = sky()->plane(2).line();
  // Scaling works from the anchor, so a contrail that starts on the right is anchored at its right
  // end and extends to the left.
  EXPECT_DOUBLE_EQ(line->anchorX(), side > 0 ? 1 : 0) << "grows from its off-screen end";
  h().frames(600);
  const double grown1 = sky()->plane(1).lengthFactor(), grown2 = sky()->plane(2).lengthFactor();
  EXPECT_GT(grown2, grown1) << "the second grows faster";
  reload();
  ASSERT_TRUE(line->isRemoved()) << "the old contrail went with its scene";
  auto& planes = app().gameVars.planes;
  ASSERT_EQ(planes.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(planes[i].x, first[i].x);
    EXPECT_EQ(planes[i].y, first[i].y);
    EXPECT_EQ(planes[i].rotation, first[i].rotation);
  }
  Plane& again = sky()->plane(2);
  // The 100 ms in reload() let the new contrail grow a few frames further, so the tolerance allows
  // ten frames at 2/54000 each.
  EXPECT_NEAR(again.lengthFactor(), grown2, 10 * 2 / 54000.0) << "carries on where it was";
  EXPECT_DOUBLE_EQ(again.line()->xScale(), again.lengthFactor());
  EXPECT_EQ(again.line()->x(), first[1].x);
  EXPECT_EQ(again.line()->rotation(), first[1].rotation);
}

// The record is edited between destroy() and create(): destroy() writes the current growth into
// it, so an earlier edit would be lost, and create() reads it back. At 1.999 so little growth is
// left that 30 frames are enough to start the fade.
TEST_F(BackgroundTest, AFullGrownContrailFadesAndStartsAgainSmall) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  Plane& plane = sky()->plane(2);
  plane.destroy();  // saves its record, as a teardown does
  app().gameVars.planes[1].lengthFactor = 1.999;
  game().layers().background->insert(plane.create(scheme("clouds01")));
  h().frames(30);
  EXPECT_TRUE(plane.fading());
  const double held = plane.lengthFactor();
  h().advance(2500);
  EXPECT_DOUBLE_EQ(plane.lengthFactor(), held) << "no growth while fading";
  // Half of the 5000 ms fade takes the opacity from 0.6 to about 0.3. The tolerance covers the
  // frames already spent fading before the wait began.
  EXPECT_NEAR(plane.line()->alpha(), 0.3, 0.05);
  h().advance(2600);
  EXPECT_FALSE(plane.fading());
  EXPECT_DOUBLE_EQ(plane.line()->alpha(), 0.6);
  // The restart must not go back to the 1.999 this contrail was created with, or it would fade
  // again almost at once.
  EXPECT_LT(plane.lengthFactor(), 0.02) << "starts again from small, not from where it was built";
  EXPECT_DOUBLE_EQ(plane.line()->xScale(), plane.lengthFactor());
}

// Snow is decided when the scene is built, so each change of character is followed by a reload.
// `snow` points into the first of those scenes and must not be used after the second reload.
TEST_F(BackgroundTest, SnowFallsOnlyForAChristmasCharacter) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  int xmas = xmasCharacter();
  ASSERT_GT(xmas, 0);
  app().playerData.settings().set("selectedCharacter", xmas);
  reload();
  ASSERT_TRUE(app().env.gameSettings.xmas);
  Snow* snow = sky()->snow();
  ASSERT_TRUE(snow);
  EXPECT_EQ(snow->group()->parent(), sky()->group().get());
  EXPECT_EQ(snow->flakeCount(), 30u);
  for (const auto& flake : snow->group()->children()) {
    expectColor(flake->tint(), scheme("snow01"), 0, "snow tint");
    EXPECT_GE(flake->xScale(), 0.1 - 1e-9);
    EXPECT_LE(flake->xScale(), 0.6 + 1e-9);
    EXPECT_GE(flake->x(), -10);
    EXPECT_LE(flake->x(), app().env.W + 200);
  }
  h().advance(500);
  // One flake has joined the 30 the scene started with, and the newest is the last child of the
  // group.
  EXPECT_EQ(snow->flakeCount(), 31u);
  auto newest = snow->group()->children().back();
  EXPECT_LT(newest->y(), 0) << "new flakes start above the screen";
  h().advance(16000);
  EXPECT_LT(snow->flakeCount(), 70u) << "flakes that reached the bottom are gone";
  EXPECT_GT(snow->flakeCount(), 10u);
  // A weak pointer, so the test itself does not keep the old snow alive. After the reload the
  // group may be freed or merely removed, and either is accepted.
  std::weak_ptr<qv::Group> snowGroup = snow->group();
  app().playerData.settings().set("selectedCharacter", 1);
  reload();
  EXPECT_TRUE(!snowGroup.lock() || snowGroup.lock()->isRemoved());
  EXPECT_EQ(sky()->snow(), nullptr);
}

// The reload comes while the fade has barely begun, so running transitions and colour blends still
// refer to the old sky when it is torn down.
TEST_F(BackgroundTest, TeardownLeavesNothingRunning) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  toGame();
  sky()->showCorrectBG(2, true);
  std::weak_ptr<qv::RectShape> oldSky = sky()->gradient(1);
  std::weak_ptr<qv::Group> clouds = sky()->clouds().group();
  reload();
  EXPECT_TRUE(oldSky.expired() || oldSky.lock()->isRemoved());
  EXPECT_TRUE(clouds.expired() || clouds.lock()->isRemoved());
  EXPECT_EQ(sky()->level(), 1) << "every creation starts at the first level";
  EXPECT_TRUE(sky()->gradient(1)->isVisible());
  // Five gradients and nothing more: the old scene left none of its own in this layer.
  EXPECT_EQ(game().layers().backgroundColor->numChildren(), 5u);
}

// The window at 08:00, 12:00 and 20:00 shows the first gradient of the hour's scheme.
TEST_F(BackgroundTest, TheSkyOnScreenFollowsTheHour) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated assets";
  struct Case { const char* clock; const char* family; };
  for (auto c : {Case{"2026-06-15T08:00", "morning"}, Case{"2026-06-15T12:00", "day"},
                 Case{"2026-06-15T20:00", "evening"}}) {
    toGame(c.clock);
    const std::string name = app().gameVars.colorScheme;
    // Schemes are named by family first, so a prefix test accepts any variant belonging to the
    // hour.
    EXPECT_EQ(name.rfind(c.family, 0), 0u) << c.clock << " " << name;
    h().advance(400);
    // Look at the sky itself: everything drawn over it goes (the clouds and planes, and the
    // rest of the game's layers, hazards and screens), all but the path from the stage down to
    // the sky on show.
    sky()->group()->setVisible(false);
    for (int n : {1, 2}) sky()->plane(n).line()->setVisible(false);
    // Climbs from the gradient to the stage and hides the siblings at each step. The ancestors
    // themselves stay visible, since hiding one would hide the sky too.
    for (qv::DisplayObject* o = sky()->gradient(1).get(); o && o->parent(); o = o->parent())
      for (const auto& sibling : o->parent()->children())
        if (sibling.get() != o) sibling->setVisible(false);
    auto& display = h().engine().display();
    h().engine().render();
    qv::SurfaceHandle pixels = display.windowPixels();
    ASSERT_TRUE(pixels);
    // The scheme numbers the two ends from the bottom up: entry 02 is the top colour and 01 the
    // bottom.
    const qv::Color top = scheme("grad_01_02"), bottom = scheme("grad_01_01");
    auto at = [&](int px, int py) {
      // Rows are found by pitch, because a surface row may be longer than its width times 4 bytes.
      // Red, green and blue are the first three bytes of a pixel.
      auto* p = static_cast<const Uint8*>(pixels->pixels) + py * pixels->pitch + px * 4;
      return qv::Color{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
    };
    const int w = pixels->w, hgt = pixels->h;
    for (double f : {0.02, 0.5, 0.98}) {
      const int py = static_cast<int>(f * hgt);
      // The gradient is sampled at the middle of the pixel, hence the half: row 240 of 480 gives
      // 240.5 / 480, about 0.501.
      const float k = static_cast<float>((py + 0.5) / hgt);
      qv::Color want{top.r + (bottom.r - top.r) * k, top.g + (bottom.g - top.g) * k,
                     top.b + (bottom.b - top.b) * k, 1};
      expectColor(at(w / 2, py), want, 4 / 255.f, c.clock);
      // A second column near the left edge shows that the gradient reaches the side and does not
      // vary across the width.
      expectColor(at(3, py), want, 4 / 255.f, c.clock);
    }
  }
}

}  // namespace
}  // namespace quorvel::test
