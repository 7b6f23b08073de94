// The sequence scheduler on the virtual clock: the skill schedule, the speed-up, mirroring
// and the vertical override, the position chains and their actions, the end and next-sequence
// timers, the refusal while a pattern plays, the continue's step back and the test switch.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/core/Transitions.h"
#include "engine/display/Group.h"
#include "game/hazards/Sequences.h"
#include "game/hazards/WarningMarker.h"
#include "game/state/GameVars.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

using nlohmann::json;

// A hazard that records what the scheduler asks of it.
class Probe : public qv::Group {
 public:
  // This is the entry as the creator received it, so a test can read the values after mirroring,
  // speed-up and height override.
  HazardEntry entry;
  std::vector<std::string> calls;
  std::vector<double> callClock;  // transition clock of each call
};

// Tests load a list with use(), start patterns through getSequence or playRecord, then step frames
// and compare what landed in probes and stars with the transition clock. Chaining is off by
// default, so a pattern that ends brings in no other unless the test sets gameActive.
class SchedulerTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    launch();
    h().advance(100);
    seq = std::make_unique<Sequences>(app());
    layer = std::make_shared<qv::Group>();
    app().gameVars.gameActive = false;  // no chain unless a test asks for one
  }
  void TearDown() override {
    // The scheduler was built on app(), so it has to go before the base fixture takes the app
    // down.
    seq.reset();
    GameFixture::TearDown();
  }

  // Times are measured on the transition clock because it stands still during pauseAll. A pause in
  // mid-pattern therefore doesn't shift the expected numbers.
  double clock() { return app().engine.transitions().clockMs(); }

  // Loads the list, attaches the layer and replaces the creators of all four hazard kinds with
  // ones that make probes. It doesn't empty probes or stars, so a test that calls it twice must
  // clear them itself or read the newest entry.
  void use(const std::string& records) {
    seq->loadRecords(json::parse(records));
    seq->attach(layer);
    for (HazardKind kind : {HazardKind::Blade, HazardKind::Laser, HazardKind::Bomb, HazardKind::Anvil}) {
      seq->setCreator(kind, [this](const HazardEntry& e, qv::Group& l) {
        auto p = std::make_shared<Probe>();
        p->entry = e;
        p->setPosition(e.start.x, e.start.y);
        l.insert(p);
        // The fixture keeps its own reference, so a probe can still be examined after it has left
        // the layer.
        probes.push_back(p);
        // The callbacks are handed to the scheduler, so they hold the probe weakly and add no
        // owner. If the probe has been freed, a late call records nothing.
        std::weak_ptr<Probe> w = p;
        auto note = [this, w](std::string what) {
          if (auto q = w.lock()) {
            q->calls.push_back(std::move(what));
            q->callClock.push_back(clock());
          }
        };
        // The callbacks are positional: sleep, turnOn, turnOff, then fire. The fire angle is
        // rounded to a whole number so that a call can be compared as plain text, such as "fire
        // 150".
        return SequenceHazard{p, [note] { note("sleep"); }, [note] { note("turnOn"); },
                              [note] { note("turnOff"); },
                              [note](double a) { note("fire " + std::to_string(std::lround(a))); }};
      });
    }
    seq->setPickupCreator([this](const PickupEntry& p) { stars.push_back({p, clock()}); });
  }

  // Steps frame by frame until done() holds; the transition clock at that frame and the one
  // before it, measured from `from`.
  struct Span {
    double before = 0, at = 0;
  };
  // The caller reads the clock into from before starting the pattern. For an event due at T, the
  // tests check before < T and at >= T, which pins it to one frame without assuming where frame
  // borders fall. If done() holds at once, both values are the same, and past limitMs the wait is
  // a test failure instead of an endless loop.
  Span until(std::function<bool()> done, double from, double limitMs = 30000) {
    Span span{clock() - from, clock() - from};
    while (!done()) {
      span.before = clock() - from;
      h().frames(1);
      if (clock() - from > limitMs) {
        ADD_FAILURE() << "never happened";
        break;
      }
    }
    span.at = clock() - from;
    return span;
  }

  std::unique_ptr<Sequences> seq;
  std::shared_ptr<qv::Group> layer;
  std::vector<std::shared_ptr<Probe>> probes;
  struct StarMade { PickupEntry entry; double at; };
  std::vector<StarMade> stars;
};

// One record per difficulty, each a short pattern of stars named after its difficulty.
std::string everyDifficulty() {
  // Builds the list as text, with a comma before each record but the first. The names run from d1
  // to d7.
  std::string s = "[";
  for (int d = 1; d <= 7; ++d)
    s += std::string(d > 1 ? "," : "") + R"({"name": "d)" + std::to_string(d) + R"(", "difficulty": )" +
         std::to_string(d) + R"(, "pickups": [{"life": 100, "score": 1, "x": 1, "y": 1}]})";
  return s + "]";
}

TEST(SequenceSchedule, TimeMultiplierRunsFromSlowestToFastest) {
  struct Case { int n; double m; };
  // The multiplier falls in a straight line from 0.9 at 0 to 0.65 at 30 and stays there. Halfway,
  // at 15, it is 0.65 + 0.25 * 15 / 30 = 0.775.
  for (auto c : {Case{0, 0.9}, Case{1, 0.65 + 0.25 * 29 / 30}, Case{15, 0.775},
                 Case{29, 0.65 + 0.25 / 30}, Case{30, 0.65}, Case{31, 0.65}, Case{100, 0.65}})
    EXPECT_NEAR(Sequences::timeMultiplierFor(c.n, 0.65, 0.9, 30), c.m, 1e-12) << c.n;
  // A literal here checks the value without going through the same formula as the table above.
  EXPECT_NEAR(Sequences::timeMultiplierFor(1, 0.65, 0.9, 30), 0.891666666666667, 1e-12);
}

TEST(SequenceSchedule, RowsByPlayerSkill) {
  const int skill1[] = {1, 1, 2, 2, 2, 6};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(Sequences::scheduledDifficulty(1, n), skill1[n - 1]) << n;
  // Each sixth sequence up to 48 is a 6, whatever the skill.
  for (int skill = 1; skill <= 4; ++skill)
    for (int n = 6; n <= 48; n += 6) EXPECT_EQ(Sequences::scheduledDifficulty(skill, n), 6) << skill << " " << n;
  struct Cell { int skill, n, d; };
  // The last two cells use skills outside 1 to 4. At sequence 2, skill 0 gives 1 as skill 1 does,
  // and skill 9 gives 3 as skill 4 does.
  for (auto c : {Cell{2, 2, 2}, Cell{3, 2, 3}, Cell{4, 2, 3}, Cell{4, 3, 3}, Cell{2, 4, 3},
                 Cell{1, 7, 3}, Cell{2, 8, 3}, Cell{1, 8, 2}, Cell{3, 11, 4}, Cell{4, 11, 5},
                 Cell{4, 9, 4}, Cell{1, 21, 7}, Cell{1, 29, 4}, Cell{2, 29, 7}, Cell{4, 40, 7},
                 Cell{1, 45, 7}, Cell{3, 47, 4}, Cell{0, 2, 1}, Cell{9, 2, 3}})
    EXPECT_EQ(Sequences::scheduledDifficulty(c.skill, c.n), c.d) << "skill " << c.skill << " sequence " << c.n;
}

TEST_F(SchedulerTest, PlaysTheScheduleReadingTheSkillAfreshEachTime) {
  use(everyDifficulty());
  seq->shuffleSequences();
  app().gameVars.hardMode = false;
  app().gameVars.playerSkill = 1;
  std::vector<int> played;
  for (int i = 0; i < 6; ++i) {
    // The call is forced because no time passes between turns and the pattern before is still
    // playing.
    ASSERT_TRUE(seq->getSequence(true));
    played.push_back(seq->playing().difficulty);
    // playing().record counts from 1, so one is taken off to index the list.
    EXPECT_EQ(seq->records()[static_cast<std::size_t>(seq->playing().record - 1)].difficulty, played.back());
  }
  EXPECT_EQ(played, (std::vector<int>{1, 1, 2, 2, 2, 6}));
  // The skill changes in mid-run without a reload, so the next five difficulties must come from
  // the new row at the column already reached.
  app().gameVars.playerSkill = 4;  // column 7 .. 11 of row 4
  for (int want : {3, 3, 4, 3, 5}) {
    seq->getSequence(true);
    EXPECT_EQ(seq->playing().difficulty, want) << seq->currentSequence;
  }
}

TEST_F(SchedulerTest, PastTheScheduleAndInHardModeDifficultyIsDrawn) {
  use(everyDifficulty());
  for (bool hard : {false, true}) {
    app().gameVars.hardMode = hard;
    std::map<int, int> drawn;
    for (int i = 0; i < 400; ++i) {
      // getSequence moves the counter on before it chooses, so each test sets it to one less than
      // the sequence it wants.
      seq->currentSequence = hard ? 0 : 48;  // the next is 1 in hard mode, 49 otherwise
      seq->getSequence(true);
      ++drawn[seq->playing().difficulty];
    }
    // The size has to be checked before the lines below, because operator[] on a map would add a
    // missing difficulty and change the count.
    EXPECT_EQ(drawn.size(), 3u) << "4, 5 and 7 only";
    EXPECT_GT(drawn[4], 0);
    EXPECT_GT(drawn[5], 0);
    // For 400 even draws the standard deviation is 10, so a margin of 40 is four of them and
    // chance failures are rare.
    EXPECT_NEAR(drawn[7], 200, 40) << "7 half of the time";
  }
  app().gameVars.hardMode = false;
  seq->currentSequence = 47;
  seq->getSequence(true);
  EXPECT_EQ(seq->playing().difficulty, 6) << "sequence 48 still follows the schedule";
}

TEST_F(SchedulerTest, CursorsWrapAndRestartWithANewOrderEachRun) {
  use(R"([{"difficulty": 1, "name": "a"}, {"difficulty": 1, "name": "b"}, {"difficulty": 1, "name": "c"},
          {"difficulty": 2, "name": "x"}])");
  std::vector<int> cursor;
  // Cursors count from 1 and wrap at the size of their bucket. Three entries give 1, 2, 3 and then
  // 1 again, while the single entry of difficulty 2 gives 1 each time.
  for (int i = 0; i < 7; ++i) cursor.push_back(seq->getIndividualSequence(1));
  EXPECT_EQ(cursor, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
  EXPECT_EQ(seq->getIndividualSequence(2), 1);
  EXPECT_EQ(seq->getIndividualSequence(2), 1);
  EXPECT_EQ(seq->getIndividualSequence(5), 0) << "no such bucket";

  std::set<std::string> orders;
  for (int run = 0; run < 12; ++run) {
    seq->shuffleSequences();
    EXPECT_EQ(seq->getIndividualSequence(1), 1) << "a run starts at the first entry";
    // The check above has already used up the first entry. Shuffling again puts the cursor back at
    // the start, so the three plays below cover the whole bucket.
    seq->shuffleSequences();
    std::string order;
    for (int i = 0; i < 3; ++i) {
      // Resetting the counter makes each play sequence 1, which keeps all three in the bucket of
      // difficulty 1.
      seq->currentSequence = 0;
      seq->getSequence(true);
      order += seq->playing().name;
    }
    std::string sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "abc") << "every entry once before any repeats: " << order;
    orders.insert(order);
  }
  // Three entries have six possible orders. If they are equally likely, twelve runs all giving the
  // same one has a chance of 1 in 6 to the 11th power.
  EXPECT_GT(orders.size(), 1u) << "the shuffle changes the order";
}

// The subject has each optional step field set in one place and absent in another, so the tests
// can tell a transformed value from one that was wrongly filled in. It also has a laser, whose
// rotation is mirrored like an arm angle, and one star with a delay and one without.
SequenceRecord mirrorSubject() {
  json r = json::parse(R"({"difficulty": 3, "endAt": 3000,
    "blades": [{"start": {"x": -10, "y": "-H", "dir": 1, "arm": 1, "armAngle": 180},
                "warning": {"x": 50, "y": 50, "delay": 1000, "arrows": [90, 0, 45]},
                "positions": [{"time": 500}, {"time": 5000, "y": 300, "rotation": 10},
                              {"time": 700, "x": -200, "fire": 20}]},
               {"isLaser": true, "start": {"x": 40, "y": 90, "rotation": 30}, "positions": []}],
    "pickups": [{"delay": 500, "life": 3500, "score": 1, "x": 110, "y": 290}, {"life": 1000, "score": 2, "x": 5, "y": 6}]})");
  // The geometry is W, H and the centre, so "-H" becomes -568. at(0) throws if the list was
  // refused, so no test goes on with an empty record.
  return loadSequenceRecords(json::array({r}), {320, 568, 160, 284}).records.at(0);
}

TEST(SequenceTransform, MirrorsPositionsAndAnglesButNotTheSpin) {
  // Mirroring turns x into W - x and an angle into 180 - angle. With W 320, x -10 becomes 330, the
  // arm at 180 goes to 0, the beam at 30 goes to 150, and an arrow at 90 stays put.
  SequenceRecord m = Sequences::transformed(mirrorSubject(), true, std::nullopt, 1.0, 320);
  const HazardEntry& h = m.blades[0];
  EXPECT_EQ(h.start.x, 330);
  EXPECT_EQ(h.start.armAngle, 0);
  EXPECT_EQ(m.blades[1].start.rotation, 150) << "a laser's beam";
  EXPECT_EQ(m.blades[1].start.x, 280);
  EXPECT_EQ(h.start.dir, 1) << "mirroring keeps the spin sense";
  EXPECT_EQ(h.start.y, -568);
  EXPECT_EQ(h.warning->x, 270);
  EXPECT_EQ(h.warning->y, 50);
  EXPECT_EQ(h.warning->arrows, (std::vector<double>{90, 180, 135}));
  // An absent x must stay absent. Mirroring it as if it were 0 would give 320 and turn a pause
  // into a move across the screen.
  EXPECT_FALSE(h.positions[0].x) << "a hold stays a hold";
  EXPECT_FALSE(h.positions[1].x);
  EXPECT_EQ(*h.positions[1].rotation, 170);
  EXPECT_EQ(*h.positions[2].x, 520);
  EXPECT_EQ(*h.positions[2].fire, 160);
  EXPECT_EQ(m.pickups[0].x, 210);
  EXPECT_EQ(m.pickups[1].x, 315);

  SequenceRecord plain = Sequences::transformed(mirrorSubject(), false, std::nullopt, 1.0, 320);
  EXPECT_EQ(plain.blades[0].start.x, -10);
  EXPECT_EQ(plain.blades[0].warning->arrows, (std::vector<double>{90, 0, 45}));
  EXPECT_EQ(*plain.blades[0].positions[2].fire, 20);
}

TEST(SequenceTransform, SpeedsUpEveryTimeWithEndAtAndMovesEveryYToTheOverride) {
  // The override replaces a height outright, whatever was authored, while the multiplier scales
  // durations and delays. A hold of 500 becomes 325 ms.
  SequenceRecord m = Sequences::transformed(mirrorSubject(), false, 222.0, 0.65, 320);
  const HazardEntry& h = m.blades[0];
  EXPECT_EQ(h.start.y, 222);
  EXPECT_EQ(h.warning->y, 222);
  EXPECT_FALSE(h.positions[0].y) << "only steps that give a y take the override";
  EXPECT_EQ(*h.positions[1].y, 222);
  EXPECT_FALSE(h.positions[2].y);
  EXPECT_DOUBLE_EQ(h.positions[0].time, 500 * 0.65);
  EXPECT_DOUBLE_EQ(h.positions[1].time, 5000 * 0.65);
  EXPECT_DOUBLE_EQ(*h.warning->delay, 1000 * 0.65);
  EXPECT_DOUBLE_EQ(*m.pickups[0].delay, 500 * 0.65);
  EXPECT_DOUBLE_EQ(m.pickups[0].life, 3500 * 0.65);
  EXPECT_FALSE(m.pickups[1].delay) << "an absent delay stays the 1 ms default";
  EXPECT_EQ(m.pickups[0].y, 222);
  EXPECT_EQ(m.pickups[0].x, 110);
  EXPECT_DOUBLE_EQ(*m.endAt, 1950) << "3000 at 0.65: the successor overlaps as authored";
}

TEST(SequenceTransform, StarsAloneAreNeverTransformed) {
  SequenceRecord r = mirrorSubject();
  r.blades.clear();
  // Mirroring, an override and a speed-up are all asked for, yet without hazards the record must
  // come back with its authored values.
  SequenceRecord m = Sequences::transformed(r, true, 111.0, 0.65, 320);
  EXPECT_EQ(m.pickups[0].x, 110);
  EXPECT_EQ(m.pickups[0].y, 290);
  EXPECT_EQ(*m.pickups[0].delay, 500);
  EXPECT_EQ(m.pickups[0].life, 3500);
  EXPECT_EQ(*m.endAt, 3000);
}

TEST_F(SchedulerTest, AStepLastsItsTimeTimesTheMultiplier) {
  for (int sequenceNumber : {1, 30}) {
    use(R"([{"difficulty": 1, "blades": [{"start": {"x": 0, "y": 100}, "positions": [{"time": 5000, "x": 100}]}]}])");
    probes.clear();
    seq->currentSequence = sequenceNumber - 1;
    double from = clock();
    ASSERT_TRUE(seq->getSequence());
    auto probe = probes.back();
    // Whether a play is mirrored is up to the scheduler, so the target is read from playing():
    // 100, or 320 - 100 = 220.
    const double target = seq->playing().mirrored ? 220 : 100;
    // The step begins 1 ms after the start. Sequence 30 should arrive at 1 + 5000 * 0.65 = 3251
    // ms, and sequence 1 at about 4459 ms.
    const double want = 1 + 5000 * Sequences::timeMultiplierFor(sequenceNumber, 0.65, 0.9, 30);
    const Span span1 = until([&] { return probe->x() == target; }, from);
    EXPECT_LT(span1.before, want) << "sequence " << sequenceNumber;
    EXPECT_GE(span1.at, want) << "sequence " << sequenceNumber;
  }
}

TEST_F(SchedulerTest, StepsChainAndActAtTheirEndsOnTheTransitionClock) {
  use(R"([{"difficulty": 1, "blades": [{"start": {"x": -200, "y": 100, "arm": 3, "armAngle": 180},
           "positions": [{"time": 500}, {"time": 1000, "x": 20, "fire": 30}, {"time": 500, "turnOn": true},
                         {"time": 500, "x": -200, "turnOff": true}]}]}])");
  seq->currentSequence = 29;  // sequence 30: 0.65
  double from = clock();
  // playRecord plays the given record without touching the counter, here mirrored. The steps add
  // up to 500, 1500, 2000 and 2500 ms, and an action runs at the end of its own step.
  seq->playRecord(seq->records()[0], true);
  // playRecord keeps the multiplier of the last getSequence: 1 before any.
  auto probe = probes.at(0);
  EXPECT_EQ(probe->x(), 520);
  EXPECT_EQ(probe->entry.start.armAngle, 0);
  // A hit-stop in the middle holds everything back by its length.
  h().advance(700);
  app().engine.transitions().pauseAll();
  // The app runs on for 500 ms while the transitions are paused. Since callClock is read from the
  // same paused clock, the limits below don't include that time.
  h().advance(500);
  app().engine.transitions().resumeAll();
  until([&] { return probe->calls.size() >= 3; }, from);
  ASSERT_EQ(probe->calls, (std::vector<std::string>{"fire 150", "turnOn", "turnOff"}));
  EXPECT_GE(probe->callClock[0] - from, 1500);
  EXPECT_LT(probe->callClock[0] - from, 1500 + 17);
  EXPECT_GE(probe->callClock[1] - from, 2000);
  EXPECT_GE(probe->callClock[2] - from, 2500);
  EXPECT_EQ(probe->x(), 520);
  // The end: every hazard sleeps 100 ms after the longest timeline.
  const Span span2 = until([&] { return probe->calls.size() == 4; }, from);
  EXPECT_EQ(probe->calls.back(), "sleep");
  EXPECT_LT(span2.before, 2600);
  EXPECT_GE(span2.at, 2600);
  EXPECT_FALSE(seq->sequenceActive());
}

TEST_F(SchedulerTest, EndAtStartsTheNextPatternWhileThisOnePlays) {
  use(R"([{"difficulty": 1, "endAt": 3000, "blades": [{"start": {"x": 0, "y": 0}, "positions": [{"time": 10000}]}]}])");
  app().gameVars.gameActive = true;
  double from = clock();
  // At this pace the 10000 ms step lasts about 8917 ms, so the pattern is still running when its
  // successor comes in at 2675 ms.
  ASSERT_TRUE(seq->getSequence());
  // Sequence 1 plays at 0.65 + 0.25 * 29/30: endAt 3000 comes 2675 ms in.
  const Span span3 = until([&] { return seq->currentSequence == 2; }, from);
  EXPECT_LT(span3.before, 2675);
  EXPECT_GE(span3.at, 2675);
  EXPECT_LT(span3.at, 2675 + 17) << "not the authored 3000";
  EXPECT_TRUE(seq->sequenceActive());
  EXPECT_EQ(probes.size(), 2u);
  EXPECT_TRUE(probes[0]->calls.empty()) << "the first still plays";
}

TEST_F(SchedulerTest, WithoutEndAtTheNextStartsJustAfterTheEnd) {
  use(R"([{"difficulty": 1, "blades": [{"start": {"x": 0, "y": 0}, "positions": [{"time": 1000}]}]}])");
  seq->currentSequence = 29;  // sequence 30 plays at 0.65: 650 ms
  app().gameVars.gameActive = true;
  double from = clock();
  ASSERT_TRUE(seq->getSequence());
  // The pattern ends 100 ms after its 650 ms timeline, at 750 ms, and the successor follows 5 ms
  // later. The counter must still be 30 in between.
  const Span span4 = until([&] { return !seq->sequenceActive(); }, from);
  EXPECT_LT(span4.before, 750);
  EXPECT_GE(span4.at, 750);
  EXPECT_EQ(seq->currentSequence, 30);
  const Span span5 = until([&] { return seq->currentSequence == 31; }, from);
  EXPECT_LT(span5.before, 755);
  EXPECT_GE(span5.at, 755);

  app().gameVars.gameActive = false;  // the character died: the chain stops
  // Sequence 31 has already begun and is left to finish. The wait is longer than its timeline and
  // end delay, so an unwanted sequence 32 would show.
  h().advance(3000);
  EXPECT_EQ(seq->currentSequence, 31);
  EXPECT_FALSE(seq->sequenceActive());
}

TEST_F(SchedulerTest, RefusedWhileAPatternPlaysUnlessForced) {
  use(R"([{"difficulty": 1, "blades": [{"start": {"x": 0, "y": 0}, "positions": [{"time": 10000}]}]}])");
  int changes = 0;
  app().gameVars.sequenceChange = [&](int n) { changes = n; };
  ASSERT_TRUE(seq->getSequence());
  EXPECT_EQ(changes, 1);
  // A refused call must leave both the counter and the sequenceChange hook alone, as the checks
  // below confirm.
  EXPECT_FALSE(seq->getSequence());
  EXPECT_TRUE(app().engine.log().recent().back() == "NOPE");
  EXPECT_EQ(seq->currentSequence, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(seq->getSequence(true));
  EXPECT_EQ(seq->currentSequence, 2);
  EXPECT_EQ(changes, 2);
  // The hook refers to a local variable of this test, and gameVars lives on until TearDown, so it
  // has to be cleared before the test returns.
  app().gameVars.sequenceChange = nullptr;
}

TEST_F(SchedulerTest, ContinueStepsBackTenPatternsButNotBelowOne) {
  struct Case { int at, after; };
  // Ten is taken off and the result is held at 1, so 12 gives 2 and 7 gives 1. A counter of 0
  // stays 0 and isn't raised to 1.
  for (auto c : {Case{25, 15}, Case{11, 1}, Case{12, 2}, Case{7, 1}, Case{5, 1}, Case{1, 1}, Case{0, 0}}) {
    seq->currentSequence = c.at;
    seq->stepBack();
    EXPECT_EQ(seq->currentSequence, c.after) << c.at;
  }
}

TEST_F(SchedulerTest, StarsOfAPatternComeAtTheirDelays) {
  use(R"([{"difficulty": 1, "pickups": [{"delay": 0, "life": 900, "score": 1, "x": 10, "y": 20},
          {"life": 900, "score": 2, "x": 30, "y": 40}, {"delay": 1000, "life": 900, "score": 3, "x": 50, "y": 60}]}])");
  // At this number a pattern with hazards would run at 0.65 and the last star would come at 650 ms
  // instead of 1000.
  seq->currentSequence = 39;  // sequence 40: a pattern of stars alone is never sped up
  double from = clock();
  ASSERT_TRUE(seq->getSequence());
  ASSERT_EQ(stars.size(), 1u) << "a delay of 0 is at once";
  EXPECT_EQ(stars[0].entry.x, 10);
  h().frames(1);
  ASSERT_EQ(stars.size(), 2u) << "no delay is 1 ms";
  const Span span6 = until([&] { return stars.size() == 3; }, from);
  EXPECT_LT(span6.before, 1000);
  EXPECT_GE(span6.at, 1000);
  EXPECT_EQ(stars[2].entry.x, 50) << "never mirrored";
  EXPECT_EQ(stars[2].entry.life, 900);
  // The last star sets the end: a delay of 1000 and a life of 900, plus 100, make 2000 ms.
  const Span span7 = until([&] { return !seq->sequenceActive(); }, from);
  EXPECT_LT(span7.before, 2000);
  EXPECT_GE(span7.at, 2000) << "the longest star span plus 100 ms";
}

TEST_F(SchedulerTest, TheRecordMarkedForTestingReplacesEveryPattern) {
  use(R"([{"difficulty": 1, "name": "one"}, {"difficulty": 2, "name": "two"}, {"difficulty": 6, "name": "tried", "toTest": true},
          {"difficulty": 7, "name": "later", "toTest": true}])");
  // The mark overrides the schedule for all six plays, and the first marked record wins over the
  // later one.
  for (int i = 0; i < 6; ++i) {
    seq->getSequence(true);
    EXPECT_EQ(seq->playing().name, "tried");
  }
  // The number counts from 1 and takes precedence over a toTest mark. Setting it to 0 withdraws
  // it, and the marked record plays again.
  seq->setTestRecord(2);
  seq->getSequence(true);
  EXPECT_EQ(seq->playing().name, "two");
  seq->setTestRecord(0);
  seq->getSequence(true);
  EXPECT_EQ(seq->playing().name, "tried");
}

TEST_F(SchedulerTest, AListThatDoesNotLoadGivesWayToTheBuiltInOne) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  // "W +" is an unfinished expression, and one bad field refuses the whole list. The message
  // counts records and hazards from 1.
  use(R"([{"difficulty": 1, "blades": [{"start": {"x": "W +", "y": 0}, "positions": []}]}])");
  EXPECT_TRUE(app().engine.log().contains("sequenceData refused (record 1: blades[1].start.x"));
  EXPECT_GE(seq->records().size(), 60u);
  EXPECT_EQ(seq->bucketCount(), 7);
}

TEST_F(SchedulerTest, AListPastTheBoundsIsRefusedAndTheLastGoodListStays) {
  use(R"([{"difficulty": 1, "name": "good", "pickups": [{"life": 100, "score": 1, "x": 1, "y": 1}]},
          {"difficulty": 2, "blades": [{"start": {"x": 0, "y": 0}, "positions": []}]}])");
  // A good list has to be in force first, because what is tested is that a refused load leaves it
  // there.
  ASSERT_EQ(seq->records().size(), 2u);
  // A brace list whose items are all pairs starting with a string becomes a JSON object, so this
  // is an array holding one record.
  json hostile = json::array({{{"difficulty", 1}, {"blades", json::array()}}});
  for (int i = 0; i < 15000; ++i)
    hostile[0]["blades"].push_back({{"start", {{"x", 1}, {"y", 1}}}, {"positions", json::array()}});
  seq->loadRecords(hostile);
  EXPECT_EQ(seq->refusedReason(), "record 1: blades: 15000 hazards, more than the 40 a pattern may have");
  EXPECT_TRUE(app().engine.log().contains("sequenceData refused (record 1: blades: 15000 hazards"));
  EXPECT_TRUE(app().engine.log().contains("the sequences in force stay"));
  ASSERT_EQ(seq->records().size(), 2u);
  EXPECT_EQ(seq->records()[0].name, "good");
  EXPECT_EQ(seq->state()["refused"], seq->refusedReason());
}

TEST_F(SchedulerTest, PastEightPatternsAtOnceTheChainWaitsForOneToEnd) {
  use(R"([{"difficulty": 1, "endAt": 200, "blades": [{"start": {"x": 0, "y": 0}, "positions": [{"time": 1000}]}]}])");
  double from = clock();
  // playRecord isn't refused while other patterns play and leaves the counter at 0, so any later
  // change to it must come from the chain.
  for (int i = 0; i < 8; ++i) seq->playRecord(seq->records()[0], false);
  EXPECT_EQ(seq->patternsRunning(), 8);
  app().gameVars.gameActive = true;
  // 200 ms in, all eight would start their successors: none may while eight play.
  h().advance(400);
  EXPECT_TRUE(app().engine.log().contains("too many patterns at once: the next starts when one ends"));
  EXPECT_EQ(seq->currentSequence, 0);
  EXPECT_EQ(seq->patternsRunning(), 8);
  // They end 1100 ms in (timeMultiplier 1 before the first getSequence): the chain goes on.
  const Span span = until([&] { return seq->currentSequence == 1; }, from);
  EXPECT_LT(span.before, 1100);
  EXPECT_GE(span.at, 1100);
  // All eight patterns end together, yet only one successor may start. The counter is 1 and there
  // are 8 + 1 = 9 probes.
  EXPECT_EQ(seq->patternsRunning(), 1);
  EXPECT_EQ(probes.size(), 9u);
}

TEST_F(SchedulerTest, PastEightyHazardsAliveTheRestOfAPatternIsLeftOut) {
  json record = {{"difficulty", 1}, {"blades", json::array()}};
  // Thirty hazards stay under the limit of 40 for one pattern, so the list loads and only the
  // limit of 80 alive at once comes into play.
  for (int i = 0; i < 30; ++i)
    record["blades"].push_back({{"start", {{"x", 1}, {"y", 1}}}, {"positions", json::array({{{"time", 1000}}})}});
  use(json::array({record}).dump());
  seq->playRecord(seq->records()[0], false);
  seq->playRecord(seq->records()[0], false);
  EXPECT_EQ(seq->hazardsAlive(), 60);
  // With 60 alive there is room for 20 of these 30. The pattern still plays with the ones that
  // fit.
  seq->playRecord(seq->records()[0], false);
  EXPECT_EQ(seq->hazardsAlive(), 80);
  EXPECT_EQ(probes.size(), 80u);
  EXPECT_TRUE(app().engine.log().contains("too many hazards at once: the rest of this pattern is left out"));
  // The hazards sleep at 1000 + 100 ms. The count must then drop to 0 although the test still
  // holds every probe, and the next play gets all 30 again, making 110 in total.
  h().advance(1300);
  EXPECT_EQ(seq->hazardsAlive(), 0);
  EXPECT_EQ(seq->patternsRunning(), 0);
  seq->playRecord(seq->records()[0], false);
  EXPECT_EQ(probes.size(), 110u);
}

TEST(ScheduleOrder, BringsTheDifficultiesInAsTheRowFirstNamesThem) {
  // Row 1 starts 1, 1, 2, 2, 2, 6, so 6 comes before 3 here. This order, not the size of the
  // number, decides which difficulty stands in for a missing one.
  EXPECT_EQ(Sequences::scheduleOrder(1), (std::vector<int>{1, 2, 6, 3, 4, 5, 7}));
  EXPECT_EQ(Sequences::scheduleOrder(4), (std::vector<int>{1, 3, 2, 6, 4, 5, 7}));
}

TEST_F(SchedulerTest, AMissingDifficultyFallsBackByItsPlaceInTheSchedule) {
  use(R"([{"difficulty": 1, "name": "one"}, {"difficulty": 3, "name": "three"}])");
  app().gameVars.playerSkill = 1;
  app().gameVars.hardMode = false;
  seq->currentSequence = 2;  // sequence 3: difficulty 2
  seq->getSequence(true);
  EXPECT_EQ(seq->playing().name, "one");
  // Going back from 6 in the order 1, 2, 6, 3, 4, 5, 7 passes the missing 2 and reaches 1.
  // Choosing the nearest lower number would have given "three".
  seq->currentSequence = 5;  // sequence 6: difficulty 6, which row 1 brings in before 3
  seq->getSequence(true);
  EXPECT_EQ(seq->playing().name, "one");
  seq->currentSequence = 12;  // sequence 13: difficulty 4, after 3
  seq->getSequence(true);
  EXPECT_EQ(seq->playing().name, "three");
  EXPECT_TRUE(app().engine.log().contains("no sequences of difficulty 4"));
}

TEST_F(SchedulerTest, AListWithoutSevenPlaysFivesNotTheStarsOfSix) {
  use(R"([{"difficulty": 1, "name": "one"}, {"difficulty": 2, "name": "two"}, {"difficulty": 3, "name": "three"},
          {"difficulty": 4, "name": "four"}, {"difficulty": 5, "name": "five"}, {"difficulty": 6, "name": "stars"}])");
  app().gameVars.playerSkill = 1;
  app().gameVars.hardMode = false;
  // The nearest lower number to 7 is 6, but in the schedule's order 5 comes just before 7, so
  // "five" must play.
  seq->currentSequence = 20;  // sequence 21: difficulty 7
  seq->getSequence(true);
  EXPECT_EQ(seq->playing().name, "five");
  // The late game draws 4, 5 or 7: never the stars.
  std::set<std::string> late;
  for (int n = 0; n < 40; ++n) {
    // Sequence 61 is past the schedule, so its difficulty is drawn. A draw of 7 falls back to
    // "five", which leaves two possible names.
    seq->currentSequence = 60;
    seq->getSequence(true);
    late.insert(seq->playing().name);
  }
  EXPECT_EQ(late, (std::set<std::string>{"four", "five"}));
}

TEST_F(SchedulerTest, DetachCancelsEverythingStillPending) {
  // The start x of 160 is its own mirror image (320 - 160), so the position check holds whether or
  // not the play was mirrored.
  use(R"([{"difficulty": 1, "blades": [{"start": {"x": 160, "y": 0}, "positions": [{"time": 500, "x": 50, "turnOn": true}]}],
           "pickups": [{"delay": 300, "life": 900, "score": 1, "x": 1, "y": 1}]}])");
  app().gameVars.gameActive = true;
  ASSERT_TRUE(seq->getSequence());
  auto probe = probes.at(0);
  seq->detach();
  EXPECT_FALSE(seq->sequenceActive());
  // The wait outlasts the step, the star's delay and the pattern's end, so anything still pending
  // after detach would have shown itself.
  h().advance(3000);
  EXPECT_TRUE(probe->calls.empty());
  EXPECT_EQ(probe->x(), 160) << "the W of the tests' App is 320";
  EXPECT_TRUE(stars.empty());
  EXPECT_EQ(seq->currentSequence, 1) << "no next pattern";
}

TEST_F(SchedulerTest, AHazardThatIsGoneIsSkipped) {
  use(R"([{"difficulty": 1, "blades": [{"start": {"x": 0, "y": 0}, "positions": [{"time": 500, "turnOn": true}]},
                                       {"start": {"x": 0, "y": 0}, "positions": [{"time": 500, "turnOn": true}]}]}])");
  ASSERT_TRUE(seq->getSequence());
  auto first = probes.at(0), second = probes.at(1);
  // The test still holds this probe, so its callbacks would record a call if one came. An empty
  // list therefore shows that the scheduler itself skipped the hazard, for sleep as well as
  // turnOn.
  first->removeSelf();
  h().advance(1000);
  EXPECT_TRUE(first->calls.empty());
  EXPECT_EQ(second->calls, (std::vector<std::string>{"turnOn", "sleep"}));
  EXPECT_FALSE(seq->sequenceActive());
}

TEST_F(SchedulerTest, RandomisedHeightIsDrawnOncePerPlayInItsRange) {
  use(R"([{"difficulty": 1, "randomiseY": [100, 300], "blades": [{"start": {"x": -200, "y": 5},
           "warning": {"x": 40, "y": 5, "arrows": [0]}, "positions": [{"time": 100, "y": 7}]}],
           "pickups": [{"life": 100, "score": 1, "x": 1, "y": 9}]}])");
  std::set<double> heights;
  for (int i = 0; i < 60; ++i) {
    seq->getSequence(true);
    // The star has no delay and comes after 1 ms, so a frame must pass before stars.back() belongs
    // to this play.
    h().frames(1);
    ASSERT_TRUE(seq->playing().yOverride);
    double y = *seq->playing().yOverride;
    EXPECT_EQ(y, std::floor(y));
    EXPECT_GE(y, 100);
    EXPECT_LE(y, 300);
    // The start and the step both take the drawn height in place of 5 and 7, so the hazard is at y
    // at any moment of its step.
    EXPECT_EQ(probes.back()->y(), y);
    EXPECT_EQ(stars.back().entry.y, y);
    heights.insert(y);
  }
  EXPECT_GT(heights.size(), 10u);
}

TEST_F(SchedulerTest, WarningsAreTimedAndStyledByTheirHazard) {
  use(R"([{"difficulty": 1, "blades": [
      {"start": {"x": -200, "y": 100, "arm": 3, "armAngle": 180}, "warning": {"x": 40, "y": 100, "delay": 1000, "arrows": [0]},
       "positions": [{"time": 2000}]},
      {"isBomb": true, "start": {"x": -20, "y": 400, "rotation": 300, "speed": 600}, "warning": {"x": 40, "y": 360, "arrows": [300]},
       "positions": [{"time": 2000}]},
      {"isAnvil": true, "start": {"x": 100}, "warning": {"x": 100, "y": 60, "arrows": [90], "isAnvil": true},
       "positions": [{"time": 2000}]},
      {"start": {"x": -200, "y": 200}, "warning": {"x": 40, "y": 200, "arrows": []}, "positions": [{"time": 2000}]}]}])");
  // Sequence 30 runs at 0.65, so the first warning's delay of 1000 becomes 650. The bomb's warning
  // gives no delay and keeps the default of 1, unscaled.
  seq->currentSequence = 29;
  ASSERT_TRUE(seq->getSequence());
  std::vector<std::shared_ptr<WarningMarker>> markers;
  // Warnings are put in the same layer as the hazards, so the cast picks them out from the probes.
  // The checks below rely on them being in the order of the record's hazards.
  for (const auto& c : layer->children())
    if (auto m = std::dynamic_pointer_cast<WarningMarker>(c)) markers.push_back(m);
  ASSERT_EQ(markers.size(), 4u);
  EXPECT_NEAR(markers[0]->options().delayMs, 650, 1e-9);
  EXPECT_TRUE(markers[0]->options().explosive) << "a launcher";
  EXPECT_TRUE(markers[1]->options().explosive) << "a bomb";
  EXPECT_EQ(markers[1]->options().delayMs, 1);
  EXPECT_FALSE(markers[2]->options().explosive);
  EXPECT_TRUE(markers[2]->options().isAnvil);
  EXPECT_FALSE(markers[3]->options().explosive);
  // The play may be mirrored, which moves the sign from 40 to 280 and turns its arrow from 0 to
  // 180.
  bool mirrored = seq->playing().mirrored;
  EXPECT_EQ(markers[0]->x(), mirrored ? 280 : 40);
  EXPECT_EQ(markers[0]->options().arrows, std::vector<double>{mirrored ? 180.0 : 0.0});
  EXPECT_EQ(markers[3]->numChildren(), 1u) << "no arrows: the sign alone";
}

}  // namespace
}  // namespace quorvel::test
