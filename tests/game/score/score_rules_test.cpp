// The multiplier, the milestones and the skill estimate as plain rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "game/gameplay/ScoreRules.h"

namespace quorvel::test {
namespace {

// Checks the scoring rules as plain values, without a scene or a running clock. Milestones are
// looked up in an ascending table. Skill samples pass through a window of five to a rate, and the
// rate, together with the current level, gives a new level. The multiplier receives the time as an
// argument, so its safe time and decay can be tested to the millisecond.
TEST(Milestones, TheHighestNotAboveTheScore) {
  struct Case { long score; std::optional<long> milestone; };
  for (auto c : {Case{0, std::nullopt}, Case{9, std::nullopt}, Case{10, 10}, Case{24, 10},
                 Case{25, 25}, Case{160, 150}, Case{299, 200}, Case{300, 300}, Case{1000, 1000},
                 Case{1199, 1000}, Case{1200, 1200}, Case{1999, 1800}, Case{2000, 2000},
                 Case{2099, 2000}, Case{2100, 2100}, Case{4999, 4900}, Case{5000, 5000},
                 Case{999999, 5000}, Case{-5, std::nullopt}})
    EXPECT_EQ(milestoneAtOrBelow(c.score), c.milestone) << c.score;
}

TEST(Milestones, AscendWithoutGapsOrRepeats) {
  const auto& m = scoreMilestones();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.front(), 10);
  EXPECT_EQ(m.back(), 5000);
  // A strict comparison rules out repeats as well as wrong order.
  for (std::size_t i = 1; i < m.size(); ++i) EXPECT_LT(m[i - 1], m[i]) << i;
  // Every 100 from 300 to 1000 and from 2100 to 5000, every 200 between.
  for (long v : {300L, 700L, 1000L, 1200L, 1400L, 1600L, 1800L, 2100L, 3500L, 5000L})
    EXPECT_TRUE(std::count(m.begin(), m.end(), v)) << v;
  for (long v : {1100L, 1300L, 1900L, 250L})
    EXPECT_FALSE(std::count(m.begin(), m.end(), v)) << v;
}

TEST(SkillEstimate, LevelsByRate) {
  struct Case { double rate; int current; int level; };
  // The limits belong to the higher level: 0.7 gives 4, 0.6 gives 3, 0.4 gives 2, and anything
  // else above 0 gives 1. At 0 or below the current level is returned, which is why it is passed
  // in.
  for (auto c : {Case{0.8, 1, 4}, Case{0.7, 1, 4}, Case{0.6999, 1, 3}, Case{0.6, 1, 3},
                 Case{0.5999, 4, 2}, Case{0.4, 4, 2}, Case{0.3999, 4, 1}, Case{0.0001, 4, 1},
                 Case{0.0, 3, 3}, Case{-0.4, 2, 2}})
    EXPECT_EQ(SkillEstimate::levelFor(c.rate, c.current), c.level) << c.rate;
}

TEST(SkillEstimate, WindowOfTheLastFiveLaunches) {
  struct Case { const char* what; std::vector<long> samples; double rate; int from; int level; };
  // The rate is the newest sample less the oldest in the window, divided by five: {0, 1, 2, 3, 4}
  // gives 4 / 5 = 0.8. In the case with six samples the 9 has to drop out first, leaving (2 - 0) /
  // 5 = 0.4.
  const Case cases[] = {
      {"climbing by one a launch", {0, 1, 2, 3, 4}, 0.8, 1, 4},
      {"standing still keeps the level", {3, 3, 3, 3, 3}, 0.0, 2, 2},
      {"three points in five", {0, 0, 0, 0, 3}, 0.6, 1, 3},
      {"two points in five", {0, 0, 0, 0, 2}, 0.4, 4, 2},
      {"one point lowers a good player", {0, 0, 0, 0, 1}, 0.2, 4, 1},
      {"the oldest of six is dropped", {9, 0, 0, 0, 0, 2}, 0.4, 1, 2},
      {"a single sample", {7}, 0.0, 3, 3},
      {"fewer than five still divide by five", {0, 2}, 0.4, 1, 2},
  };
  for (const auto& c : cases) {
    SkillEstimate s;
    for (long v : c.samples) s.sample(v);
    EXPECT_LE(s.window().size(), SkillEstimate::kWindow) << c.what;
    EXPECT_NEAR(s.rate(), c.rate, 1e-12) << c.what;
    EXPECT_EQ(SkillEstimate::levelFor(s.rate(), c.from), c.level) << c.what;
  }
}

TEST(Multiplier, GainsAreClampedPerPickupAndOverall) {
  struct Case { double start; long points; double after; int step; };
  // Each point adds 0.1, at most 0.5 per pickup, and the total stops at 3.9: 3.5 plus 0.5 would be
  // 4.0 and is cut to 3.9. The step is the whole part, so a start of 0.5 ends at 0.6 with step 0
  // and is not lifted to 1.
  for (auto c : {Case{1.0, 1, 1.1, 1}, Case{1.0, 4, 1.4, 1}, Case{1.0, 5, 1.5, 1},
                 Case{1.0, 50, 1.5, 1}, Case{1.95, 1, 2.05, 2}, Case{3.5, 5, 3.9, 3},
                 Case{3.89, 1, 3.9, 3}, Case{0.5, 1, 0.6, 0}}) {
    Multiplier m;
    m.setValue(c.start);
    EXPECT_EQ(m.gain(c.points, 0), c.step) << c.start << " + " << c.points;
    EXPECT_NEAR(m.value(), c.after, 1e-12) << c.start << " + " << c.points;
  }
}

TEST(Multiplier, TenTenthsMakeAWholeStep) {
  Multiplier m;
  // 0.1 has no exact binary form, so ten additions can land slightly off 2. The step must come out
  // as 2 all the same.
  for (int i = 0; i < 10; ++i) m.gain(1, 0);
  EXPECT_EQ(m.step(), 2) << m.value();
}

TEST(Multiplier, DecayWaitsForTheSafeTimeThenLosesATenthOfAPercentAFrame) {
  Multiplier m;
  m.setValue(2.5);
  m.gain(1, 1000);  // 2.6, safe until 1800
  m.frame(1799);
  EXPECT_DOUBLE_EQ(m.value(), 2.6);
  // The safe time ends at 1800 itself: that frame already decays, while 1799 does not.
  m.frame(1800);
  EXPECT_DOUBLE_EQ(m.value(), 2.6 * 0.999);
  // The safe time is long over, so one frame gives 1.01 x 0.999 = 1.00899, still above 1, and the
  // fill stays visible.
  m.setValue(1.01);
  m.frame(2000);
  EXPECT_GT(m.value(), 1.0);
  EXPECT_TRUE(m.fillVisible());
  m.setValue(0.9999);
  m.frame(2000);
  EXPECT_EQ(m.value(), 1.0) << "at 1 or below it rests at 1";
  EXPECT_FALSE(m.fillVisible());
}

TEST(Multiplier, FillIsTheShareOfTheMeterLessAHair) {
  struct Case { double value; double fill; };
  // The fill is half the amount above 1, less 0.05, held between 0.01 and 1: 2.0 gives 0.5 - 0.05
  // = 0.45, 1.1 gives 0 and is raised to 0.01, and 3.9 gives 1.4 and is cut to 1.
  for (auto c : {Case{1.0, 0.01}, Case{1.1, 0.01}, Case{1.12, 0.01}, Case{1.5, 0.2},
                 Case{2.0, 0.45}, Case{2.9, 0.9}, Case{3.1, 1.0}, Case{3.9, 1.0}})
  {
    Multiplier m;
    m.setValue(c.value);
    EXPECT_NEAR(m.fillFraction(), c.fill, 1e-9) << c.value;
  }
  MultiplierTuning none;
  none.count = 0;  // a tuning without notches: no division by zero
  Multiplier flat(none);
  flat.setValue(1.5);
  EXPECT_TRUE(std::isfinite(flat.fillFraction()));
  EXPECT_DOUBLE_EQ(flat.maximum(), 1.9);
}

}  // namespace
}  // namespace quorvel::test
