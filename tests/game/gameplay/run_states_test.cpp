// The run states around the launch: what the back key does in each, the score a star brings,
// and what a creation leaves behind for the next one.
#include <gtest/gtest.h>

#include "game/hazards/Pickups.h"
#include "game/screens/Tips.h"
#include "game/state/GameVars.h"
#include "tests/game/gameplay/PlayFixture.h"

namespace quorvel::test {
namespace {

class RunStates : public PlayFixture {
 protected:
  void reload() {
    h().engine().scenes().gotoScene("reload");
    h().advance(100);
  }
};

// A short tap and a long hold both re-apply the launch for some frames; the tip still moves on
// by one a run.
TEST_F(RunStates, EachRunMovesTheTipsOnByOne) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  Rules& rules = app().rules;
  ASSERT_TRUE(game().tips()) << "a new player's run shows a tip";
  const int shown = game().tips()->tipNumber();
  EXPECT_EQ(rules.ruleNumber(), shown);
  h().tap(app().env.C.x, 400, 60);
  h().advance(200);
  EXPECT_EQ(rules.ruleNumber(), shown % Rules::kTipCount + 1) << "the first launch hides the tip once";
  EXPECT_FALSE(game().tips());
  h().tap(app().env.C.x, 400, 400);
  h().advance(200);
  h().tap(app().env.C.x, 400, 60);
  h().advance(200);
  EXPECT_EQ(rules.ruleNumber(), shown % Rules::kTipCount + 1) << "later launches leave the list alone";
  reload();
  game().startRun();
  h().advance(600);
  ASSERT_TRUE(game().tips());
  EXPECT_EQ(game().tips()->tipNumber(), shown % Rules::kTipCount + 1) << "the next run, the next tip";
}

TEST_F(RunStates, TheOfferKeepsTheBackKeyOfTheRunBefore) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  ASSERT_TRUE(app().env.backButtonFunction);
  // The run goes for a second, and the offer is due at the next creation.
  app().gameVars.firstPlay = false;
  app().gameVars.nextFreeCharacterPlay = 0;
  h().key("back");
  h().advance(100);
  ASSERT_EQ(game().state(), RunState::Offer);
  ASSERT_TRUE(app().env.backButtonFunction) << "the offer installs none of its own";
  const int plays = app().gameVars.sessionPlays;
  h().key("back");
  h().advance(100);
  EXPECT_EQ(app().gameVars.sessionPlays, plays + 1) << "it still starts again";
}

TEST_F(RunStates, TheBackKeyRestartsARunAndDoesNothingWhileDying) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  body().killObject();
  const int plays = app().gameVars.sessionPlays;
  h().key("back");
  h().advance(100);
  EXPECT_EQ(game().state(), RunState::Dying);
  EXPECT_EQ(app().gameVars.sessionPlays, plays);
}

TEST_F(RunStates, AStarTouchedInFlightRaisesTheScore) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  h().advance(200);
  StarOptions o;
  o.score = 2;
  o.x = app().env.C.x;
  o.y = 100;
  o.life = 5000;
  auto star = game().pickups()->create(o);
  ASSERT_TRUE(star);
  h().advance(300);  // collectable after its arrival
  const long before = app().gameVars.score;
  holdStill(app().env.C.x, 250);
  physicsBody().setLinearVelocity(0, -400);  // straight through it
  h().advance(600);
  EXPECT_TRUE(star->collected());
  EXPECT_EQ(app().gameVars.score, before + 2);
}

// A run left with the back key ends without a death, its run still going; the next creation
// starts with no run going whatever the last one did, so the hovering character collects nothing.
TEST_F(RunStates, ACreationStartsWithNoRunGoing) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  ASSERT_TRUE(app().gameVars.gameActive);
  const int plays = app().gameVars.sessionPlays;
  h().key("back");
  h().advance(100);
  ASSERT_EQ(app().gameVars.sessionPlays, plays + 1) << "a new creation";
  EXPECT_FALSE(app().gameVars.gameActive);
  game().startRun();
  h().advance(3600);
  ASSERT_EQ(game().state(), RunState::Hover);
  EXPECT_FALSE(app().gameVars.gameActive);
  auto star = thingAt(body().x(), body().y());
  star->score = 5;
  const long before = app().gameVars.score;
  touch(*star);
  EXPECT_EQ(app().gameVars.score, before) << "nothing is collected before the first launch";
}

TEST_F(RunStates, ACreationGoesWithoutATrace) {
  ASSERT_NO_FATAL_FAILURE(toPlay());
  auto layer = control().touchLayer();
  ASSERT_TRUE(layer);
  std::weak_ptr<CharacterBody> character =
      std::static_pointer_cast<CharacterBody>(body().shared_from_this());
  control().hitStop(300);
  reload();
  EXPECT_TRUE(layer->isRemoved()) << "the touch layer leaves the stage";
  EXPECT_TRUE(character.expired() || character.lock()->destroyed());
  EXPECT_FALSE(app().gameVars.physicsPause);
  EXPECT_FALSE(app().objectInPlay);
  // The next creation (a quick restart) launches as the first did.
  EXPECT_EQ(game().state(), RunState::Starting);
  h().advance(3600);
  h().tap(app().env.C.x, 400);
  h().frames(1);
  EXPECT_NEAR(velocity().y, -500, 1e-3);
}

}  // namespace
}  // namespace quorvel::test
