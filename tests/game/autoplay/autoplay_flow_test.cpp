// The bot on a real game, as a player meets it from the first launch on: the starter pick and
// its reveal, a visit of the character select that presses the mystery button into the secret
// splash, the runs with each death named by its cause, the continue and the free-character
// offer answered Yes and No in turn, a finger held down at the death, and a screen it does not
// know, left by the watchdog.

#include <functional>
#include <memory>

#include "engine/display/RectShape.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/app/Autoplay.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/Objects.h"
#include "game/gameplay/Death.h"
#include "game/gameplay/Gameplay.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

class AutoplayFlow : public GameFixture {
 protected:
  void TearDown() override {
    bot_.reset();  // before the game it plays
    GameFixture::TearDown();
  }

  void startFresh(std::uint64_t seed) {
    qv::test::HarnessOptions o;
    o.seed = seed;
    launch(o);
    bot_ = std::make_unique<Autoplay>(app());
    bot_->start();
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
  // Frame by frame until the condition holds; false after maxMs. `each` runs every frame.
  bool advanceUntil(const std::function<bool()>& done, double maxMs, const std::function<void()>& each = {}) {
    for (double t = 0; t < maxMs; t += qv::kFrameMs) {
      if (done()) return true;
      if (each) each();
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
  // Ends the life in play with a score worth a continue.
  void killWithScore(long score) {
    app().gameVars.score = score;
    gameplay()->character()->killObject();
  }
  int passed(const char* screen) { return bot_->screens().passed(screen); }
  int answered(const char* answer) { return bot_->screens().answered(answer); }

  std::unique_ptr<Autoplay> bot_;
};

TEST_F(AutoplayFlow, FromAFreshFolderItPicksAStarterVisitsTheSelectAndPlaysWithinAMinute) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  startFresh(1);
  ASSERT_TRUE(advanceUntil([&] { return screenOpen("starters"); }, 8000));
  const double pickOpened = h().now();
  // The three characters come in at 1800, 2100 and 2400 ms; all are read before one is touched.
  ASSERT_TRUE(advanceUntil([&] { return botTouched(); }, 6000));
  EXPECT_GE(h().now() - pickOpened, 2400 + Autoplay::kButtonDelayMs);
  ASSERT_TRUE(advanceUntil([&] { return app().gameVars.selectingFirstCharacter.has_value(); }, 5000))
      << "Play was not pressed after the choice";
  const std::string starter = bot_->state()["starter"];
  EXPECT_EQ(*app().gameVars.selectingFirstCharacter, starter);

  // The reveal closes by itself; a look at the collection, the mystery button pressed ten
  // times (the tenth press ever answers a hidden trigger: the secret splash and a reveal), Play.
  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 60000 - h().now())) << "no run in the first minute";
  auto& settings = app().playerData.settings();
  EXPECT_EQ(settings.getNumber("hasPickedStarter"), 1);
  EXPECT_EQ(settings.getNumber("mystery"), 10);
  EXPECT_EQ(answered("mysteryPress"), 10);
  EXPECT_EQ(passed("starters"), 1);
  EXPECT_EQ(passed("newMulpable"), 1);
  EXPECT_EQ(passed("characterSelect"), 2);  // the starter's reveal, then the visit
  EXPECT_GE(passed("homeMenu"), 3);
  EXPECT_EQ(bot_->screens().watchdogActs(), 0);
  // The secret character was revealed last and is the one played.
  EXPECT_NE(app().gameVars.selectedCharacter, app().objects.getObjectNum(starter));
  EXPECT_EQ(bot_->runs().size(), 1u);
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
    ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 60000));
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

TEST_F(AutoplayFlow, TheContinueIsAnsweredYesThenNo) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  // A player with some runs behind them and a score worth keeping is offered a continue.
  startPlaying(3, 5);
  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 60000));
  h().advance(1000);
  killWithScore(500);
  ASSERT_TRUE(advanceUntil([&] { return screenOpen("continue"); }, 4000));
  ASSERT_TRUE(advanceUntil([&] { return !screenOpen("continue"); }, 3000)) << "the panel stayed";
  EXPECT_EQ(answered("continueYes"), 1);
  EXPECT_EQ(answered("continueNo"), 0);
  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 6000)) << "the continued life was not played";
  EXPECT_EQ(gameplay()->death()->continuesShown(), 1);
  EXPECT_EQ(bot_->runs().size(), 1u);

  // The second life ends the run; the next run's offer is declined.
  h().advance(1000);
  gameplay()->character()->killObject();
  ASSERT_TRUE(advanceUntil([&] { return bot_->runs().size() == 2 && inPlay(); }, 60000));
  EXPECT_TRUE(bot_->runs()[0].ended);
  h().advance(1000);
  killWithScore(500);
  ASSERT_TRUE(advanceUntil([&] { return screenOpen("continue"); }, 4000));
  ASSERT_TRUE(advanceUntil([&] { return !screenOpen("continue"); }, 3000));
  h().frames(1);
  EXPECT_EQ(answered("continueNo"), 1);
  EXPECT_EQ(gameplay()->state(), RunState::GameOver);
  EXPECT_EQ(bot_->deaths(), 3);
}

TEST_F(AutoplayFlow, TheFreeCharacterOfferIsAnsweredYesThenNo) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  startPlaying(4);
  // The offer made at the next creation, whatever the run count; each life ends at once.
  auto killEachLife = [&] {
    if (inPlay()) gameplay()->character()->killObject();
  };
  for (const char* answer : {"offerYes", "offerNo"}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 60000));
    app().gameVars.nextFreeCharacterPlay = 0;
    ASSERT_TRUE(advanceUntil([&] { return screenOpen("adMulpable"); }, 90000, killEachLife));
    const double shown = h().now();
    ASSERT_TRUE(advanceUntil([&] { return !screenOpen("adMulpable"); }, 3000));
    EXPECT_GE(h().now() - shown, Autoplay::kButtonDelayMs);
    EXPECT_EQ(answered(answer), 1);
  }
  // Yes brought a character to reveal: the select opened by itself before the second offer.
  EXPECT_EQ(app().playerData.settings().getNumber("freeMulpableCount"), 1);
  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 10000)) << "No did not start the run";
}

TEST_F(AutoplayFlow, AFingerDownAtTheDeathIsLiftedAndTheContinueAnswered) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  startPlaying(5, 5);
  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 60000));
  qv::Input& input = h().engine().input();
  // A launch held for a few frames: the life ends under the finger.
  ASSERT_TRUE(advanceUntil([&] { return input.isDown(Autoplay::kFinger); }, 20000));
  killWithScore(500);
  h().frames(2);
  EXPECT_FALSE(input.isDown(Autoplay::kFinger)) << "the finger stayed down on the death";
  ASSERT_TRUE(advanceUntil([&] { return screenOpen("continue"); }, 4000));
  ASSERT_TRUE(advanceUntil([&] { return !screenOpen("continue"); }, 3000)) << "deadlocked at the continue";
  EXPECT_EQ(answered("continueYes"), 1);
}

TEST_F(AutoplayFlow, AScreenItDoesNotKnowIsLeftByTheWatchdog) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  startPlaying(6);
  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 60000));
  gameplay()->character()->killObject();
  // The quick restart hovers the next character in; a strange overlay swallows every touch
  // and goes only by its close button.
  ASSERT_TRUE(advanceUntil([&] { return gameplay() && gameplay()->state() == RunState::Hover; }, 60000));
  const double stuckFrom = h().now();
  auto overlay = std::make_shared<qv::Group>();
  auto swallow = qv::newRect(app().env.W, app().env.H);
  swallow->setPosition(app().env.C.x, app().env.C.y);
  swallow->setVisible(false);
  swallow->hitTestable = true;
  swallow->setTouchHandler([](qv::TouchEvent&) { return true; });
  overlay->insert(swallow);
  auto close = app().spriteManager.getSprite("buttonCloseUp");
  close->setPosition(app().env.C.x, 100);
  std::weak_ptr<qv::Group> weak = overlay;
  close->setTouchHandler([weak](qv::TouchEvent& e) {
    if (auto o = weak.lock(); o && e.phase == qv::TouchPhase::Began) o->removeSelf();
    return true;
  });
  overlay->insert(close);
  h().engine().stage().insert(overlay);

  h().advance(Autoplay::kWatchdogMs - 200);
  EXPECT_FALSE(overlay->isRemoved()) << "the watchdog woke early";
  EXPECT_EQ(bot_->screens().watchdogActs(), 0);
  ASSERT_TRUE(advanceUntil([&] { return overlay->isRemoved(); }, 1000)) << "the overlay was never left";
  EXPECT_GE(h().now() - stuckFrom, Autoplay::kWatchdogMs);
  EXPECT_EQ(bot_->screens().watchdogActs(), 1);
  EXPECT_EQ(answered("watchdogButton"), 1);
  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 6000)) << "the run was not played after it";
}

}  // namespace
}  // namespace quorvel::test
