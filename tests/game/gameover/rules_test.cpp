// The game-over panel's rules without a screen: booking, achievements, the tip, today's
// challenge, the medal goals, the milestones and the friends' scale.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/DocumentsFolder.h"
#include "engine/storage/KeyValueStore.h"
#include "game/screens/GameOverRules.h"
#include "game/screens/HighScoreScale.h"
#include "game/screens/Medals.h"
#include "game/state/GameVars.h"

namespace quorvel::test {
namespace {

// Runs the rule functions behind the game-over panel against tables of worked numbers. Rules that
// depend only on their arguments are called directly. Rules that read or write player progress go
// through this fixture, which opens a key-value store in a temporary folder of its own for every
// test, so no test sees what another has stored. Those tests set the keys a rule reads, call it,
// then check both the returned value and what the store holds afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The random suffix keeps test processes running side by side out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("quorvel-gameover-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    folder_ = std::make_unique<qv::DocumentsFolder>(dir_, log_);
    store_ = qv::KeyValueStore::open(*folder_, "settingsB13");
  }
  void TearDown() override {
    // The store is closed before its folder is deleted. Passing ec makes remove_all report a
    // failure there instead of throwing, so a leftover folder does not fail the test.
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  qv::KeyValueStore& s() { return *store_; }

  // The order of these members matters: the folder is built from the log and the store from the
  // folder, and C++ destroys members in reverse, so whatever is built on another goes first.
  qv::Log log_;
  std::filesystem::path dir_;
  std::unique_ptr<qv::DocumentsFolder> folder_;
  std::unique_ptr<qv::KeyValueStore> store_;
};

using Strings = std::vector<std::string>;

// The bounds are inclusive and the awards add up, so 300 earns score100 as well as score300.
// score0 is for exactly 0; a score of 1 to 99 earns nothing.
TEST(GameOverRules, ScoreAchievementsAtTheirBounds) {
  const struct {
    long score;
    Strings want;
  } cases[] = {
      {0, {"score0"}},
      {1, {}},
      {19, {}},
      {20, {}},
      {99, {}},
      {100, {"score100"}},
      {299, {"score100"}},
      {300, {"score100", "score300"}},
      {499, {"score100", "score300"}},
      {500, {"score100", "score300", "score500"}},
  };
  for (const auto& c : cases) EXPECT_EQ(scoreAchievements(c.score), c.want) << c.score;
}

TEST_F(StoreTest, BookingCapturesBeforeRaisingAndAddsToTheTotal) {
  s().set("score", 120);
  s().set("dailyHighScore", 40);
  s().set("totalScore", 1000);
  Booking b = bookRun(s(), 60);  // a daily best, not an all-time one
  // The previous values are those from before this run. If the booking read them after raising, 40
  // would already be 60 and the run could not be told from a tie.
  EXPECT_EQ(b.previousBest, 120);
  EXPECT_EQ(b.previousDailyBest, 40);
  EXPECT_EQ(b.previousTotal, 1000);
  EXPECT_TRUE(b.newDailyBest);
  EXPECT_FALSE(b.newBest);
  EXPECT_EQ(s().getNumber("dailyHighScore"), 60);
  EXPECT_EQ(s().getNumber("score"), 120);
  EXPECT_EQ(s().getNumber("totalScore"), 1060);

  // Equal to the best is no new best; nothing is lowered.
  b = bookRun(s(), 60);
  EXPECT_FALSE(b.newDailyBest);
  EXPECT_EQ(s().getNumber("dailyHighScore"), 60);
  // The total grows whether or not a best falls: 1060 + 60 = 1120.
  EXPECT_EQ(s().getNumber("totalScore"), 1120);

  // A first game ever: every key absent counts as 0.
  s().set("score", std::nullopt);
  s().set("dailyHighScore", std::nullopt);
  s().set("totalScore", std::nullopt);
  b = bookRun(s(), 0);
  EXPECT_EQ(b.previousBest, 0);
  // The comparison is strict, so 0 against an absent best, read as 0, is no new best. The run
  // still earns score0.
  EXPECT_FALSE(b.newBest);
  EXPECT_EQ(b.achievements, Strings{"score0"});
  EXPECT_EQ(s().getNumber("totalScore"), 0);
}

// Either condition is enough: a score below 20, or fewer total plays than the third argument, here
// 10. Both comparisons are strict.
TEST(GameOverRules, TipForLowScoresAndNewPlayers) {
  const struct {
    long score;
    double totalPlays;
    bool tip;
  } cases[] = {
      {19, 500, true},  // below 20 whatever the runs
      {20, 10, false},  // 20 and ten runs: none
      {20, 9, true},    // one run short
      {0, 0, true},
      {300, 11, false},
  };
  for (const auto& c : cases) EXPECT_EQ(showsTip(c.score, c.totalPlays, 10), c.tip) << c.score << " " << c.totalPlays;
}

// The second argument tells whether it is still the day of the stored challenge. While
// firstChallenge is unset the answer is 6 without regard to the day, and the call sets that key so
// that later calls follow the normal rule.
TEST_F(StoreTest, TheFirstChallengeEverIsTheLaserOneEvenOnANewDay) {
  qv::Random random(7);
  EXPECT_EQ(chooseChallenge(s(), false, random), 6);
  EXPECT_EQ(s().getNumber("chalengeNum"), 6);
  EXPECT_EQ(s().getNumber("firstChallenge"), 1);
  // Later on the same day the number stays.
  s().set("chalengeNum", 2);
  EXPECT_EQ(chooseChallenge(s(), true, random), 2);
}

TEST_F(StoreTest, ANewDayDrawsAfreshEveryTime) {
  // Without this key the first call would return the fixed 6 instead of drawing.
  s().set("firstChallenge", 1);
  s().set("chalengeNum", 3);
  // A fixed seed keeps the check below repeatable. With six equally likely numbers, 40 draws would
  // miss at least one about 0.4 percent of the time.
  qv::Random random(11);
  std::vector<int> seen;
  for (int i = 0; i < 40; ++i) {
    const int n = chooseChallenge(s(), false, random);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 6);
    EXPECT_EQ(s().getNumber("chalengeNum"), n);
    seen.push_back(n);
  }
  std::sort(seen.begin(), seen.end());
  // std::unique drops only neighbouring duplicates, which is why the list is sorted first.
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen.size(), 6u) << "every challenge can be drawn";
}

// The stored number is rounded, then held within 1 to 6: 2.6 becomes 3, 40 becomes 6 and -3
// becomes 1. The corrected number is also written back, so the key holds a valid value afterwards.
TEST_F(StoreTest, AStoredNumberOutsideTheTableFallsBackIntoIt) {
  s().set("firstChallenge", 1);
  qv::Random random(1);
  const struct {
    double stored;
    int want;
  } cases[] = {{7, 6}, {6, 6}, {40, 6}, {0, 1}, {-3, 1}, {1, 1}, {2.6, 3}};
  for (const auto& c : cases) {
    s().set("chalengeNum", c.stored);
    EXPECT_EQ(chooseChallenge(s(), true, random), c.want) << c.stored;
    EXPECT_EQ(s().getNumber("chalengeNum"), c.want);
  }
}

// A challenge number is its slot index plus one, so the stored 6 means slot 5, the lasers.
// Reordering the slots would change the meaning of numbers already stored.
TEST(GameOverRules, ChallengeSlotsInTheirNumberedOrder) {
  const Strings types = {"skimBlades", "dodgeRockets", "dodgeAnvils", "dodgeBombs", "goldStars", "surviveLasers"};
  // This has to be an ASSERT, as the loop below indexes the slots by the size of the expected
  // list.
  ASSERT_EQ(challengeSlots().size(), types.size());
  for (std::size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(challengeSlots()[i].type, types[i]);
    EXPECT_NE(challengeType(types[i]), nullptr) << types[i];
  }
  EXPECT_STREQ(challengeSlots()[5].storedKey, "lasersSurvived");
  GameVars v;
  v.skimBlades = 150;
  EXPECT_EQ(runCount(challengeSlots()[0], v), 99);
  // The count can really drop below zero, because being shredded by a blade takes one off
  // skimBlades.
  v.skimBlades = -4;
  EXPECT_EQ(runCount(challengeSlots()[0], v), 0);
  v.goldStars = 150;  // only skimming is bounded
  EXPECT_EQ(runCount(challengeSlots()[4], v), 150);
}

// The megaScore rows fit steps of 50, 300, 800 and 3200 added to the starting value and rounded up
// to a full hundred: from 250 that gives 300, 550 to 600, 1050 to 1100 and 3450 to 3500. The
// cheater's tenfold comes after the rounding, since 550 ends as 6000 and not 5500.
TEST(MedalGoals, WorkedCases) {
  using Goals = std::array<long, 4>;
  const struct {
    const char* type;
    // megaScore builds on from, while reachScore scales with multiplyFrom, which is also its third
    // goal: 100 gives 30, 50, 100 and 140.
    double from, multiplyFrom;
    bool cheater;
    Goals want;
  } cases[] = {
      {"reachScore", 0, 30, false, {10, 20, 30, 50}},
      {"reachScore", 0, 100, false, {30, 50, 100, 140}},
      {"reachScore", 0, 250, false, {70, 130, 250, 350}},
      {"megaScore", 0, 0, false, {100, 300, 800, 3200}},
      {"megaScore", 250, 0, false, {300, 600, 1100, 3500}},
      {"megaScore", 300, 0, false, {400, 600, 1100, 3500}},  // 350 rounds up; 600 is exact
      {"surviveLasers", 500, 0, false, {1, 3, 9, 20}},       // no base for counters
      {"skimBlades", 0, 0, false, {2, 3, 9, 20}},
      {"goldStars", 0, 0, false, {1, 5, 20, 40}},
      {"reachScore", 0, 30, true, {100, 200, 300, 500}},
      {"megaScore", 250, 0, true, {3000, 6000, 11000, 35000}},
      {"dodgeBombs", 0, 0, true, {10, 30, 90, 200}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(medalGoals(*challengeType(c.type), c.from, c.multiplyFrom, c.cheater), c.want)
        << c.type << " from " << c.from << " base " << c.multiplyFrom << " cheater " << c.cheater;
}

// Bronze needs all three counts at 1 or more, gold needs two of them at 3, and platinum starts
// with a single 4. Rewards are tried in that order and one is returned per call. With bronze won,
// 4, 0, 0 passes over gold, for which one high count is not enough, and gives the first platinum.
TEST_F(StoreTest, MilestonesFirstRuleOnly) {
  const struct {
    Strings won;  // already rewarded today
    int c1, c2, c3;
    std::optional<std::string> want;
  } cases[] = {
      {{}, 1, 1, 1, "wonBronzeMedals"},
      {{}, 1, 1, 0, std::nullopt},
      {{}, 4, 4, 4, "wonBronzeMedals"},  // the rest waits for the next medal
      {{"wonBronzeMedals"}, 3, 3, 0, "wonGoldMedals"},
      {{"wonBronzeMedals"}, 3, 2, 0, std::nullopt},
      {{"wonBronzeMedals"}, 4, 0, 0, "wonPlatinumMedal01"},
      {{"wonBronzeMedals", "wonGoldMedals"}, 4, 4, 4, "wonPlatinumMedal01"},
      {{"wonBronzeMedals", "wonGoldMedals", "wonPlatinumMedal01"}, 4, 4, 4, "wonPlatinumMedal02"},
      {{"wonBronzeMedals", "wonGoldMedals", "wonPlatinumMedal01", "wonPlatinumMedal02"}, 4, 4, 4,
       "wonPlatinumMedal03"},
      {{"wonBronzeMedals", "wonGoldMedals", "wonPlatinumMedal01", "wonPlatinumMedal02", "wonPlatinumMedal03"},
       4, 4, 4, std::nullopt},
      {{"wonBronzeMedals", "wonGoldMedals"}, 3, 3, 3, std::nullopt},  // platinum needs 4
  };
  for (const auto& c : cases) {
    // All rows share one store, so every flag is put back to 0 first; otherwise the wins of one
    // row would leak into the next.
    for (const char* k : {"wonBronzeMedals", "wonGoldMedals", "wonPlatinumMedal01", "wonPlatinumMedal02",
                          "wonPlatinumMedal03"})
      s().set(k, 0);
    for (const auto& k : c.won) s().set(k, 1);
    EXPECT_EQ(medalMilestone(s(), c.c1, c.c2, c.c3), c.want) << c.c1 << c.c2 << c.c3;
  }
}

TEST_F(StoreTest, MedalHintShowsTheNextRewardStillOpen) {
  EXPECT_EQ(medalHintFrame(s()), 1);  // nothing stored counts as not won
  s().set("wonBronzeMedals", 1);
  EXPECT_EQ(medalHintFrame(s()), 2);
  s().set("wonGoldMedals", 1);
  EXPECT_EQ(medalHintFrame(s()), 3);
  s().set("wonPlatinumMedal01", 1);
  // The third platinum is set before the second to leave a gap. Frame 3 must stay until all three
  // are won, not merely the last one.
  s().set("wonPlatinumMedal03", 1);
  EXPECT_EQ(medalHintFrame(s()), 3);
  s().set("wonPlatinumMedal02", 1);
  EXPECT_EQ(medalHintFrame(s()), 0);
}

TEST(GameOverRules, PhotoFlourishOnEveryFifthRun) {
  for (int n : {5, 10, 15, 50}) EXPECT_TRUE(photoFlourishRun(n)) << n;
  // 0 is a multiple of five too, so the rule has to exclude it separately.
  for (int n : {0, 1, 4, 6, 9, 11, 14}) EXPECT_FALSE(photoFlourishRun(n)) << n;
}

// The target is the nearest friend above the player: at 100, c with 120 is chosen over a with 160.
// When nobody is above, it is the best friend, and ahead is true, which includes a tie.
TEST(HighScoreScaleRules, WorkedCases) {
  const struct {
    long me;
    std::vector<FriendScore> friends;
    std::string name;
    long score;
    bool ahead;
    long lo, hi;
  } cases[] = {
      {100, {{"a", 160}, {"b", 70}, {"c", 120}}, "c", 120, false, 0, 170},
      {300, {{"a", 250}, {"b", 120}}, "a", 250, true, 160, 350},
      {0, {{"a", 5}}, "a", 5, false, 0, 70},
      {555, {{"a", 1000}, {"b", 700}}, "b", 700, false, 440, 750},
      // Level with the best friend: nobody is left to beat, the ruler still runs forwards.
      {200, {{"a", 200}, {"b", 50}}, "a", 200, true, 100, 250},
  };
  for (const auto& c : cases) {
    const ScaleTarget t = scaleTarget(c.me, c.friends);
    EXPECT_EQ(t.name, c.name) << c.me;
    EXPECT_EQ(t.score, c.score) << c.me;
    EXPECT_EQ(t.ahead, c.ahead) << c.me;
    const ScaleRange r = scaleRange(c.me, t);
    EXPECT_EQ(r.lo, c.lo) << c.me;
    EXPECT_EQ(r.hi, c.hi) << c.me;
    // A range without length would leave no room to place the two scores on.
    EXPECT_LT(r.lo, r.hi);
  }
  // With no friends there is no target, which shows as an empty name.
  EXPECT_EQ(scaleTarget(10, {}).name, "");
}

TEST(MedalRules, EveryGoalLineIsWrittenInCapitals) {
  for (const ChallengeType& t : challengeTypes())
    for (const std::string& label : t.labels) {
      std::string upper = label;
      // toupper is undefined for negative values, which a plain char can hold, hence the cast to
      // unsigned char first.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // "{target}" is the number's place, not a word.
      const std::size_t at = upper.find("{TARGET}");
      // Uppercasing also changed the placeholder, so it is put back before comparing. Both
      // spellings have 8 characters.
      if (at != std::string::npos) upper.replace(at, 8, "{target}");
      EXPECT_EQ(label, upper) << t.name;
    }
}

// Up to 12 characters a name stays whole. The last case is ten characters of two bytes each in
// UTF-8, so a limit counted in bytes would wrongly cut its 20 bytes.
TEST(HighScoreScaleRules, LongNamesAreShortened) {
  EXPECT_EQ(shortenName("abcdefghij"), "abcdefghij");             // 10: as it is
  EXPECT_EQ(shortenName("abcdefghijk"), "abcdefghijk");            // 11: never made longer
  EXPECT_EQ(shortenName("abcdefghijkl"), "abcdefghijkl");          // 12: the most kept whole
  EXPECT_EQ(shortenName("abcdefghijklm"), "abcdefghijkl. . .");    // 13: the first 12
  EXPECT_EQ(shortenName("abcdefghijklmno"), "abcdefghijkl. . .");
  // Counted in characters, never cut inside one.
  EXPECT_EQ(shortenName("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"),
            "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
}

}  // namespace
}  // namespace quorvel::test
