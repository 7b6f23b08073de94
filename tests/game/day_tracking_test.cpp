// The day tracking that drives every daily feature, with the device clock injected.
#include <gtest/gtest.h>

#include "tests/game/GameFixture.h"
#include "game/state/PlayerData.h"

namespace quorvel::test {
namespace {

// One start of the game within a case. Launches of the same case share the data directory, so each
// finds what the earlier ones stored.
struct Launch {
  const char* clock;   // the device clock at start
  int runs;            // scene creations in this launch
  double gapMs = 100;  // game time between runs
};

struct DayCase {
  const char* what;
  std::vector<Launch> launches;
  // Day of the year counted from 1, so 23 December 2026 is 357. It stays -1 until a day has been
  // recorded.
  double currentDay;
  // 1 once the clock shows a lower day number than the recorded one, which includes 1 January (1
  // against 365). A later day puts it back to 0.
  double cheater;
  bool sameDay;          // the result of the last check
  bool countersCarried;  // a daily counter set before the last creation survived it
};

class DayTracking : public GameFixture {
 protected:
  // Plays one launch through all its scene creations. The counter has to be planted after the
  // previous creation and before the last one, because only the last check may decide whether it
  // survives.
  void play(const Launch& l, bool plantCounterBeforeLastRun) {
    qv::test::HarnessOptions o;
    o.clock = l.clock;
    launch(o);
    for (int run = 1; run <= l.runs; ++run) {
      if (run == 1) {
        // With a single run the only creation happens during the 5100 ms below, so the counter
        // goes in ahead of them.
        if (plantCounterBeforeLastRun && l.runs == 1) plant();
        h().advance(5100);
      } else {
        // The gap passes before planting, so a midnight inside it falls between two creations.
        // From 23:59:00, 5.1 s and then 120 s lead to 00:01:05 on the next day.
        h().advance(l.gapMs);
        if (plantCounterBeforeLastRun && run == l.runs) plant();
        h().engine().scenes().gotoScene("reload");
        h().advance(100);
      }
    }
  }
  void plant() {
    app().playerData.settings().set("dodgeAnvils", 7);
    app().playerData.settings().save();
  }
};

TEST_F(DayTracking, Table) {
  // A launch's first creation compares the day but does not record it; a later creation in that
  // launch does. So after one run on 24 December the store still holds 357, and the next launch
  // that day counts as a new day again and clears the counter.
  const DayCase cases[] = {
      {"first launch", {{"2026-12-23T10:00", 1}}, -1, 0, false, false},
      {"second run of a launch records the day",
       {{"2026-12-23T10:00", 2}}, 357, 0, true, true},
      {"clock set back a day",
       {{"2026-12-23T10:00", 2}, {"2026-12-22T10:00", 1}}, 357, 1, false, false},
      {"first check on 1 January",
       {{"2026-12-31T10:00", 2}, {"2027-01-01T10:00", 1}}, 365, 1, false, false},
      {"cheater cleared on a later day",
       {{"2026-12-23T10:00", 2}, {"2026-12-22T10:00", 2}, {"2026-12-24T10:00", 1}}, 356, 0, false,
       false},
      {"a one-run launch on a new day leaves the day unrecorded",
       {{"2026-12-23T10:00", 2}, {"2026-12-24T09:00", 1}, {"2026-12-24T11:00", 1}}, 357, 0, false,
       false},
      {"a run after midnight in the same launch starts the new day",
       {{"2026-12-23T23:59", 2, 120000}}, 358, 0, false, false},
      {"the same day in a later launch",
       {{"2026-12-23T10:00", 2}, {"2026-12-23T18:00", 1}}, 357, 0, true, true},
      // Midnight crossed in a launch that was not the first, and the launches after it.
      {"across midnight, then a later launch on the new day",
       {{"2026-12-23T23:59", 2, 120000}, {"2026-12-24T10:00", 1}}, 358, 0, true, true},
      {"midnight crossed in a second launch",
       {{"2026-12-22T10:00", 2}, {"2026-12-23T23:59", 2, 120000}}, 358, 0, false, false},
      {"midnight crossed in a second launch, then a third run on the new day",
       {{"2026-12-22T10:00", 2}, {"2026-12-23T23:59", 3, 120000}}, 358, 0, true, true},
      {"midnight crossed in a second launch, then a third on the new day",
       {{"2026-12-22T10:00", 2}, {"2026-12-23T23:59", 2, 120000}, {"2026-12-24T08:00", 2}}, 358, 0,
       true, true},
      {"midnight crossed in a second launch, a third the day after",
       {{"2026-12-22T10:00", 2}, {"2026-12-23T23:59", 2, 120000}, {"2026-12-25T08:00", 1}}, 358, 0,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts as a fresh install, or the day recorded by the case before would decide its
    // first check.
    std::filesystem::remove_all(dataDir());
    std::filesystem::create_directories(dataDir());
    for (std::size_t i = 0; i < c.launches.size(); ++i)
      play(c.launches[i], i + 1 == c.launches.size());
    auto& s = app().playerData.settings();
    // The fallback -99 matches no expected value, so a missing key can't pass for a stored -1 or
    // 0.
    EXPECT_EQ(s.getNumber("currentDay", -99), c.currentDay);
    EXPECT_EQ(s.getNumber("cheater", -99), c.cheater);
    // Comparing optionals makes an unset result fail too, even where false is expected.
    EXPECT_EQ(app().playerData.sameDay, std::optional<bool>(c.sameDay));
    EXPECT_EQ(s.getNumber("dodgeAnvils"), c.countersCarried ? 7 : 0);
  }
}

TEST_F(DayTracking, NewDayResetsTheDailyBestAndTheTotalAtTheDayStart) {
  qv::test::HarnessOptions o;
  o.clock = "2026-12-23T10:00";
  launch(o);
  h().advance(5100);
  // Set after the first creation, since that one counts as a new day on a fresh install and would
  // reset the daily best.
  auto& s = app().playerData.settings();
  s.set("dailyHighScore", 40);
  s.set("totalScore", 500);
  s.save();
  // This second creation records day 357. The launch on 24 December then compares 358 with it.
  h().engine().scenes().gotoScene("reload");
  h().advance(100);  // same launch, day recorded: the same day keeps its best
  EXPECT_EQ(app().playerData.settings().getNumber("dailyHighScore"), 40);
  EXPECT_EQ(app().playerData.settings().getNumber("oldDayHighScore"), 40);
  o.clock = "2026-12-24T10:00";
  relaunch(o);
  h().advance(5100);
  auto& t = app().playerData.settings();
  EXPECT_EQ(t.getNumber("dailyHighScore"), 0);
  EXPECT_EQ(t.getNumber("startTotalScore"), 500);
  EXPECT_EQ(t.getNumber("oldDayHighScore"), 40) << "the best day is kept";
}

}  // namespace
}  // namespace quorvel::test
