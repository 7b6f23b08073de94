// Reading sequence records: every field by kind, expressions evaluated once with the geometry,
// and a faulty list refused whole with the place of its first fault.
#include <gtest/gtest.h>

#include <string>

#include "game/hazards/SequenceRecord.h"

namespace quorvel {
namespace {

using nlohmann::json;

// Feeds JSON lists to loadSequenceRecords and checks the records or the error that come back. The
// geometry gives W 320, H 568, C.x 160 and C.y 284 to the expressions inside the fields. A load
// either is ok and holds the records in list order, or carries an error and no records; the tables
// of faulty records put the bad one between two good ones to prove this. The test of the bounds
// builds its JSON with blade and repeated. Places in the errors count from 1, for records as for
// list entries.
const ExprGeometry kRecordsPhone{320, 568, 160, 284};

TEST(SequenceRecords, ReadsEveryKindWithItsFields) {
  // The list mixes plain numbers with expression strings and leaves optional fields out in places,
  // so that absence can be checked as well as presence. The second record carries just a
  // difficulty and a flag.
  json list = json::parse(R"([
    {"difficulty": 4, "name": "mix", "endAt": 3000, "randomiseY": ["C.y - 100", 300],
     "blades": [
       {"start": {"x": -10, "y": "-H", "dir": -1, "scale": 0.35, "arm": 1, "armAngle": 180, "isRag": true},
        "warning": {"x": 50, "y": 50, "arrows": [90, "180 - 45"]},
        "positions": [{"time": 500}, {"time": 5000, "y": "C.y + 180", "turnOn": true}, {"time": 500, "x": -200}]},
       {"start": {"x": -200, "y": 100, "arm": 3, "armAngle": 180, "scale": 0.5},
        "positions": [{"time": 700, "fire": 10, "turnOff": true}]},
       {"isLaser": true, "start": {"x": "W + 40", "y": 90, "rotation": 180},
        "positions": [{"time": 1000, "rotation": 150}]},
       {"isBomb": true, "isAnvil": true, "start": {"x": -20, "y": "H - 60", "rotation": 300, "speed": 620},
        "positions": []},
       {"isAnvil": true, "start": {"x": "C.x"},
        "warning": {"x": "C.x", "y": 60, "delay": 900, "arrows": [90], "isAnvil": true},
        "positions": [{"time": 800, "turnOn": true}]}],
     "pickups": [{"life": 2000, "score": 3, "x": "W - 50", "y": 25},
                 {"delay": 0, "life": 1500, "score": 1, "x": 1, "y": 2}]},
    {"difficulty": 1, "toTest": true}])");
  SequenceLoad load = loadSequenceRecords(list, kRecordsPhone);
  // Ends the test on a failed load, because the records are indexed below and a refused list has
  // none.
  ASSERT_TRUE(load.ok()) << load.error;
  ASSERT_EQ(load.records.size(), 2u);
  const SequenceRecord& r = load.records[0];
  EXPECT_EQ(r.number, 1);
  EXPECT_EQ(r.name, "mix");
  EXPECT_EQ(r.difficulty, 4);
  ASSERT_TRUE(r.endAt);
  EXPECT_EQ(*r.endAt, 3000);
  ASSERT_TRUE(r.randomiseY);
  // "C.y - 100" is 284 - 100 = 184, while the other half of the pair was written as a plain
  // number.
  EXPECT_EQ(r.randomiseY->first, 184);
  EXPECT_EQ(r.randomiseY->second, 300);
  ASSERT_EQ(r.blades.size(), 5u);

  const HazardEntry& wheel = r.blades[0];
  EXPECT_EQ(wheel.kind, HazardKind::Blade);
  EXPECT_EQ(wheel.start.x, -10);
  EXPECT_EQ(wheel.start.y, -568);
  EXPECT_EQ(wheel.start.dir, -1);
  // Exact comparison works because the same decimal text gives the same double on both sides; a
  // field narrowed to float would fail here.
  EXPECT_EQ(wheel.start.scale, 0.35);
  EXPECT_EQ(wheel.start.arm, 1);
  EXPECT_EQ(wheel.start.armAngle, 180);
  EXPECT_TRUE(wheel.start.isRag);
  ASSERT_TRUE(wheel.warning);
  EXPECT_FALSE(wheel.warning->delay) << "absent: the scheduler uses 1 ms";
  // One list may mix numbers with expressions and keeps its order: "180 - 45" becomes 135 in
  // second place.
  EXPECT_EQ(wheel.warning->arrows, (std::vector<double>{90, 135}));
  ASSERT_EQ(wheel.positions.size(), 3u);
  // Fields that a step leaves out stay unset instead of turning into 0, so a written 0 can be told
  // from an absent field.
  EXPECT_FALSE(wheel.positions[0].x || wheel.positions[0].y || wheel.positions[0].rotation);
  EXPECT_EQ(*wheel.positions[1].y, 464);
  EXPECT_TRUE(wheel.positions[1].turnOn);
  EXPECT_EQ(*wheel.positions[2].x, -200);

  const HazardEntry& launcher = r.blades[1];
  EXPECT_EQ(launcher.start.arm, 3);
  // The start asks for 0.5 together with arm 3, and the reader overrides it. The first blade, with
  // arm 1, keeps its 0.35.
  EXPECT_EQ(launcher.start.scale, 1) << "a launcher is always full size";
  // This start has no dir, so the value is the default and not something read from the list.
  EXPECT_EQ(launcher.start.dir, 1);
  EXPECT_FALSE(launcher.warning);
  EXPECT_EQ(*launcher.positions[0].fire, 10);
  EXPECT_TRUE(launcher.positions[0].turnOff);

  EXPECT_EQ(r.blades[2].kind, HazardKind::Laser);
  EXPECT_EQ(r.blades[2].start.x, 360);
  EXPECT_EQ(r.blades[2].start.rotation, 180);
  EXPECT_EQ(r.blades[3].kind, HazardKind::Bomb) << "bomb is tested before anvil";
  EXPECT_EQ(r.blades[3].start.speed, 620);
  EXPECT_TRUE(r.blades[3].positions.empty());
  EXPECT_EQ(r.blades[4].kind, HazardKind::Anvil);
  // The start of this entry gives x alone. For a plain blade the same omission refuses the list
  // with "start.y: is missing".
  EXPECT_EQ(r.blades[4].start.y, -200) << "an anvil always hangs at -200";
  EXPECT_TRUE(r.blades[4].warning->isAnvil);
  EXPECT_EQ(*r.blades[4].warning->delay, 900);

  ASSERT_EQ(r.pickups.size(), 2u);
  EXPECT_FALSE(r.pickups[0].delay);
  EXPECT_EQ(r.pickups[0].x, 270);
  EXPECT_EQ(r.pickups[0].score, 3);
  EXPECT_EQ(*r.pickups[1].delay, 0) << "0 stays 0";

  EXPECT_TRUE(load.records[1].toTest);
  // A difficulty is the one field a record must have, and a list it leaves out reads as empty.
  EXPECT_TRUE(load.records[1].blades.empty());
}

TEST(SequenceRecords, ExpressionsFollowTheGeometry) {
  json list = json::parse(R"([{"difficulty": 1, "pickups": [{"life": 1, "score": 1, "x": "W - 50", "y": "H - 150"}]}])");
  // The same list is read under two geometries: y becomes 480 - 150 = 330 and then 693 - 150 =
  // 543, while x is 270 both times because the width is equal.
  for (ExprGeometry g : {ExprGeometry{320, 480, 160, 240}, ExprGeometry{320, 693, 160, 346.5}}) {
    SequenceLoad load = loadSequenceRecords(list, g);
    ASSERT_TRUE(load.ok()) << load.error;
    EXPECT_EQ(load.records[0].pickups[0].x, g.W - 50);
    EXPECT_EQ(load.records[0].pickups[0].y, g.H - 150);
  }
}

TEST(SequenceRecords, AFaultyListIsRefusedWholeNamingThePlace) {
  // Valid on its own, so an error in the loads below must come from the record placed between its
  // two copies.
  const std::string good = R"({"difficulty": 1, "pickups": [{"life": 1000, "score": 1, "x": 1, "y": 1}]})";
  struct Case { std::string second; const char* error; };
  // Each row gives the second record and a fragment that the error must contain, so a fragment may
  // leave out the start of the place. blades[1] is the first entry, and arrows[2] points at "up",
  // the second. A faulty expression is reported under the field that holds it: in "W -- " the
  // second minus is read as a sign, and then no value follows.
  const Case cases[] = {
      {R"("text")", "record 2: is not a record"},
      {R"({})", "record 2.difficulty: is missing"},
      {R"({"difficulty": 8})", "record 2.difficulty: is not a whole number from 1 to 7"},
      {R"({"difficulty": 0})", "from 1 to 7"},
      {R"({"difficulty": 2.5})", "from 1 to 7"},
      {R"({"difficulty": "3"})", "from 1 to 7"},
      {R"({"difficulty": 2, "blades": {}})", "record 2.blades: is not a list"},
      {R"({"difficulty": 2, "blades": [7]})", "record 2: blades[1]: is not a record"},
      {R"({"difficulty": 2, "blades": [{"positions": []}]})", "blades[1].start: is missing"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1, "y": 1}}]})", "blades[1].positions: is missing"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1}, "positions": []}]})", "blades[1].start.y: is missing"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": "W -- ", "y": 1}, "positions": []}]})", "blades[1].start.x: a value is missing"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1, "y": 1, "dir": 0}, "positions": []}]})", "start.dir: is neither 1 nor -1"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1, "y": 1, "arm": 4}, "positions": []}]})", "start.arm: is not a whole number from 0 to 3"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1, "y": 1, "scale": 0}, "positions": []}]})", "start.scale: is out of range"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1e9, "y": 1}, "positions": []}]})", "start.x: is out of range"},
      {R"({"difficulty": 2, "blades": [{"isLaser": 1, "start": {"x": 1, "y": 1}, "positions": []}]})", "blades[1].isLaser: is not true or false"},
      {R"({"difficulty": 2, "blades": [{"isBomb": true, "start": {"x": 1, "y": 1, "rotation": 10}, "positions": []}]})", "start.speed: is missing"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1, "y": 1}, "warning": {"x": 1}, "positions": []}]})", "warning.y: is missing"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1, "y": 1}, "warning": {"x": 1, "y": 1, "arrows": [0, "up"]}, "positions": []}]})", "warning.arrows[2]: unknown name 'up'"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1, "y": 1}, "positions": [{"x": 3}]}]})", "positions[1].time: is missing"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1, "y": 1}, "positions": [{"time": -5}]}]})", "positions[1].time: is out of range"},
      {R"({"difficulty": 2, "blades": [{"start": {"x": 1, "y": 1}, "positions": [{"time": 5}, {"time": 5, "turnOn": "yes"}]}]})", "positions[2].turnOn: is not true or false"},
      {R"({"difficulty": 2, "pickups": [{"life": 1000, "score": 4, "x": 1, "y": 1}]})", "pickups[1].score"},
      {R"({"difficulty": 2, "pickups": [{"score": 1, "x": 1, "y": 1}]})", "pickups[1].life: is missing"},
      {R"({"difficulty": 2, "pickups": [{"delay": -1, "life": 9, "score": 1, "x": 1, "y": 1}]})", "pickups[1].delay: is out of range"},
      {R"({"difficulty": 2, "randomiseY": [100]})", "record 2.randomiseY: is not a pair"},
      {R"({"difficulty": 2, "endAt": "soon"})", "record 2.endAt: unknown name 'soon'"},
      {R"({"difficulty": 2, "toTest": 1})", "record 2.toTest: is not true or false"},
  };
  for (const Case& c : cases) {
    SequenceLoad load = loadSequenceRecords(json::parse("[" + good + "," + c.second + "," + good + "]"), kRecordsPhone);
    EXPECT_FALSE(load.ok()) << c.second;
    EXPECT_TRUE(load.records.empty()) << "nothing of a faulty list is kept: " << c.second;
    EXPECT_NE(load.error.find(c.error), std::string::npos) << c.second << " gave: " << load.error;
  }
  EXPECT_FALSE(loadSequenceRecords(json::object(), kRecordsPhone).ok());
  // json("[]") is a JSON string holding two brackets, not a parsed empty list, so it is refused
  // like any other value that is not a list.
  EXPECT_FALSE(loadSequenceRecords(json("[]"), kRecordsPhone).ok());
}

// What one record may ask for is bounded well past anything authored: each bound is checked
// at itself (read) and one past it (refused, naming the record and the field).
json blade(int steps = 0) {
  // Starting from json::array() makes zero steps an empty list. A default json is null, which
  // would not be a list.
  json positions = json::array();
  for (int i = 0; i < steps; ++i) positions.push_back({{"time", 10}});
  // A brace list made up of pairs that each begin with a string becomes a JSON object, which gives
  // the nested start its x and y fields.
  return {{"start", {{"x", 1}, {"y", 1}}}, {"positions", positions}};
}

json repeated(const json& item, int n) {
  // As in blade, the explicit array keeps a count of 0 an empty list instead of null.
  json list = json::array();
  for (int i = 0; i < n; ++i) list.push_back(item);
  return list;
}

TEST(SequenceRecords, BoundsWhatOneRecordMayAskFor) {
  const json star = {{"life", 1000}, {"score", 1}, {"x", 1}, {"y", 1}};
  // The single step lasts 1000 ms, which sets the pattern length that the endAt rows rely on.
  // json::array keeps the one step inside a list.
  const json bomb = {{"isBomb", true}, {"start", {{"x", 1}, {"y", 1}, {"rotation", 0}, {"speed", 600}}},
                     {"positions", json::array({{{"time", 1000}, {"turnOn", true}}})}};
  // Carries 16 arrows, exactly the bound. manyArrows is a separate copy, so raising its list to 17
  // leaves this one as it was.
  json oneArrow = blade();
  oneArrow["warning"] = {{"x", 1}, {"y", 1}, {"arrows", repeated(90, 16)}};
  json manyArrows = oneArrow;
  manyArrows["warning"]["arrows"] = repeated(90, 17);
  // A record that fires a rocket from each of its launchers: two blades of the pool each.
  json launcher = {{"start", {{"x", 1}, {"y", 1}, {"arm", 3}}},
                   {"positions", json::array({{{"time", 900}, {"fire", 10}}, {{"time", 100}}})}};
  struct Case {
    const char* what;
    json record;
    const char* error;  // empty: read
  };
  // The rows also fix which fault is reported first. 300 bombs with endAt 1 break several bounds,
  // and the hazard count is named; 10 bombs with endAt 1 pass the count and are refused for
  // overlap, not for hazards alive. Plays at once are the pattern length over endAt, rounded up:
  // 1100 / 138 is 7.97, so 8, and 1100 / 137 is 8.03, so 9. The launcher's 900 and 100 ms steps
  // give the same 1100. Its rockets do not count as hazards alive, or 12 x 8 = 96 would pass 80.
  const Case cases[] = {
      {"40 hazards", {{"difficulty", 3}, {"blades", repeated(blade(), 40)}}, ""},
      {"41 hazards", {{"difficulty", 3}, {"blades", repeated(blade(), 41)}},
       "record 2: blades: 41 hazards, more than the 40 a pattern may have"},
      {"15,000 blades", {{"difficulty", 3}, {"blades", repeated(blade(), 15000)}},
       "record 2: blades: 15000 hazards, more than the 40 a pattern may have"},
      {"3,000 anvils",
       {{"difficulty", 5}, {"blades", repeated({{"isAnvil", true}, {"start", {{"x", 1}}}, {"positions", json::array()}}, 3000)}},
       "record 2: blades: 3000 hazards, more than the 40 a pattern may have"},
      {"40 stars", {{"difficulty", 6}, {"pickups", repeated(star, 40)}}, ""},
      {"41 stars", {{"difficulty", 6}, {"pickups", repeated(star, 41)}},
       "record 2: pickups: 41 stars, more than the 40 a pattern may have"},
      {"64 steps", {{"difficulty", 3}, {"blades", json::array({blade(64)})}}, ""},
      {"65 steps", {{"difficulty", 3}, {"blades", json::array({blade(65)})}},
       "record 2: blades[1].positions: 65 steps, more than the 64 a hazard may have"},
      {"16 arrows", {{"difficulty", 3}, {"blades", json::array({oneArrow})}}, ""},
      {"17 arrows", {{"difficulty", 3}, {"blades", json::array({manyArrows})}},
       "record 2: blades[1].warning.arrows: 17 arrows, more than the 16 a warning may have"},
      // 1000 ms of bombs plus the 100 ms before the end: endAt 138 lets 8 plays overlap, 137 lets 9.
      {"8 plays at once", {{"difficulty", 7}, {"endAt", 138}, {"blades", json::array({bomb})}}, ""},
      {"9 plays at once", {{"difficulty", 7}, {"endAt", 137}, {"blades", json::array({bomb})}},
       "record 2.endAt: starts the next pattern every 137 ms of a 1100 ms pattern: 9 patterns at once, more than the 8 that may run together"},
      {"300 bombs, endAt 1", {{"difficulty", 7}, {"endAt", 1}, {"blades", repeated(bomb, 300)}},
       "record 2: blades: 300 hazards, more than the 40 a pattern may have"},
      {"10 bombs, endAt 1", {{"difficulty", 7}, {"endAt", 1}, {"blades", repeated(bomb, 10)}},
       "record 2.endAt: starts the next pattern every 1 ms of a 1100 ms pattern: 1100 patterns at once"},
      // 10 hazards in each of 8 overlapping plays: 80 alive; 11 make 88.
      {"80 alive", {{"difficulty", 7}, {"endAt", 138}, {"blades", repeated(bomb, 10)}}, ""},
      {"88 alive", {{"difficulty", 7}, {"endAt", 138}, {"blades", repeated(bomb, 11)}},
       "record 2: blades: 88 hazards alive at once, more than the 80 that may be"},
      // 6 launchers and their 6 rockets in each of 8 plays: 96 blades; 7 take 112.
      {"96 pool blades", {{"difficulty", 7}, {"endAt", 138}, {"blades", repeated(launcher, 6)}}, ""},
      {"112 pool blades", {{"difficulty", 7}, {"endAt", 138}, {"blades", repeated(launcher, 7)}},
       "record 2: blades: 112 blades of the pool at once, more than the 96 it lends"},
  };
  const json good = {{"difficulty", 1}, {"pickups", json::array({star})}};
  for (const Case& c : cases) {
    SequenceLoad load = loadSequenceRecords(json::array({good, c.record, good}), kRecordsPhone);
    // The std::string makes this a test of the text; comparing the const char* itself would
    // compare addresses.
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(load.ok()) << c.what << ": " << load.error;
      EXPECT_EQ(load.records.size(), 3u) << c.what;
    } else {
      EXPECT_FALSE(load.ok()) << c.what;
      EXPECT_TRUE(load.records.empty()) << c.what;
      // rfind with position 0 can match at the very start alone, so the error must begin with the
      // record and field. The end may be left off, as in the row that stops at "1100 patterns at
      // once".
      EXPECT_EQ(load.error.rfind(c.error, 0), 0u) << c.what << " gave: " << load.error;
    }
  }
  EXPECT_TRUE(loadSequenceRecords(repeated(good, 1000), kRecordsPhone).ok());
  // The whole message is compared here. The fault belongs to the list, so no record number leads
  // it.
  EXPECT_EQ(loadSequenceRecords(repeated(good, 1001), kRecordsPhone).error,
            "the sequence data has 1001 records, more than the 1000 it may have");
}

TEST(SequenceRecords, ALongNameIsCutNotRefused) {
  // 199 letters and a two-byte letter across the cut: the name keeps whole characters.
  const std::string name = std::string(199, 'a') + "\xc3\xa9" + std::string(4000000, 'b');
  json list = json::array({{{"difficulty", 1}, {"name", name}}});
  SequenceLoad load = loadSequenceRecords(list, kRecordsPhone);
  ASSERT_TRUE(load.ok()) << load.error;
  // The two-byte letter fills bytes 200 and 201. A cut after 200 bytes would leave half of it,
  // which is invalid UTF-8, so the whole letter goes and 199 bytes remain.
  EXPECT_EQ(load.records[0].name, std::string(199, 'a'));
}

}  // namespace
}  // namespace quorvel
