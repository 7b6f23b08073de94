// The bot's human hands: a hazard is known only a reaction time after it shows (200-250 ms,
// drawn per hazard), finger downs come 150 ms after each other at the soonest, the finger
// lands a few units off, and every draw comes from a generator seeded by the run's seed, so a
// run replays.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "game/app/Autoplay.h"
#include "game/app/AutoplayHands.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/Gameplay.h"
#include "game/hazards/SequenceRecord.h"
#include "game/hazards/Sequences.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

using Kind = AutoplayHands::Kind;

TEST(AutoplayHands, ReactionTimesLieBetween200And250Ms) {
  AutoplayHands human(Kind::Human, 7);
  double low = 1e9, high = 0;
  for (int i = 0; i < 2000; ++i) {
    const double r = human.drawReactionMs();
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_GE(low, 200);
  EXPECT_LT(low, 201) << "the whole range is used";
  EXPECT_LE(high, 250);
  EXPECT_GT(high, 249);
  AutoplayHands perfect(Kind::Perfect, 7);
  EXPECT_EQ(perfect.drawReactionMs(), 0);
}

TEST(AutoplayHands, FingerDownsKeep150MsBetweenThemOnTheFrameClock) {
  AutoplayHands human(Kind::Human, 3), perfect(Kind::Perfect, 3);
  const double frame = 1000.0 / 60;
  double t = 0;
  for (int k = 0; k < 40; ++k) t += frame;  // a clock that has run a while, as frames sum
  human.tapped(t);
  perfect.tapped(t);
  double at = t;
  for (int k = 1; k <= 9; ++k) {
    at += frame;
    // 8 frames on (133.3 ms): too soon; 9 frames (150 ms): allowed.
    EXPECT_EQ(human.mayTap(at), k >= 9) << k << " frames after";
    EXPECT_TRUE(perfect.mayTap(at));
  }
  EXPECT_NEAR(human.msUntilTap(t + 8 * frame), 150 - 8 * frame, 1e-6);
  EXPECT_EQ(human.msUntilTap(t + 150), 0);
}

TEST(AutoplayHands, TheFingerLandsAFewUnitsOffAndTheSameSeedDrawsTheSame) {
  AutoplayHands a(Kind::Human, 11), b(Kind::Human, 11), other(Kind::Human, 12);
  double sumSq = 0, swipeSq = 0;
  bool differs = false;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    const qv::Vec2 p = a.land({100, 200}), q = b.land({100, 200}), o = other.land({100, 200});
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
    differs |= o.x != p.x;
    sumSq += (p.x - 100) * (p.x - 100) + (p.y - 200) * (p.y - 200);
    const double s = a.swipe(200);
    EXPECT_EQ(s, b.swipe(200));
    other.swipe(200);
    swipeSq += (s - 200) * (s - 200);
  }
  EXPECT_TRUE(differs);
  // About 4 units a direction, and 8 % of a 200-unit swipe (16 units).
  EXPECT_NEAR(std::sqrt(sumSq / (2 * n)), 4, 0.4);
  EXPECT_NEAR(std::sqrt(swipeSq / n), 16, 1.6);
  EXPECT_EQ(a.swipe(0), 0) << "a tap without a swipe stays one";
  AutoplayHands perfect(Kind::Perfect, 11);
  EXPECT_EQ(perfect.land({100, 200}).x, 100);
  EXPECT_EQ(perfect.swipe(200), 200);
  EXPECT_EQ(AutoplayHands::kindFromName("human"), Kind::Human);
  EXPECT_EQ(AutoplayHands::kindFromName(""), Kind::Perfect);
  EXPECT_FALSE(AutoplayHands::kindFromName("robot"));
}

class HandsFlow : public GameFixture {
 protected:
  void TearDown() override {
    bot_.reset();  // before the game it plays
    GameFixture::TearDown();
  }
  void startPlaying(std::uint64_t seed, Kind hands) {
    reinstall();  // a fresh documents folder: nothing of the last game carries over
    qv::test::HarnessOptions o;
    o.seed = seed;
    launch(o);
    h().setting("hasPickedStarter", "true");
    h().setting("hadXmasSpecial", "true");
    bot_ = std::make_unique<Autoplay>(app(), hands);
    bot_->start();
  }
  Gameplay* gameplay() {
    auto& scenes = h().engine().scenes();
    return scenes.currentName() == "gameplay" ? dynamic_cast<Gameplay*>(scenes.find("gameplay")) : nullptr;
  }
  bool inPlay() {
    Gameplay* g = gameplay();
    return g && g->state() == RunState::InPlay && g->character() && g->character()->active;
  }
  bool advanceUntil(const std::function<bool()>& done, double maxMs) {
    for (double t = 0; t < maxMs; t += qv::kFrameMs) {
      if (done()) return true;
      h().frames(1);
    }
    return done();
  }
  // The character's path, a point a frame, for `ms` of play.
  std::vector<qv::Vec2> path(double ms) {
    std::vector<qv::Vec2> out;
    for (double t = 0; t < ms; t += qv::kFrameMs) {
      h().frames(1);
      Gameplay* g = gameplay();
      out.push_back(g && g->character() ? g->character()->position() : qv::Vec2{-1, -1});
    }
    return out;
  }
  std::unique_ptr<Autoplay> bot_;
};

TEST_F(HandsFlow, AHazardIsKnownOnlyItsReactionTimeAfterItShows) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  startPlaying(4, Kind::Human);
  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 60000));
  h().advance(500);
  ASSERT_TRUE(inPlay()) << static_cast<int>(gameplay()->state()) << " " << bot_->deaths();
  // A small saw held still in the top right corner, out of the character's way.
  const Env& env = app().env;
  const nlohmann::json list = nlohmann::json::parse(R"([{"difficulty": 1, "blades": [
      {"start": {"x": 300, "y": 40, "dir": 1, "scale": 0.1, "arm": 1, "armAngle": 180},
       "positions": [{"time": 4000}]}]}])");
  const SequenceRecord record =
      loadSequenceRecords(list, {env.W, env.H, env.C.x, env.C.y}).records.at(0);
  app().sequences.playRecord(record, false);
  auto isOurs = [](const BotCircle& c) {
    return std::abs(c.position.x - 300) < 1 && std::abs(c.position.y - 40) < 1 && std::abs(c.radius - 8.5) < 0.01;
  };
  auto sees = [&] {
    for (const BotCircle& c : bot_->lastLook().circles)
      if (isOurs(c)) return true;
    return false;
  };
  // Its first look, then every look until it is known.
  const qv::DisplayObject* saw = nullptr;
  double shownAt = -1;
  double knownAt = -1, lastUnknownLook = -1;
  for (int f = 0; f < 40 && knownAt < 0; ++f) {
    const std::int64_t looksBefore = bot_->looks();
    h().frames(1);
    ASSERT_TRUE(inPlay());
    if (bot_->looks() == looksBefore) continue;  // a hit-stop: no look this frame
    if (!saw) {
      for (const auto& child : gameplay()->layers().foreground->children())
        if (std::abs(child->x() - 300) < 1 && std::abs(child->y() - 40) < 1 && bot_->reactionFor(child.get()))
          saw = child.get();
      if (saw) shownAt = h().now();
    }
    if (sees()) knownAt = h().now();
    else lastUnknownLook = h().now();
  }
  ASSERT_NE(saw, nullptr) << "the saw was never in sight";
  const double reaction = *bot_->reactionFor(saw);
  EXPECT_GE(reaction, 200);
  EXPECT_LE(reaction, 250);
  ASSERT_GE(knownAt, 0) << "never known";
  EXPECT_GE(knownAt - shownAt, reaction - 1e-6) << "known before its reaction time";
  EXPECT_LT(lastUnknownLook - shownAt, reaction) << "a look after its reaction time still missed it";
  EXPECT_GE(knownAt - shownAt, 200.0);
  // At most one frame, or one hit-stop, after the reaction time is up.
  EXPECT_LT(knownAt - shownAt, reaction + 4 * qv::kFrameMs);

  // The same saw with perfect hands is known at its first look.
  startPlaying(4, Kind::Perfect);
  ASSERT_TRUE(advanceUntil([&] { return inPlay(); }, 60000));
  h().advance(500);
  app().sequences.playRecord(record, false);
  bool seenAtOnce = false;
  for (int f = 0; f < 6 && !seenAtOnce; ++f) {
    h().frames(1);
    seenAtOnce = sees();
  }
  EXPECT_TRUE(seenAtOnce);
}

TEST_F(HandsFlow, TheSameSeedPlaysTheSameRun) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  auto run = [&](std::uint64_t seed, Kind hands) {
    startPlaying(seed, hands);
    EXPECT_TRUE(advanceUntil([&] { return inPlay(); }, 60000));
    auto p = path(8000);
    EXPECT_GT(bot_->taps(), 5);
    return p;
  };
  auto same = [](const std::vector<qv::Vec2>& a, const std::vector<qv::Vec2>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
  };
  const auto first = run(6, Kind::Human);
  EXPECT_EQ(bot_->state()["hands"], "human");
  const auto again = run(6, Kind::Human);
  EXPECT_TRUE(same(first, again)) << "the same seed, the same hands: the same path";
  EXPECT_FALSE(same(first, run(6, Kind::Perfect))) << "human hands play otherwise";
  EXPECT_FALSE(same(first, run(8, Kind::Human))) << "another seed, another run";
}

}  // namespace
}  // namespace quorvel::test
