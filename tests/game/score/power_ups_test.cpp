// Power-up bubbles, the power-ups they grant, and the scene's idle-star and bubble spawners.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/physics/Physics.h"
#include "tests/game/score/ScoreFixture.h"

namespace quorvel::test {
namespace {

// Exercises power-ups by granting them directly, by touching bubbles, and by letting the scene's
// timers spawn bubbles and idle stars. The two character effects are replaced by recorders, so
// their timing is read as a list of on and off calls, and a plain group stands in for the
// character. Rush stars and idle stars share the on-screen count with all other stars, so loops
// that reuse the scene first wait until the earlier stars have run out.
class PowerUpsTest : public ScoreFixture {
 protected:
  void SetUp() override {
    ScoreFixture::SetUp();
    // This must follow the base SetUp, because the power-ups exist only once the scene is running.
    // The recorders keep just the flag, so {true, false} means switched on once and then off once.
    powerUps().setStarMan = [this](qv::DisplayObject&, bool on) { starMan.push_back(on); };
    powerUps().makeMicro = [this](qv::DisplayObject&, bool on) { micro.push_back(on); };
  }
  // A stand-in for the character in play, placed in the gameplay layer.
  std::shared_ptr<qv::Group> character(double x, double y) {
    auto c = std::make_shared<qv::Group>();
    c->name = "standIn";
    c->setPosition(x, y);
    layers().gameplay->insert(c);
    app().objectInPlay = c;
    app().objectInPlayDead = false;
    return c;
  }
  // The result keeps the order of the layer's children, which the rush test relies on when it
  // matches stars to layout entries by index. Removed stars are already left out by named().
  std::vector<std::shared_ptr<Star>> stars() {
    std::vector<std::shared_ptr<Star>> out;
    for (auto& o : named(layers().background, "star"))
      if (auto s = std::dynamic_pointer_cast<Star>(o)) out.push_back(s);
    return out;
  }
  std::vector<std::shared_ptr<PowerUpBubble>> bubbles() {
    std::vector<std::shared_ptr<PowerUpBubble>> out;
    for (auto& o : named(layers().background, "powerUpBubble"))
      if (auto b = std::dynamic_pointer_cast<PowerUpBubble>(o)) out.push_back(b);
    return out;
  }
  std::vector<bool> starMan, micro;
};

TEST_F(PowerUpsTest, AStarRushLaysOutElevenStarsTopToBottom) {
  for (auto kind : {PowerUpKind::StarRush1, PowerUpKind::StarRush2}) {
    // The last star of a rush appears at 550 ms and lives 5000 ms, so 6000 ms is enough to clear
    // the previous rush.
    h().advance(6000);  // the stars of the case before have gone
    ASSERT_EQ(vars().pickupsOnScreen, 0);
    powerUps().grant(kind, nullptr);
    // Stars come 50 ms apart, starting 50 ms after the grant, so the eleventh is due at 11 x 50 =
    // 550 ms.
    h().frames(2);  // 33 ms
    EXPECT_TRUE(stars().empty()) << powerUpName(kind);
    h().frames(1);  // 50 ms: the first
    ASSERT_EQ(stars().size(), 1u) << powerUpName(kind);
    h().advance(500);  // 550 ms: the eleventh
    auto placed = stars();
    const auto& layout = starRushLayout(kind);
    ASSERT_EQ(placed.size(), layout.size()) << powerUpName(kind);
    EXPECT_EQ(vars().pickupsOnScreen, 11);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      // Layout entries are offsets, not screen positions, and are added to env.C when each star is
      // placed.
      EXPECT_DOUBLE_EQ(placed[i]->x(), app().env.C.x + layout[i].x) << i;
      EXPECT_DOUBLE_EQ(placed[i]->y(), app().env.C.y + layout[i].y) << i;
      EXPECT_TRUE(placed[i]->options().fromSpecial);
      EXPECT_EQ(placed[i]->options().score, 1);
      EXPECT_DOUBLE_EQ(placed[i]->options().life, 5000);
    }
  }
}

TEST_F(PowerUpsTest, StarManAndMicroLastEightSeconds) {
  auto c = character(160, 300);
  for (auto kind : {PowerUpKind::StarMan, PowerUpKind::Micro}) {
    auto& calls = kind == PowerUpKind::StarMan ? starMan : micro;
    calls.clear();
    powerUps().grant(kind, c);
    EXPECT_EQ(calls, std::vector<bool>{true}) << powerUpName(kind);
    // 479 frames are 7983 ms, so the effect must still be on. The next frame completes 8000 ms.
    h().frames(479);
    EXPECT_EQ(calls, std::vector<bool>{true}) << powerUpName(kind);
    h().frames(1);  // 8000 ms
    EXPECT_EQ(calls, (std::vector<bool>{true, false})) << powerUpName(kind);
  }
}

TEST_F(PowerUpsTest, ASecondGrantRunsAFullEightSecondsFromItself) {
  auto c = character(160, 300);
  powerUps().grant(PowerUpKind::StarMan, c);
  // The first grant would end at frame 480. The checks below are at frames 540, 719 and 720, so an
  // end left over from the first grant would show up as an early false.
  h().frames(240);
  powerUps().grant(PowerUpKind::StarMan, c);
  h().frames(300);  // past the first grant's end
  EXPECT_EQ(starMan, (std::vector<bool>{true, true}));
  h().frames(179);
  EXPECT_EQ(starMan, (std::vector<bool>{true, true}));
  h().frames(1);  // 8000 ms after the second
  EXPECT_EQ(starMan, (std::vector<bool>{true, true, false}));
}

TEST_F(PowerUpsTest, AfterADeathStarManAndMicroDoNothingButARushStillComes) {
  auto c = character(160, 300);
  app().objectInPlayDead = true;
  for (auto kind : {PowerUpKind::StarMan, PowerUpKind::Micro, PowerUpKind::StarRush1})
    powerUps().grant(kind, c);
  // A null character is refused as well. The death flag is still set here, so this call meets both
  // conditions at once.
  powerUps().grant(PowerUpKind::StarMan, nullptr);
  h().advance(600);
  EXPECT_EQ(vars().pickupsOnScreen, 11);
  // The total wait is now 9000 ms, longer than an effect lasts, so a stray "off" call for an
  // effect that never started would have been recorded.
  h().advance(8400);
  EXPECT_TRUE(starMan.empty());
  EXPECT_TRUE(micro.empty());
}

TEST_F(PowerUpsTest, StarManEndsOnTimeEvenWhenTheCharacterDiedMeanwhile) {
  auto c = character(160, 300);
  powerUps().grant(PowerUpKind::StarMan, c);
  h().advance(3000);
  app().objectInPlayDead = true;  // the body stays until the scene takes it away
  h().advance(5100);
  EXPECT_EQ(starMan, (std::vector<bool>{true, false}));
}

TEST_F(PowerUpsTest, TheEndOfStarManFindsAGoneCharacterAndDoesNothing) {
  auto c = character(160, 300);
  powerUps().grant(PowerUpKind::Micro, c);
  // The local pointer keeps the group alive after its removal, so the timed end has to notice that
  // it has left the display, not merely that the object still exists.
  c->removeSelf();
  h().advance(8100);
  EXPECT_EQ(micro, std::vector<bool>{true});
}

TEST_F(PowerUpsTest, AddPowerUpDrawsEveryKind) {
  std::map<PowerUpKind, int> seen;
  // Kinds are drawn at random. If all four are equally likely, the chance that forty draws miss
  // one of them is about 4 in 100,000.
  for (int i = 0; i < 40; ++i) seen[powerUps().addPowerUp(nullptr)]++;
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_TRUE(logged("POWER UP: "));
}

TEST_F(PowerUpsTest, ABubbleBecomesCollectableAfter200MsAndPopsAfterSevenSeconds) {
  auto b = powerUps().createBubble({100, 120});
  ASSERT_TRUE(b);
  EXPECT_TRUE(playing("pop0"));
  // The body exists from the start, so during the first 200 ms it is the isPowerUp flag that tells
  // a contact the bubble does not count yet.
  EXPECT_NE(h().engine().physics().bodyOf(*b), nullptr);
  h().frames(11);  // 183 ms
  EXPECT_FALSE(b->isPowerUp);
  h().frames(1);  // 200 ms
  EXPECT_TRUE(b->isPowerUp);
  // Twelve frames have already passed, so the wait is 6800 ms less one frame, which leaves the
  // clock a single frame before the pop.
  h().advance(6800 - 1000.0 / 60);  // 6983 ms
  EXPECT_FALSE(b->isRemoved());
  h().frames(1);  // 7000 ms
  EXPECT_TRUE(b->isRemoved());
  EXPECT_TRUE(b->popped());
}

TEST_F(PowerUpsTest, CollectingABubbleGrantsOnePowerUpAndPopsIt) {
  character(160, 300);
  auto b = powerUps().createBubble({100, 120});
  h().advance(300);
  ASSERT_TRUE(b->got);
  // Clearing the log makes sure that the entry found below comes from this collection and not from
  // something earlier.
  h().engine().log().clear();
  b->got();
  EXPECT_TRUE(b->isRemoved());
  EXPECT_FALSE(b->isPowerUp);
  EXPECT_TRUE(playing("powerUp0"));
  EXPECT_TRUE(logged("POWER UP: "));
  h().engine().log().clear();
  b->got();  // a second touch of the same bubble
  EXPECT_FALSE(logged("POWER UP: "));
}

TEST_F(PowerUpsTest, BubblesAppearWithinTheScreen) {
  // Positions are drawn at random, hence the repeats. No time passes in the loop, so all sixty
  // bubbles are on screen together.
  for (int i = 0; i < 60; ++i) {
    auto b = powerUps().createBubble();
    ASSERT_TRUE(b);
    EXPECT_GE(b->x(), 50);
    EXPECT_LE(b->x(), app().env.W - 50);
    EXPECT_GE(b->y(), 50);
    EXPECT_LE(b->y(), app().env.H - 100);
    EXPECT_EQ(b->x(), std::floor(b->x())) << "whole numbers";
  }
}

TEST_F(PowerUpsTest, TheBubbleSpawnerNeedsACharacterAndDrawsOneInThree) {
  h().advance(60000);
  EXPECT_TRUE(bubbles().empty()) << "no character, no bubbles";
  character(160, 300);
  int spawned = 0;
  // A bubble lives 7000 ms, less than the 10000 ms period, so none is counted in two passes.
  for (int period = 0; period < 30; ++period) {
    h().advance(10000);
    spawned += static_cast<int>(bubbles().size());  // each pops before the next period
  }
  // At one draw in three, thirty periods without a bubble have a chance of about 5 in a million,
  // and thirty with one are rarer still.
  EXPECT_GT(spawned, 0);
  EXPECT_LT(spawned, 30);
}

TEST_F(PowerUpsTest, TheIdleStarGoesToTheCornerAwayFromTheCharacter) {
  const Env& env = app().env;
  struct Case { double dx, dy; double x, y; };
  // Offsets of a single unit test the dividing lines. A character exactly on env.C counts as right
  // and low, so its star goes to (100, 100); one unit left and up sends it to the opposite corner.
  for (auto c : {Case{-1, -1, env.W - 100, env.H - 200}, Case{0, 0, 100, 100},
                 Case{-1, 1, env.W - 100, 100}, Case{1, -1, 100, env.H - 200}}) {
    // An idle star lives at most 5000 ms, so this wait clears the one from the case before.
    h().advance(5100);
    ASSERT_EQ(vars().pickupsOnScreen, 0);
    auto ch = character(env.C.x + c.dx, env.C.y + c.dy);
    vars().score = 5;
    powerUps().spawnStar();
    auto s = stars();
    ASSERT_EQ(s.size(), 1u) << c.dx << "," << c.dy;
    EXPECT_DOUBLE_EQ(s[0]->x(), c.x) << c.dx << "," << c.dy;
    EXPECT_DOUBLE_EQ(s[0]->y(), c.y) << c.dx << "," << c.dy;
    EXPECT_EQ(s[0]->options().score, 1);
    EXPECT_GE(s[0]->options().life, 3000);
    EXPECT_LE(s[0]->options().life, 5000);
    // With the score back at 0 the scene's own timer spawns nothing during the next wait, which
    // would otherwise spoil the count.
    vars().score = 0;
    ch->removeSelf();
  }
}

TEST_F(PowerUpsTest, NoIdleStarWithoutPointsACharacterOrWhileAStarIsOut) {
  struct Case { const char* what; long score; bool character; bool dead; bool starOut; };
  const Case cases[] = {
      {"no points yet", 0, true, false, false},
      {"no character", 5, false, false, false},
      {"the character has died", 5, true, true, false},
      {"a star is on screen", 5, true, false, true},
  };
  for (const auto& c : cases) {
    // Each case starts without a character in play, so the one from the case before cannot satisfy
    // the spawner.
    app().objectInPlay.reset();
    if (c.character) character(100, 100);
    app().objectInPlayDead = c.dead;
    vars().score = c.score;
    std::shared_ptr<Star> out;
    if (c.starOut) out = pickups().create({.score = 1, .x = 50, .y = 50, .life = 60000});
    const int before = vars().pickupsOnScreen;
    powerUps().spawnStar();
    EXPECT_EQ(vars().pickupsOnScreen, before) << c.what;
    if (out) {
      h().advance(300);
      pickups().got(*out, 1);
      h().advance(300);
    }
  }
}

TEST_F(PowerUpsTest, TheIdleStarComesEverySecond) {
  character(100, 100);
  vars().score = 5;
  // The phase of the one-second timer is not known here, so the loop steps frame by frame to the
  // first star. 61 frames are just over one full period.
  int waited = 0;
  while (vars().pickupsOnScreen == 0 && waited < 61) {
    h().frames(1);
    ++waited;
  }
  ASSERT_EQ(vars().pickupsOnScreen, 1);
  // Collecting brings the count back to 0 at once, even during the star's arrival. If the star
  // stayed out, the next tick of the timer would spawn nothing.
  pickups().got(*stars().front(), 1);
  h().frames(59);
  EXPECT_EQ(vars().pickupsOnScreen, 0);
  h().frames(1);  // 1000 ms after the last
  EXPECT_EQ(vars().pickupsOnScreen, 1);
}

}  // namespace
}  // namespace quorvel::test
