// The bot on a real game: it presses Play after reading the menu, plays through patterns,
// names the cause of each death as the game stores it, and says No to the continue.

#include <functional>
#include <memory>

#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/app/Autoplay.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/Death.h"
#include "game/gameplay/Gameplay.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

class AutoplayFlow : public GameFixture {
 protected:
  void TearDown() override {
    bot_.reset();  // before the game it plays
    GameFixture::TearDown();
  }

  void startPlaying(std::uint64_t seed, int storedPlays = 0) {
    qv::test::HarnessOptions o;
    o.seed = seed;
    launch(o);
    h().setting("hasPickedStarter", "true");
    h().setting("hadXmasSpecial", "true");
    if (storedPlays > 0) h().setting("totalPlays", std::to_string(storedPlays));
    bot_ = std::make_unique<Autoplay>(app());
    bot_->start();
  }

  Gameplay* gameplay() {
    auto& scenes = h().engine().scenes();
    return scenes.currentName() == "gameplay" ? dynamic_cast<Gameplay*>(scenes.find("gameplay")) : nullptr;
  }
  bool screenOpen(const std::string& name) {
    for (const auto& s : app().openScreens())
      if (s == name) return true;
    return false;
  }
  // Frame by frame until the condition holds; false after maxMs.
  bool advanceUntil(const std::function<bool()>& done, double maxMs) {
    for (double t = 0; t < maxMs; t += qv::kFrameMs) {
      if (done()) return true;
      h().frames(1);
    }
    return done();
  }
  bool botTouched() {
    auto t = h().engine().input().lastTouch();
    return t && t->id == Autoplay::kFinger;
  }
  bool inPlay() {
    Gameplay* g = gameplay();
    return g && g->state() == RunState::InPlay && g->character();
  }

  std::unique_ptr<Autoplay> bot_;
};

TEST_F(AutoplayFlow, ReadsTheMenuThenPressesPlayAndKeepsTheCharacterUp) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  startPlaying(1);
  ASSERT_TRUE(advanceUntil([&] { return screenOpen("homeMenu"); }, 8000));
  h().frames(1);  // the bot sees it from this frame on
  h().advance(Autoplay::kButtonDelayMs - qv::kFrameMs);
  EXPECT_FALSE(botTouched()) << "pressed before the menu was read";
  h().advance(2 * qv::kFrameMs);
  EXPECT_TRUE(botTouched());
  h().advance(Autoplay::kButtonHoldMs + 2 * qv::kFrameMs);
  EXPECT_FALSE(screenOpen("homeMenu")) << "Play was not released on the button";

  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 6000)) << "the first tap never came";
  h().advance(20000);
  EXPECT_TRUE(inPlay()) << "lost within 20 s of the start";
  EXPECT_GE(app().sequences.currentSequence, 2);
  EXPECT_GT(bot_->taps(), 20);
  EXPECT_EQ(bot_->runs().size(), 1u);
  EXPECT_EQ(bot_->deaths(), 0);
}

TEST_F(AutoplayFlow, EachDeathIsCountedUnderItsCause) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  struct Case {
    Autoplay::Cause cause;
    std::function<void(CharacterBody&)> harm;
  };
  const Case cases[] = {
      {Autoplay::Cause::Burnt, [](CharacterBody& c) { c.fry(); }},
      {Autoplay::Cause::Knocked, [](CharacterBody& c) { c.noBounce = true; }},
      {Autoplay::Cause::Shredded, [](CharacterBody& c) { c.killObject(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Autoplay::causeName(c.cause));
    bot_.reset();
    startPlaying(2);
    ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 15000));
    h().advance(1000);
    ASSERT_TRUE(inPlay());
    c.harm(*gameplay()->character());
    ASSERT_TRUE(advanceUntil([&] { return app().objectInPlayDead; }, 10000));
    h().frames(1);
    EXPECT_EQ(bot_->deaths(), 1);
    EXPECT_EQ(bot_->deathsBy(c.cause), 1);
    EXPECT_EQ(app().playerData.settings().getNumber("totalMulps"), 1);
    ASSERT_EQ(bot_->runs().size(), 1u);
    EXPECT_EQ(bot_->runs()[0].deaths, 1);
  }
}

TEST_F(AutoplayFlow, SaysNoToTheContinueAndPlaysTheNextRun) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  // A player with some runs behind them and a score worth keeping is offered a continue.
  startPlaying(3, 5);
  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 15000));
  h().advance(1000);
  app().gameVars.score = 500;
  gameplay()->character()->killObject();
  ASSERT_TRUE(advanceUntil([&] { return screenOpen("continue"); }, 4000));
  ASSERT_TRUE(advanceUntil([&] { return !screenOpen("continue"); }, 3000)) << "the panel stayed";
  h().frames(1);
  ASSERT_NE(gameplay(), nullptr);
  EXPECT_EQ(gameplay()->state(), RunState::GameOver);
  EXPECT_EQ(gameplay()->death()->continuesShown(), 1);
  EXPECT_EQ(app().objectInPlay, nullptr);
  // Through whatever follows the game over, the next run is played.
  ASSERT_TRUE(advanceUntil([&] { return bot_->runs().size() == 2 && inPlay(); }, 30000));
  EXPECT_TRUE(bot_->runs()[0].ended);
  EXPECT_EQ(bot_->deaths(), 1);
}

}  // namespace
}  // namespace quorvel::test
