// The tuning file's name cipher and the checks that keep a bad set out.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>

#include "game/state/Rc4.h"
#include "game/state/SettingsCipher.h"
#include "game/state/TuningTable.h"

namespace quorvel {
namespace {

using nlohmann::json;

// Each byte becomes two lowercase digits, high half first, so 0xec is written "ec". The loop
// variable has to be unsigned: as a signed char, a byte above 127 would be negative and c >> 4
// would index before the start of the digit table.
std::string hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) { out += d[c >> 4]; out += d[c & 15]; }
  return out;
}

TEST(Rc4, DropsTheFirst3072KeystreamBytes) {
  // The published RC4 keystream for the 40-bit key 01 02 03 04 05 at offset 3072.
  std::string key = "\x01\x02\x03\x04\x05";
  // RC4 XORs its keystream onto the text, so enciphering 16 zero bytes returns the keystream
  // itself, which the 32 hex digits can be compared with directly.
  EXPECT_EQ(hex(rc4Drop3072(key, std::string(16, '\0'))), "ec0e11c479dc329dc8da7968fe965681");
}

// "grav" is the start of "gravityStart", so its cipher must be the first four bytes of the longer
// one. If the state carried over between calls, a name's cipher would depend on the names handled
// before it, and a file could not be read one name at a time.
TEST(Rc4, EveryNameStartsFromAFreshState) {
  std::string a = rc4Drop3072("Qv7rK", "grav");
  std::string b = rc4Drop3072("Qv7rK", "gravityStart");
  EXPECT_EQ(b.substr(0, 4), a);  // same keystream from the first byte
  // XOR undoes itself, so the same call both enciphers and deciphers.
  EXPECT_EQ(rc4Drop3072("Qv7rK", a), "grav");
}

TEST(SettingsCipher, HighBytesSurviveAJsonTextRoundTrip) {
  json plain = {{"settingsVersion", 6}, {"grav", {{"x", 0}, {"y", 40}}}, {"seq", {1, 2}}};
  // Find a key whose cipher has bytes above 127, as most do.
  std::string line = encipherNames(plain, "Qv7rK").dump();
  // The text form is the point of this trip: cipher bytes are not valid UTF-8 by themselves, so
  // each one is carried as the character with the same number, U+0000 to U+00FF, and turned back
  // into a byte after parsing.
  auto back = decipherNames(json::parse(line), "Qv7rK");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, plain);
  // Guards the test itself: with a name whose cipher stays below 128, the round trip would pass
  // even if the mapping of high bytes were broken.
  std::string raw = rc4Drop3072("Qv7rK", "settingsVersion");
  bool high = false;
  for (unsigned char c : raw) high |= c > 127;
  EXPECT_TRUE(high) << "pick another test name: this one has no high bytes";
  EXPECT_EQ(latin1ToBytes(bytesToLatin1(raw)), raw);
}

TEST(SettingsCipher, NamesOnlyOneLevelDeepAndArraysUntouched) {
  json plain = {{"a", {{"b", {{"c", 1}}}}}, {"list", {{{"d", 1}}}}};
  json ciph = encipherNames(plain, "Qv7rK");
  std::string a = bytesToLatin1(rc4Drop3072("Qv7rK", "a"));
  std::string b = bytesToLatin1(rc4Drop3072("Qv7rK", "b"));
  ASSERT_TRUE(ciph.contains(a));
  ASSERT_TRUE(ciph[a].contains(b));
  EXPECT_TRUE(ciph[a][b].contains("c"));  // the third level is left plain
  // The name "list" is enciphered, but its value is compared with the plain one, so the "d" inside
  // the array must still be readable.
  EXPECT_EQ(ciph[bytesToLatin1(rc4Drop3072("Qv7rK", "list"))], plain["list"]);
}

TEST(SettingsCipher, RefusesNamesThatNoWriterMade) {
  EXPECT_FALSE(latin1ToBytes("\xe2\x82\xac"));  // U+20AC is above U+00FF
  EXPECT_FALSE(latin1ToBytes("\xc3"));          // cut in the middle of a character
  // One name that cannot be turned back into bytes makes the whole result empty; no partly
  // deciphered record comes out.
  EXPECT_FALSE(decipherNames(json{{"\xe2\x82\xac", 1}}, "Qv7rK"));
}

// Gives a list that passes the check, for tests to spoil in one place. Difficulty d sits at index
// d - 1, while the messages count records from 1: index 3 holds difficulty 4 and is reported as
// "record 4".
json validSequences() {
  json list = json::array();
  for (int d = 1; d <= 7; ++d)
    list.push_back({{"difficulty", d},
                    {"blades", {{{"start", {{"x", 10}, {"y", 20}}}, {"positions", json::array()}}}}});
  return list;
}

TEST(TuningChecks, RefuseWrongTypesAndInsaneValues) {
  struct Case { const char* key; json value; bool ok; };
  const Case cases[] = {
      {"bounceFrames", 14, true},
      {"bounceFrames", "14", false},
      {"bounceFrames", -1, false},
      // Each bound itself is a sane value; just past it is not.
      {"bounceFrames", 0, true},
      {"bounceFrames", 600, true},
      {"bounceFrames", 600.5, false},
      {"fastestTime", 0.01, true},
      {"fastestTime", 0.0099, false},
      {"sequencesToGetToTime", 1, true},
      {"sequencesToGetToTime", 0.99, false},
      {"yHitArea", -1000, true},
      {"yHitArea", -1000.5, false},
      {"m", 3.8, true},
      {"multiplierLoss", 1, true},
      {"multiplierLoss", 1.5, false},
      {"allScreen", true, true},
      {"allScreen", 1, false},
      {"grav", {{"x", 0}, {"y", 38}}, true},
      {"grav", {{"x", -1000}, {"y", -1000}}, true},
      {"grav", {{"x", 0}, {"y", -1000.5}}, false},
      {"grav", {{"y", 38}}, false},
      {"grav", 38, false},
      {"settingsVersion", nullptr, false},
      {"someFutureKey", "anything", true},
      {"sequenceData", validSequences(), true},
      {"sequenceData", json::object(), false},
  };
  // The check returns a complaint, or nothing when the value is accepted, hence the negation. A
  // key the table does not know, such as "someFutureKey", draws no complaint.
  for (const auto& c : cases)
    EXPECT_EQ(!checkTuningValue(c.key, c.value), c.ok) << c.key << " = " << c.value.dump();
}

TEST(TuningChecks, SequenceListNeedsEveryDifficultyAndWellFormedHazards) {
  EXPECT_FALSE(checkSequenceList(validSequences()));
  json missing = validSequences();
  // Index 3 is the record of difficulty 4, which is why the message names 4.
  missing.erase(3);
  EXPECT_EQ(checkSequenceList(missing).value_or(""), "difficulty 4 is missing");
  json noStart = validSequences();
  noStart[0]["blades"][0].erase("start");
  EXPECT_TRUE(checkSequenceList(noStart));
  json badDifficulty = validSequences();
  badDifficulty[2]["difficulty"] = 8;
  EXPECT_TRUE(checkSequenceList(badDifficulty));
  json fraction = validSequences();
  fraction[2]["difficulty"] = 2.5;
  EXPECT_TRUE(checkSequenceList(fraction));
  // A record of difficulty 0 or 8 beside a full set of 1 to 7 is refused for its own sake.
  for (int outside : {0, 8}) {
    SCOPED_TRACE(outside);
    json extra = validSequences();
    extra.push_back(extra[0]);
    // The appended copy is the eighth record, at index 7. As 1 to 7 are still complete, the
    // refusal can only come from the range of this one value, not from a missing difficulty as it
    // could for the replaced records above.
    extra[7]["difficulty"] = outside;
    EXPECT_EQ(checkSequenceList(extra).value_or("accepted"),
              "record 8.difficulty: is not a whole number from 1 to 7");
  }
}

// The check reads the list with the scheduler's own reader: what the scheduler would refuse
// (and so play the built-in list instead) is refused here, before the set uses up a version.
TEST(TuningChecks, SequenceListIsReadAsTheSchedulerReadsIt) {
  json noY = validSequences();
  // Hazards are counted from 1 in messages too, so index 0 of "blades" appears as blades[1].
  noY[1]["blades"][0]["start"].erase("y");
  EXPECT_EQ(checkSequenceList(noY).value_or(""), "record 2: blades[1].start.y: is missing");
  json badExpression = validSequences();
  badExpression[4]["blades"][0]["start"]["x"] = "W - Q";
  // Searching backwards from position 0 can only match at the very start, so this pins where the
  // fault was found and leaves the wording of the reason free.
  EXPECT_EQ(checkSequenceList(badExpression).value_or("").rfind("record 5: blades[1].start.x: ", 0), 0u);

  json crowded = validSequences();
  json many = json::array();
  for (int i = 0; i < 41; ++i) many.push_back(crowded[0]["blades"][0]);
  crowded[3]["blades"] = many;
  EXPECT_EQ(checkSequenceList(crowded).value_or(""),
            "record 4: blades: 41 hazards, more than the 40 a pattern may have");
  // Dropping one of the 41 copies leaves exactly 40, so the limit itself is still allowed.
  many.erase(0);
  crowded[3]["blades"] = many;
  EXPECT_FALSE(checkSequenceList(crowded));

  json fast = validSequences();
  fast[6]["endAt"] = 1;
  EXPECT_EQ(checkSequenceList(fast).value_or("").rfind("record 7.endAt: ", 0), 0u);
  // The geometry is the device's: an expression that only fails on one screen fails there.
  json tall = validSequences();
  // At a height of 480 this gives 96000, which is accepted; at 569 it gives 113800, which is
  // refused.
  tall[0]["blades"][0]["start"]["y"] = "H * 200";
  EXPECT_FALSE(checkSequenceList(tall, {320, 480, 160, 240}));
  EXPECT_TRUE(checkSequenceList(tall, {320, 569, 160, 284.5}));
}

TEST(TuningDefaults, HoldEveryValueOfTheTable) {
  const json sequences = json::array({{{"difficulty", 1}}});
  // The given list is taken over unchecked: one with difficulty 1 alone would fail
  // checkSequenceList, yet it comes back here unchanged.
  const json d = tuningDefaults(sequences);
  // Every tuning value with the default the game ships with.
  const std::pair<const char*, json> expected[] = {
      {"settingsVersion", 5},           {"bounceFrames", 14},
      {"swipeFrames", 22},              {"maxDis", 200},
      {"allScreen", true},              {"grav", {{"x", 0}, {"y", 38}}},
      {"m", 3.8},                       {"speedMultiplier", 10},
      {"minPower", 130},                {"maxPower", 230},
      {"swipeMultiplier", 1.6},         {"swipeMultiplierIPAD", 2},
      {"randomXSpeed", 50},             {"minYPower", 85},
      {"maxYPower", 500},               {"firstTouchYPower", 500},
      {"yHitArea", -20},                {"gravityStart", 1.2},
      {"gravIncreasePerHit", 0.005},    {"canShowExtraLifeAt", 2},
      {"extraLifeHighScoreAmount", 0.4}, {"continueScoreMax", 200},
      {"sequenceData", sequences},      {"fastestTime", 0.65},
      {"slowestTime", 0.9},             {"sequencesToGetToTime", 30},
      {"delayUntilNextSequence", 5},    {"colorChangeTime", 1000},
      {"multiplierCount", 2},           {"notchHeight", 35},
      {"perPoint", 0.1},                {"maxPerPickup", 0.5},
      {"multiplierSafeTime", 800},      {"multiplierLoss", 0.999},
      {"offAlpha", 0.1},                {"onAlpha", 1},
      {"defaultScoreToReach", 30},      {"maxScoreToReach", 250},
      {"iPadMultiplier", 0.9},          {"adMulpableFrequency", 5},
      {"maxFreeMulpables", 4},          {"showTipsFor", 10},
      {"showTipsAtStartCount", 20},
  };
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    // Has to stop the test on a missing key, because reading an absent key from a const json
    // object is undefined.
    ASSERT_TRUE(d.contains(key));
    // nlohmann compares numbers by value and finds 14 equal to 14.0, so this line alone would miss
    // a changed number type; the comparison of the written text catches it.
    EXPECT_EQ(d[key], value);
    // Whole numbers are written whole ("bounceFrames":14, not 14.0).
    EXPECT_EQ(d[key].dump(), value.dump());
  }
  EXPECT_EQ(d.size(), std::size(expected)) << "no value beyond the table";
  EXPECT_EQ(d.size(), tuningEntries().size());
  // The sequence list is left out because the short one passed in above lacks difficulties 2 to 7.
  for (const auto& e : tuningEntries())
    if (e.kind != TuningKind::SequenceList) {
      EXPECT_FALSE(checkTuningValue(e.key, d[e.key])) << e.key << " default out of its own bounds";
    }
}

}  // namespace
}  // namespace quorvel
