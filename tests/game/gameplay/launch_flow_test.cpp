// Launching the character the way a player does: the placement, taps, the finger held down,
// swipes, the hit-stop, the side walls, the fall-off and the development keyboard.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Transitions.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Sounds.h"
#include "game/state/GameVars.h"
#include "tests/game/gameplay/PlayFixture.h"

namespace quorvel::test {
namespace {

// Runs the game in a test harness, feeds it touches and keys, steps it by frames or milliseconds,
// and then reads the character's velocity and the launch control's counters. A test first brings
// the game to the menu, the hover or a live run with toGame, toHover or toPlay. Those calls sit in
// ASSERT_NO_FATAL_FAILURE because a fatal assertion inside a helper returns only from the helper,
// and the test would go on with a half-built state. Input sent through the harness takes effect
// when a frame runs, so a frame step follows it before anything is checked; touches that need
// exact timing go straight to the launch control instead. A frame lasts about 16.7 ms, so three of
// them span the 50 ms hit-stop.
class LaunchFlow : public PlayFixture {};

// The sound on a channel, by name among the candidates; "" when none of them.
std::string soundNamed(App& app, int channel, const std::vector<std::string>& names) {
  // The check on this handle in the loop keeps a silent channel from matching a name whose own
  // handle is empty.
  auto on = app.engine.audio().soundOn(channel);
  for (const auto& n : names)
    if (on && on == app.sounds.handle(n)) return n;
  return "";
}

TEST_F(LaunchFlow, ThePlacementFloatsInUnderTheSpotlightWithTheChoir) {
  ASSERT_NO_FATAL_FAILURE(toGame());
  const Env& env = app().env;
  game().startRun();
  // The rest of the wait goes frame by frame, so the checks below see the character just after it
  // appears. A coarser step could let it float down past -190 and the choir grow louder than 0.05.
  h().advance(1000);
  while (!game().character()) h().frames(1);
  CharacterBody& c = body();
  EXPECT_EQ(app().objectInPlay.get(), &c);
  EXPECT_NEAR(c.x(), env.C.x, 1e-4);
  EXPECT_LT(c.y(), -190) << "placed above the screen";
  EXPECT_TRUE(c.isSensor()) << "it passes through everything until its first launch";
  EXPECT_NE(c.introTransition, 0u);
  EXPECT_EQ(game().state(), RunState::Hover);
  // One of the six choirs, once, on its own channel, fading in from silence over 1000 ms.
  qv::Audio& audio = h().engine().audio();
  const std::vector<std::string> choirs = {"choir01", "choir02", "choir03", "choir04", "choir05", "choir06"};
  EXPECT_NE(soundNamed(app(), Sounds::kChoirChannel, choirs), "");
  EXPECT_LT(audio.volume(Sounds::kChoirChannel), 0.05);
  // At 483 ms the fade should be near 0.48, inside the 0.03 allowed around 0.5. The next step
  // reaches 966 ms, just short of full volume, and the last 50 ms pass the 1000 ms end.
  h().advance(483);
  EXPECT_NEAR(audio.volume(Sounds::kChoirChannel), 0.5, 0.03);
  h().advance(483);
  EXPECT_LT(audio.volume(Sounds::kChoirChannel), 1.0);
  h().advance(50);
  EXPECT_DOUBLE_EQ(audio.volume(Sounds::kChoirChannel), 1.0);
  auto spot = h().find("spotlight");
  ASSERT_TRUE(spot);
  EXPECT_TRUE(spot->isVisible());
  EXPECT_DOUBLE_EQ(spot->alpha(), 1.0);
  // The float ends at the hover centre; the hover legs keep within 40 units of it.
  h().advance(1600);
  // Samples five seconds of hovering, four times a second. The half unit over 40 is tolerance, and
  // a transition id that stays non-zero shows that one hover leg is followed by another.
  for (int i = 0; i < 20; ++i) {
    h().advance(250);
    EXPECT_LE(distanceBetween(c.position(), {env.C.x, env.C.y + 75}), 40.5);
    EXPECT_NE(c.introTransition, 0u);
  }
}

TEST_F(LaunchFlow, ATapLaunchesTheCharacterUpAndStartsTheLife) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  CharacterBody& c = body();
  h().tap(app().env.C.x, 420);
  h().frames(1);
  EXPECT_NEAR(velocity().y, -500, 1e-3);
  // The sideways speed is random within 50 either way, so only its bound can be checked. The spin
  // is tied to it exactly: a sideways speed of 20 gives 60.
  EXPECT_LE(std::abs(velocity().x), 50.0001);
  EXPECT_NEAR(physicsBody().angularVelocity(), 3 * velocity().x, 1e-2);
  EXPECT_FALSE(c.isSensor());
  EXPECT_TRUE(c.isActive);
  EXPECT_TRUE(c.active);
  EXPECT_EQ(c.introTransition, 0u) << "the hover ends";
  EXPECT_EQ(game().state(), RunState::InPlay);
  EXPECT_EQ(control().launchCount(), 1);
  EXPECT_TRUE(app().gameVars.gameActive);
  EXPECT_FALSE(h().find("spotlight")->isVisible());
  EXPECT_FALSE(h().engine().audio().isChannelActive(Sounds::kChoirChannel));
  // The exact comparison works because transitions are paused during the hit-stop, so the stretch
  // has not begun to settle.
  EXPECT_DOUBLE_EQ(c.xScale(), 1.5 * app().gameVars.playerSize) << "squashed for the hit-stop";
  EXPECT_DOUBLE_EQ(c.gravityScale(), 1);
  // The stretch settles back to the player size.
  h().advance(700);
  EXPECT_NEAR(c.xScale(), app().gameVars.playerSize, 1e-9);
}

TEST_F(LaunchFlow, ASecondTapWithin200MsLaunchesNothing) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  h().tap(app().env.C.x, 420);
  h().advance(150);
  h().tap(app().env.C.x, 420);
  h().advance(50);
  EXPECT_EQ(control().launchCount(), 1);

  // At the boundary, on the touches' own clock: 199 ms blocks, 200 ms launches.
  const double t0 = h().now() + 1000;
  const double x = app().env.C.x;
  // The first touch comes 1000 ms after the present, clear of the taps above, and launches. The
  // one at 199 ms is refused, yet the one at 200 ms launches only 1 ms later: the 200 ms run from
  // the last touch that launched, not from the last touch. The frame count differs, as a refused
  // touch resets it to 1 too.
  for (auto [dt, launches] : {std::pair{0.0, 2}, std::pair{199.0, 2}, std::pair{200.0, 3}}) {
    control().onTouch(touchEvent(qv::TouchPhase::Began, x, 420, t0 + dt));
    EXPECT_EQ(control().framesSinceTap(), 1) << "every touch restarts the windows";
    control().onTouch(touchEvent(qv::TouchPhase::Ended, x, 420, t0 + dt + 1));
    EXPECT_EQ(control().launchCount(), launches) << dt;
  }
}

TEST_F(LaunchFlow, AHeldFingerReappliesTheLaunchThirteenTimes) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  // The finger stays down until the lift further on. The loop waits on the control's own frame
  // count because frames spent in the hit-stop are not counted; a fixed number of harness frames
  // would fall short.
  h().down(1, app().env.C.x, 420);
  h().frames(1);
  ASSERT_EQ(control().launchCount(), 1);
  // The hit-stop holds the frame updates; then each one counts a frame and re-applies.
  while (control().framesSinceTap() < 14) h().frames(1);
  // The touch itself sets the count to 1, so the re-applications fall on counts 2 to 14, which
  // makes 13.
  EXPECT_EQ(control().reapplications(), 13) << "frames 2 to 14";
  EXPECT_TRUE(control().reapplying());
  h().frames(1);
  EXPECT_EQ(control().framesSinceTap(), 15);
  EXPECT_EQ(control().reapplications(), 13) << "frame 15 is past the window";
  EXPECT_FALSE(control().reapplying());
  // Holding on past the window must add nothing. The held point has then moved 14 times, once for
  // the tap and 13 times for the re-applications: 420 - 280 = 140.
  h().frames(5);
  h().up(1, app().env.C.x, 420);
  h().frames(1);
  EXPECT_EQ(control().reapplications(), 13);
  // The held point climbed 20 units with the tap and each re-application.
  EXPECT_DOUBLE_EQ(control().tapPoint().y, 420 - 20 * 14);
}

TEST_F(LaunchFlow, LiftingBeforeTheFirstFrameUpdateGivesNoReapplication) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  h().tap(app().env.C.x, 420, 30);  // lifted inside the launch's hit-stop
  // Runs far past the 50 ms hit-stop, so a re-application that was merely delayed by it would
  // still be caught.
  h().advance(500);
  EXPECT_EQ(control().launchCount(), 1);
  EXPECT_EQ(control().reapplications(), 0);
}

TEST_F(LaunchFlow, SwipesSteerRightAfterTheTap) {
  // A swipe's speed is its distance times 1.6, or times 2 on an iPad: 100 gives 160 or 200, and
  // 316 would give 505.6 and is held at 500.
  struct Case { double dx; bool iPad; double vx; };
  // From x = 2: the whole width of the screen (320) is past the 500 cap.
  for (auto c : {Case{100, false, 160}, Case{316, false, 500}, Case{100, true, 200}}) {
    ASSERT_NO_FATAL_FAILURE(toHover({}, [&](App& a) { a.env.Platform.iPad = c.iPad; }));
    const double x = 2;
    h().down(1, x, 420);
    // One frame delivers the touch and three more see out the hit-stop, so the swipe meets a
    // moving world.
    h().frames(4);
    h().move(1, x + c.dx, 420);
    h().frames(1);
    // The launch's random sideways speed leaves no trace here: a swipe replaces it and does not
    // add to it.
    EXPECT_NEAR(velocity().x, c.vx, 1e-3) << c.dx << (c.iPad ? " iPad" : "");
    h().up(1, x + c.dx, 420);
    h().frames(1);
    EXPECT_FALSE(control().swipeOrigin()) << "the lift ends the swipe";
  }
}

TEST_F(LaunchFlow, TheSwipeWindowClosesAfter22Frames) {
  for (int frames : {22, 23}) {
    ASSERT_NO_FATAL_FAILURE(toHover());
    h().down(1, 100, 420);
    h().frames(1);  // the touch arrives
    while (control().framesSinceTap() < frames) h().frames(1);
    // Clears the random sideways speed of the launch, so that on frame 23 an ignored swipe reads
    // as exactly 0.
    physicsBody().setLinearVelocity(0, velocity().y);
    // Goes straight to the control, because running a frame to deliver the move could advance the
    // count from 22 to 23 and miss the boundary.
    control().onTouch(touchEvent(qv::TouchPhase::Moved, 200, 420, h().now()));
    EXPECT_NEAR(velocity().x, frames == 22 ? 160 : 0, 1e-3) << frames;
  }
}

TEST_F(LaunchFlow, FarAboveTheScreenATapOnlySwooshes) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  // 300 ms is longer than both the 200 ms between launches and the 50 ms hit-stop, so neither can
  // be the reason the tap launches nothing.
  h().advance(300);
  holdStill(app().env.C.x, -150);
  h().frames(1);
  const int launches = control().launchCount();
  h().tap(app().env.C.x, 300);
  h().frames(1);
  EXPECT_EQ(control().launchCount(), launches);
  EXPECT_DOUBLE_EQ(velocity().y, 0) << "the character is out of reach";
  bool swoosh = false;
  // The swoosh may land on whichever unreserved channel is free and may be one of five sounds, so
  // every pairing is tried. Channels count from 1, hence the inclusive end.
  for (int ch = Sounds::kReservedChannels + 1; ch <= qv::Audio::kChannels; ++ch)
    for (int n = 1; n <= 5; ++n)
      swoosh = swoosh || h().engine().audio().soundOn(ch) == app().sounds.handle("swoosh0" + std::to_string(n));
  EXPECT_TRUE(swoosh);
  EXPECT_TRUE(h().findFrame("impactFrame01")) << "the flash stands still at the tap";
  EXPECT_FALSE(app().gameVars.physicsPause) << "no hit-stop";
}

TEST_F(LaunchFlow, TheLaunchHitStopFreezesTransitionsAndTheWorldFor50Ms) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  auto marker = qv::newRect(10, 10);
  game().layers().gui->insert(marker);
  // 6000 units in 1000 ms is about 100 a frame, so even one frame that slipped through the freeze
  // would show in the marker's position.
  h().engine().transitions().to(marker, {.x = 6000.0}, {.timeMs = 1000});
  h().frames(2);
  h().tap(app().env.C.x, 420);
  h().frames(1);  // the tap: the world stops
  ASSERT_TRUE(app().gameVars.physicsPause);
  const double x = marker->x(), y = body().y();
  h().frames(2);  // 33 ms
  EXPECT_TRUE(app().gameVars.physicsPause);
  EXPECT_DOUBLE_EQ(marker->x(), x);
  EXPECT_DOUBLE_EQ(body().y(), y);
  h().frames(1);  // 50 ms
  EXPECT_FALSE(app().gameVars.physicsPause);
  EXPECT_FALSE(h().engine().transitions().paused());
  // The frame that ends the hit-stop only lifts the pause; movement is looked for one frame later.
  h().frames(1);
  EXPECT_GT(marker->x(), x);
  EXPECT_LT(body().y(), y) << "and the character rises";
}

TEST_F(LaunchFlow, OverlappingHitStopsEndAtTheLatest) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  int followUps = 0;
  // The long stop starts first, so the short one ending at 50 ms would unfreeze the game early if
  // a stop simply cleared the pause. Each follow-up still runs at its own end: one by 100 ms, both
  // by 550 ms.
  control().hitStop(500, [&] { ++followUps; });
  control().hitStop(50, [&] { ++followUps; });
  h().advance(100);
  EXPECT_EQ(followUps, 1);
  EXPECT_TRUE(app().gameVars.physicsPause) << "the long one still holds";
  EXPECT_TRUE(h().engine().transitions().paused());
  h().advance(450);
  EXPECT_EQ(followUps, 2);
  EXPECT_FALSE(app().gameVars.physicsPause);
  EXPECT_FALSE(h().engine().transitions().paused());
}

TEST_F(LaunchFlow, ATeardownDuringAHitStopLeavesNothingFrozen) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  control().hitStop(500);
  h().engine().scenes().gotoScene("reload");
  // Only 200 of the 500 ms have passed, so the pause must have been lifted by the teardown and not
  // by the stop running out.
  h().advance(200);
  EXPECT_FALSE(app().gameVars.physicsPause);
  EXPECT_FALSE(h().engine().transitions().paused());
}

TEST_F(LaunchFlow, TheSideWallsKeepTheCharacterOnScreen) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  int walls = 0;
  for (const auto& child : game().layers().gameplay->children())
    if (ContactFlags* f = contactFlagsOf(child.get()); f && f->isWall) {
      ++walls;
      EXPECT_TRUE(child->x() == -50 || child->x() == app().env.W + 50) << child->x();
    }
  EXPECT_EQ(walls, 2);
  // 1500 is three times the swipe cap, about 25 units a frame. Unstopped, it would carry the
  // character from the centre far off the screen within the 60 frames.
  for (double vx : {1500.0, -1500.0}) {
    holdStill(app().env.C.x, 200);
    physicsBody().setLinearVelocity(vx, 0);
    for (int i = 0; i < 60; ++i) {
      h().frames(1);
      EXPECT_GT(body().x(), -20);
      EXPECT_LT(body().x(), app().env.W + 20);
    }
  }
}

TEST_F(LaunchFlow, FallingOffTheBottomEndsTheRun) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  h().advance(300);
  const int plays = app().gameVars.sessionPlays;
  // The main blades at the bottom must neither push nor cut it: only the edge counts here.
  body().starMan = true;
  body().setSensor(true);
  holdStill(app().env.C.x, app().env.H);
  h().frames(2);
  // Fatal on purpose, since the next line uses the character. The limit is strict: at exactly the
  // screen height it lives, one unit lower it dies.
  ASSERT_TRUE(game().character()) << "at the bottom edge it still lives";
  body().setY(app().env.H + 1);
  h().frames(2);
  EXPECT_FALSE(game().character());
  EXPECT_FALSE(app().objectInPlay);
  EXPECT_EQ(game().state(), RunState::Dying);
  EXPECT_FALSE(app().gameVars.gameActive) << "the sequence chain stops";
  EXPECT_FALSE(app().env.backButtonFunction) << "the back key does nothing while dying";
  // Taps are ignored now.
  h().tap(app().env.C.x, 300);
  h().frames(2);
  // The run is over: the game-over panel, whose Play reloads the scene; the next run starts
  // at once.
  h().advance(1500);
  ASSERT_NO_FATAL_FAILURE(leaveGameOver());
  EXPECT_EQ(scene(), "gameplay");
  EXPECT_EQ(app().gameVars.sessionPlays, plays + 1);
  EXPECT_EQ(game().state(), RunState::Starting) << "a quick restart";
}

TEST_F(LaunchFlow, TheDevelopmentKeyboardLaunchesInTheSimulator) {
  qv::test::HarnessOptions sim;
  sim.platform = qv::PlatformKind::Simulator;
  ASSERT_NO_FATAL_FAILURE(toHover(sim));
  auto& input = h().engine().input();
  input.postKey("up", qv::KeyPhase::Down);
  h().frames(1);
  EXPECT_EQ(control().launchCount(), 1);
  EXPECT_NEAR(velocity().y, -500, 1e-3);
  h().advance(100);
  // A second press without a release stands for key repeat. It counts as a held finger does,
  // giving a re-application and no new launch.
  input.postKey("up", qv::KeyPhase::Down);  // held: the key repeats
  h().frames(1);
  EXPECT_EQ(control().launchCount(), 1);
  EXPECT_EQ(control().reapplications(), 1);
  input.postKey("up", qv::KeyPhase::Up);
  // This launch comes roughly 130 ms after the first, so the arrow keys are not bound by the 200
  // ms that taps must wait. The side keys also set a fixed sideways speed of 100 in place of the
  // random one.
  input.postKey("right", qv::KeyPhase::Down);
  h().frames(1);
  EXPECT_EQ(control().launchCount(), 2);
  EXPECT_NEAR(velocity().x, 100, 1e-3);
  input.postKey("right", qv::KeyPhase::Up);
  h().advance(300);
  input.postKey("left", qv::KeyPhase::Down);
  h().frames(1);
  EXPECT_NEAR(velocity().x, -100, 1e-3);
}

TEST_F(LaunchFlow, OffTheSimulatorTheArrowKeysDoNothing) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  // The same key launches within one frame on the simulator, so two frames are enough to show that
  // it is ignored here.
  h().engine().input().postKey("up", qv::KeyPhase::Down);
  h().frames(2);
  EXPECT_EQ(control().launchCount(), 0);
}

TEST_F(LaunchFlow, TouchesAreIgnoredBeforeTheRunAndWhileTheCharacterHovers) {
  ASSERT_NO_FATAL_FAILURE(toGame());
  h().tap(160, 300);
  h().frames(2);
  EXPECT_EQ(game().launchControl()->launchCount(), 0) << "the menu: no run yet";
  game().startRun();
  // The character appears only after more than a second of the run, so at 300 ms there is nothing
  // to launch yet.
  h().advance(300);
  h().tap(160, 300);
  h().frames(2);
  EXPECT_EQ(control().launchCount(), 0) << "starting: no character yet";
}

}  // namespace
}  // namespace quorvel::test
