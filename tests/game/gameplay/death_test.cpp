// The death and what follows it: the bonus for being shredded, the music sting, the falling
// remains, the one offer to keep going and the end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/FrameListeners.h"
#include "engine/core/Timers.h"
#include "engine/core/Transitions.h"
#include "engine/display/Snapshot.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/Layers.h"
#include "game/hazards/Sequences.h"
#include "game/presentation/Sounds.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/gameplay/PlayFixture.h"

namespace quorvel::test {
namespace {

class DeathFlow : public PlayFixture {
 protected:
  // A run in play with this store: the run number and today's best as given.
  void toPlayWith(int earlierPlays, long dailyBest) {
    ASSERT_NO_FATAL_FAILURE(toGame({}, [&](App& a) {
      a.playerData.settings().set("totalPlays", earlierPlays);
      a.playerData.settings().set("dailyHighScore", static_cast<double>(dailyBest));
      // The same day as the one the store remembers, so today's best stands.
      a.playerData.settings().set("currentDay", a.engine.device().dayOfYear());
    }));
    game().startRun();
    h().advance(3600);
    h().tap(app().env.C.x, 400);
    h().advance(200);
    ASSERT_EQ(game().state(), RunState::InPlay);
  }
  Death& death() { return *game().death(); }
};

TEST_F(DeathFlow, TheFirstHarmfulContactEarnsNothingAndLaterOnesTenEach) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  GameVars& v = app().gameVars;
  const long score = v.score;
  death().deathBonus();
  EXPECT_EQ(v.deathPoints, 0);
  EXPECT_EQ(death().bonusCounter(), 1);
  EXPECT_FALSE(app().gameVars.physicsPause);
  // 600 ms must have passed: 35 frames (583 ms) are too soon, 37 (617 ms) are enough.
  h().frames(35);
  death().deathBonus();
  EXPECT_EQ(death().bonusCounter(), 1);
  h().frames(37);
  death().deathBonus();
  EXPECT_EQ(death().bonusCounter(), 2);
  EXPECT_EQ(v.deathPoints, 10);
  EXPECT_EQ(v.score, score + 10);
  EXPECT_TRUE(v.physicsPause) << "the moment freezes for 500 ms";
  auto sign = h().find("deathScore");
  h().frames(29);
  EXPECT_TRUE(v.physicsPause);
  h().frames(2);
  EXPECT_FALSE(v.physicsPause);
  if (sign) {
    EXPECT_TRUE(sign->isRemoved()) << "the sign goes with the hit-stop";
  }
}

// A lethal sequence blade after an earlier knock: the bonus freezes the moment for 500 ms, and
// what the freeze itself starts (the sign's pop, the score's bounce, the remains' drop to the
// mulper's mouth) moves during it while the world and the hazards stand still.
TEST_F(DeathFlow, WhatTheBonusFreezeStartsMovesDuringIt) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  GameVars& v = app().gameVars;
  const Env& env = app().env;
  holdStill(env.C.x, 300);
  auto knock = thingAt(env.C.x, 300);
  knock->isBlade = true;
  touch(*knock);
  EXPECT_EQ(death().bonusCounter(), 1);
  // Gone before the world steps: only the contacts given here count.
  h().engine().physics().removeBody(*knock);
  knock->removeSelf();
  h().advance(700);
  ASSERT_EQ(death().bonusCounter(), 1);
  ASSERT_FALSE(v.physicsPause);
  holdStill(env.C.x, 300);
  // Something that was already moving when the freeze began.
  auto mover = std::make_shared<qv::RectShape>(10, 10);
  game().layers().gameplay->insert(mover);
  h().engine().transitions().to(mover, {.x = 1000}, {.timeMs = 1000});
  h().frames(1);
  const double moverAt = mover->x();
  auto blade = thingAt(env.C.x, 300);
  blade->isBlade = blade->kills = true;
  touch(*blade);
  ASSERT_EQ(v.deathPoints, 10);
  ASSERT_TRUE(v.physicsPause);
  auto sign = std::dynamic_pointer_cast<qv::Group>(h().find("deathScore"));
  ASSERT_TRUE(sign);
  auto inner = h().find("deathScoreInner");
  ASSERT_TRUE(inner);
  auto score = v.scoreUI.lock();
  ASSERT_TRUE(score);
  auto copy = death().deadCopy();
  ASSERT_TRUE(copy);
  // Frame by frame (16.7 ms each). Before the 50 ms: no pop yet, the remains on their way.
  EXPECT_DOUBLE_EQ(inner->xScale(), 1.0);
  h().frames(2);  // 33 ms
  EXPECT_DOUBLE_EQ(inner->xScale(), 1.0);
  EXPECT_DOUBLE_EQ(score->xScale(), 1.0);
  EXPECT_GT(copy->y(), 300);
  EXPECT_LT(copy->y(), env.H - 50);
  h().frames(1);  // 50 ms: the remains at the mulper's mouth, the sign pops, the score bounces
  EXPECT_NEAR(copy->x(), env.C.x, 1e-6);
  EXPECT_DOUBLE_EQ(copy->y(), env.H - 50);
  EXPECT_GT(inner->xScale(), 1.1);
  EXPECT_LT(inner->xScale(), 1.2);
  EXPECT_GT(score->xScale(), 1.2);
  EXPECT_LT(score->xScale(), 1.75);
  h().frames(5);  // 133 ms: the peaks, 100 ms after the pop's first frame
  EXPECT_DOUBLE_EQ(inner->xScale(), 1.2);
  EXPECT_DOUBLE_EQ(score->xScale(), 1.75);
  h().frames(5);  // 217 ms: settling
  EXPECT_GT(inner->xScale(), 1.0);
  EXPECT_GT(score->xScale(), 1.0);
  h().frames(1);  // 233 ms: back to rest
  EXPECT_DOUBLE_EQ(inner->xScale(), 1.0);
  EXPECT_DOUBLE_EQ(score->xScale(), 1.0);
  EXPECT_GT(copy->y(), env.H - 50) << "falling on into the mulper";
  EXPECT_DOUBLE_EQ(mover->x(), moverAt) << "what ran before the freeze stands still";
  EXPECT_TRUE(v.physicsPause);
  EXPECT_FALSE(sign->isRemoved());
  h().frames(16);  // 500 ms
  EXPECT_FALSE(v.physicsPause);
  EXPECT_TRUE(sign->isRemoved()) << "the sign goes with the freeze";
  h().frames(1);
  EXPECT_GT(mover->x(), moverAt) << "and the frozen work goes on";
}

TEST_F(DeathFlow, TheBonusStopsAtFiftyPointsForTheWholeCreation) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  GameVars& v = app().gameVars;
  for (int i = 0; i < 9; ++i) {
    death().deathBonus();
    h().advance(700);
  }
  EXPECT_EQ(v.deathPoints, 50);
  EXPECT_EQ(death().bonusCounter(), 6) << "five paid bonuses after the first, free one";
}

TEST_F(DeathFlow, TheMusicPausesOnceALifeAndTheStingAlwaysPlays) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  qv::Audio& audio = h().engine().audio();
  ASSERT_TRUE(audio.isChannelActive(Sounds::kMusicChannel));
  death().musicStop();
  EXPECT_TRUE(audio.isChannelPaused(Sounds::kMusicChannel));
  EXPECT_FALSE(death().musicStoppable());
  audio.resume(Sounds::kMusicChannel);
  h().advance(100);
  death().musicStop();
  EXPECT_FALSE(audio.isChannelPaused(Sounds::kMusicChannel)) << "once a life";
}

// A game ended on a death with the music paused leaves nothing to the next game made in the
// same process: its music plays, its first death pauses it and its panel offers Play again.
TEST_F(DeathFlow, ASecondGameInTheSameProcessStartsFresh) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  death().musicStop();
  body().killObject();
  h().advance(1000);
  ASSERT_TRUE(screenOpen("gameOver"));
  ASSERT_TRUE(h().engine().audio().isChannelPaused(Sounds::kMusicChannel));

  reinstall();
  ASSERT_NO_FATAL_FAILURE(toPlay());
  qv::Audio& audio = h().engine().audio();
  EXPECT_EQ(app().gameVars.sessionPlays, 1) << "the run under way is the first";
  EXPECT_EQ(app().playerData.settings().getNumber("totalMulps"), 0);
  ASSERT_TRUE(audio.isChannelActive(Sounds::kMusicChannel));
  EXPECT_FALSE(audio.isChannelPaused(Sounds::kMusicChannel));
  EXPECT_TRUE(death().musicStoppable());
  EXPECT_EQ(death().bonusCounter(), 0);
  death().musicStop();
  EXPECT_TRUE(audio.isChannelPaused(Sounds::kMusicChannel));
  body().killObject();
  h().advance(950);
  EXPECT_FALSE(screenOpen("gameOver"));
  h().advance(100);
  ASSERT_TRUE(screenOpen("gameOver"));
  ASSERT_NO_FATAL_FAILURE(leaveGameOver());
  EXPECT_EQ(app().gameVars.sessionPlays, 2);
}

TEST_F(DeathFlow, TheRemainsFallIntoTheMulperAndTheRunEnds) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  const Env& env = app().env;
  const double mulps = app().playerData.settings().getNumber("totalMulps");
  const int plays = app().gameVars.sessionPlays;
  body().killObject();
  EXPECT_EQ(game().state(), RunState::Dying);
  EXPECT_FALSE(app().objectInPlay);
  EXPECT_FALSE(app().gameVars.gameActive);
  EXPECT_FALSE(app().env.backButtonFunction);
  EXPECT_EQ(app().playerData.settings().getNumber("totalMulps"), mulps + 1);
  EXPECT_TRUE(death().tremor());
  auto copy = death().deadCopy();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->mode(), CharacterBody::Mode::Corpse);
  h().advance(100);
  EXPECT_NEAR(copy->x(), env.C.x, 1e-6);
  EXPECT_GT(copy->y(), env.H - 60) << "at the mulper's mouth after 50 ms";
  // No continue for the first runs after installation: the run is over after 1000 ms.
  h().advance(850);
  EXPECT_FALSE(screenOpen("gameOver"));
  h().advance(100);
  EXPECT_TRUE(screenOpen("gameOver"));
  EXPECT_EQ(game().state(), RunState::GameOver);
  ASSERT_NO_FATAL_FAILURE(leaveGameOver());
  EXPECT_EQ(app().gameVars.sessionPlays, plays + 1);
  EXPECT_EQ(game().state(), RunState::Starting) << "the next run starts at once";
}

TEST_F(DeathFlow, AContinueIsOfferedOnlyToRunsThatQualify) {
  struct Case { int earlierPlays; long dailyBest; long score; bool offered; };
  const Case cases[] = {
      {1, 0, 50, false},     // the second run since installation
      {2, 0, 2, true},       // the third: any 2 points with no best today
      {2, 0, 1, false},
      {2, 1000, 80, true},   // the best is counted up to 200, times 0.4
      {2, 1000, 79, false},
      {2, 150, 60, true},    // 150 x 0.4
      {2, 150, 59, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("plays " + std::to_string(c.earlierPlays + 1) + " best " + std::to_string(c.dailyBest) +
                 " score " + std::to_string(c.score));
    ASSERT_NO_FATAL_FAILURE(toPlayWith(c.earlierPlays, c.dailyBest));
    app().gameVars.score = c.score;
    body().killObject();
    EXPECT_EQ(death().continueEligible(), c.offered);
    h().advance(1100);
    EXPECT_EQ(screenOpen("gameOver"), !c.offered) << "an offer waits for its panel";
    if (!c.offered) continue;
    h().advance(1000);
    EXPECT_TRUE(screenOpen("continue"));
    EXPECT_EQ(game().state(), RunState::ContinueOffered);
    EXPECT_FALSE(death().tremor());
  }
}

TEST_F(DeathFlow, KeepingGoingBringsTheCharacterBackAsAnAngel) {
  ASSERT_NO_FATAL_FAILURE(toPlayWith(5, 0));
  app().gameVars.score = 12;
  app().sequences.currentSequence = 7;
  body().killObject();
  h().advance(2100);
  ASSERT_TRUE(screenOpen("continue"));
  // Touches under the panel reach nothing but its buttons.
  auto hits = h().engine().input().hitList({20, 20});
  ASSERT_GE(hits.size(), 2u);
  EXPECT_EQ(hits[0]->name, "touchLayer") << "which passes every touch on";
  EXPECT_EQ(hits[1]->name, "continueBlocker");
  ASSERT_TRUE(h().tapFrame("buttonYesUp"));
  h().advance(200);
  EXPECT_FALSE(screenOpen("continue"));
  EXPECT_FALSE(death().snapshotTaken());
  EXPECT_TRUE(death().musicToReturn());
  EXPECT_EQ(app().sequences.currentSequence, 1) << "seven steps back to one, the next request raises it";
  h().advance(900);
  ASSERT_TRUE(game().character()) << "placed again 1000 ms after Yes";
  EXPECT_EQ(game().state(), RunState::Continued);
  EXPECT_GT(body().y(), app().env.H) << "from below the screen";
  EXPECT_TRUE(body().angelGroup) << "with wings";
  EXPECT_EQ(app().gameVars.score, 12) << "the run keeps its points";
  // Touches are ignored for 1500 ms.
  h().advance(1400);
  h().tap(app().env.C.x, 400);
  h().frames(2);
  EXPECT_EQ(game().state(), RunState::Continued);
  h().advance(1300);
  h().tap(app().env.C.x, 400);
  h().frames(2);
  EXPECT_EQ(game().state(), RunState::InPlay);
  EXPECT_TRUE(app().gameVars.gameActive) << "the first launch of the new life restarts the patterns";
  EXPECT_FALSE(death().musicToReturn());
  EXPECT_FALSE(body().angelGroup) << "the wings go at the first launch";
  EXPECT_TRUE(app().env.backButtonFunction) << "the back key restarts again";
  // A second death in the same creation goes straight to the end of the run.
  const int plays = app().gameVars.sessionPlays;
  h().advance(300);
  body().killObject();
  h().advance(1100);
  EXPECT_TRUE(screenOpen("gameOver"));
  EXPECT_FALSE(screenOpen("continue"));
  ASSERT_NO_FATAL_FAILURE(leaveGameOver());
  EXPECT_EQ(app().gameVars.sessionPlays, plays + 1);
}

TEST_F(DeathFlow, DecliningTheOfferEndsTheRun) {
  ASSERT_NO_FATAL_FAILURE(toPlayWith(5, 0));
  app().gameVars.score = 12;
  const int plays = app().gameVars.sessionPlays;
  body().killObject();
  h().advance(2100);
  ASSERT_TRUE(h().tapFrame("buttonNoUp"));
  h().advance(300);
  EXPECT_FALSE(screenOpen("continue"));
  ASSERT_NO_FATAL_FAILURE(leaveGameOver());
  EXPECT_EQ(app().gameVars.sessionPlays, plays + 1);
}

TEST_F(DeathFlow, TheRemainsLoseTheirEyesAfterTwoSeconds) {
  ASSERT_NO_FATAL_FAILURE(toPlayWith(5, 0));
  app().gameVars.score = 12;  // offered: the scene stays for the panel
  body().killObject();
  auto copy = death().deadCopy();
  h().advance(1950);
  EXPECT_TRUE(death().tremor());
  EXPECT_TRUE(copy->faceRoot()->isVisible());
  h().advance(100);
  EXPECT_FALSE(death().tremor());
  EXPECT_FALSE(copy->faceRoot()->isVisible());
}

// The tremor flips the playfield off and back every frame; however many frames it ran, an odd
// count included, it ends with the playfield at rest. A burn's lone frame of tremor is put back
// the frame after.
TEST_F(DeathFlow, ThePlayfieldComesToRestAfterATremorAndABurn) {
  for (bool extraFrame : {false, true}) {
    SCOPED_TRACE(extraFrame ? "odd" : "even");
    ASSERT_NO_FATAL_FAILURE(toPlayWith(5, 0));
    auto shake = game().layers().shakeGroup;
    body().fry();
    EXPECT_TRUE(game().layers().effects().frameShakeOn());
    h().frames(1);
    EXPECT_FALSE(game().layers().effects().frameShakeOn());
    EXPECT_DOUBLE_EQ(shake->x(), 0);
    EXPECT_DOUBLE_EQ(shake->y(), 0);
    app().gameVars.score = 12;  // offered: the scene stays for the panel
    body().killObject();
    h().advance(1000);
    if (extraFrame) game().layers().effects().frameShake();
    h().advance(1050);
    ASSERT_FALSE(death().tremor());
    EXPECT_FALSE(game().layers().effects().frameShakeOn());
    EXPECT_DOUBLE_EQ(shake->x(), 0);
    EXPECT_DOUBLE_EQ(shake->y(), 0);
    h().advance(500);
    EXPECT_DOUBLE_EQ(shake->x(), 0) << "and stays there under the panel";
  }
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

class ContinueOfferLeftAlone : public PlayFixture {};

// Left at the offer, the flies go on splatting on the mulper for good; nothing else piles up,
// and every splat is drawn into its picture once instead of the pictures being redrawn whole.
TEST_F(ContinueOfferLeftAlone, NothingPilesUpButTheFliesSplats) {
  ASSERT_NO_FATAL_FAILURE(toGame({}, [&](App& a) {
    a.playerData.settings().set("totalPlays", 2);
    a.playerData.settings().set("dailyHighScore", 0.0);
    a.playerData.settings().set("currentDay", a.engine.device().dayOfYear());
  }));
  game().startRun();
  h().advance(3600);
  h().tap(app().env.C.x, 400);
  h().advance(200);
  app().gameVars.score = 5;
  body().killObject();
  h().advance(2100);
  ASSERT_EQ(game().state(), RunState::ContinueOffered);
  h().advance(5000);  // the remains have fallen, the flies are out
  auto& e = h().engine();
  Layers& l = game().layers();
  e.render();
  const std::size_t timers = e.timers().count(), transitions = e.transitions().count(),
                    listeners = e.frameListeners().count(), bodies = e.physics().bodyCount();
  const int redrawsLower = l.splodgeSnapshot->redrawCount(), redrawsUpper = l.splodge3Snapshot->redrawCount();
  const std::size_t splatsAtStart = l.splodges3->numChildren();
  for (int minute = 1; minute <= 4; ++minute) {
    for (int s = 0; s < 12; ++s) {  // a picture every five seconds
      h().advance(5000);
      e.render();
    }
    SCOPED_TRACE("minute " + std::to_string(minute));
    EXPECT_EQ(game().state(), RunState::ContinueOffered);
    // Timers and transitions come and go (fly flashes, retargets); a handful either way.
    EXPECT_LE(e.timers().count(), timers + 4);
    EXPECT_LE(e.transitions().count(), transitions + 4);
    EXPECT_LE(e.frameListeners().count(), listeners + 4);
    EXPECT_EQ(e.physics().bodyCount(), bodies);
    EXPECT_EQ(l.splodgeSnapshot->redrawCount(), redrawsLower);
    EXPECT_EQ(l.splodge3Snapshot->redrawCount(), redrawsUpper) << "no whole redraw for the new splats";
    const std::size_t splats = l.splodges3->numChildren();
    EXPECT_GT(splats, splatsAtStart) << "the flies keep splatting";
    // Every splat that has run its course is in the picture, each once (the software renderer
    // bakes two a draw: a picture every five seconds leaves some waiting for the next draws).
    std::size_t settled = 0;
    for (const auto& c : l.splodges3->children()) settled += c->isBaked() ? 1 : 0;
    EXPECT_GE(settled + 2, splats);
    EXPECT_LE(static_cast<std::size_t>(l.splodge3Snapshot->bakeCount()), settled);
    for (int i = 0; i < 64 && static_cast<std::size_t>(l.splodge3Snapshot->bakeCount()) < settled; ++i) e.render();
    EXPECT_EQ(static_cast<std::size_t>(l.splodge3Snapshot->bakeCount()), settled);
  }
}

}  // namespace
}  // namespace quorvel::test
