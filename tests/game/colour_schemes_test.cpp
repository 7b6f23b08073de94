// Colour schemes: the choice by the device hour at each creation of the game scene, the
// Christmas override, the stored choice, the hex conversion and the green fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/device/Device.h"
#include "engine/storage/KeyValueStore.h"
#include "game/presentation/ColorSchemes.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

using nlohmann::json;

// Starts the game on a chosen device clock, or loads a colour table directly, and checks which
// scheme is current, which colours it gives and what is logged and stored. Each creation of the
// game scene makes the choice: a Christmas character wins, otherwise the device hour decides. The
// result is copied to two game variables and saved as a number, the scheme's position in the
// table. Failed lookups give a fixed green and a log line, so counting log lines by prefix shows
// whether a lookup failed.
int logLinesStartingWith(qv::Log& log, const std::string& prefix) {
  const auto& lines = log.recent();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.rfind(prefix, 0) == 0;
  }));
}

// Only red, green and blue are compared. The tolerance is far below a thousandth, the step colours
// are rounded to, so a value one step off still fails.
void expectColour(qv::Color c, double r, double g, double b, const std::string& what) {
  EXPECT_NEAR(c.r, r, 1e-6) << what;
  EXPECT_NEAR(c.g, g, 1e-6) << what;
  EXPECT_NEAR(c.b, b, 1e-6) << what;
}

// Offers the two ways to reach a scheme choice. toGame launches the game and must come first;
// recreateAt works on the game already running.
class ColourSchemes : public GameFixture {
 protected:
  // Start-up and the splash, up to the first creation of the game scene.
  void toGame(const std::string& clock) {
    qv::test::HarnessOptions o;
    o.clock = clock;
    launch(o);
    h().advance(5100);
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_EQ(scene(), "gameplay");
  }
  // A new creation of the game scene, through the reload scene, with the device clock set.
  void recreateAt(const std::string& clock) {
    auto local = qv::Device::parseClock(clock);
    ASSERT_TRUE(local) << clock;
    // The device clock runs on from game time 0, so set it back by the time already played.
    h().engine().device().setWallClock(*local - static_cast<std::int64_t>(h().now() / 1000));
    // Going by way of another scene makes the game scene be created anew, and only a creation
    // chooses a scheme.
    h().engine().scenes().gotoScene("reload");
    h().advance(100);
    ASSERT_EQ(scene(), "gameplay");
  }
  ColorSchemes& schemes() { return app().colorSchemes; }
  qv::Log& log() { return h().engine().log(); }
};

bool isDayScheme(const std::string& name) {
  return name == "day1" || name == "day2" || name == "day3" || name == "day4" || name == "day5";
}

TEST_F(ColourSchemes, ChosenByTheDeviceHourAtCreationAndStored) {
  struct Case { const char* clock; const char* scheme; };  // "day": any of day1 ... day5
  // The times sit on both sides of each change: morning runs from 5 to 9:59, day from 10 to 17:59,
  // and evening covers the rest, night included. The 22:00 pair shows that nothing changes there.
  const Case cases[] = {
      {"2026-06-15T04:59", "evening"}, {"2026-06-15T05:00", "morning"},
      {"2026-06-15T09:59", "morning"}, {"2026-06-15T10:00", "day"},
      {"2026-06-15T17:59", "day"},     {"2026-06-15T18:00", "evening"},
      {"2026-06-15T21:59", "evening"}, {"2026-06-15T22:00", "evening"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    // The first case starts the game on that clock; the others recreate the scene.
    if (first) toGame(c.clock);
    else recreateAt(c.clock);
    first = false;
    // The first 16 characters hold the date, hour and minute, leaving out the seconds that have
    // passed. Checking them first keeps a wrongly set clock from looking like a wrong choice.
    ASSERT_EQ(h().engine().device().localTimeText().substr(0, 16), c.clock);
    const std::string chosen = schemes().getScheme();
    if (std::string(c.scheme) == "day") EXPECT_TRUE(isDayScheme(chosen)) << chosen;
    else EXPECT_EQ(chosen, c.scheme);
    EXPECT_EQ(app().gameVars.colorScheme, chosen);
    EXPECT_EQ(app().gameVars.colorSchemeUI, chosen);
    EXPECT_TRUE(log().contains("Color scheme: " + chosen));
    // The choice is on disk, as its position in the scheme table.
    auto onDisk = qv::KeyValueStore::open(app().documents, PlayerData::kSettingsStore);
    ASSERT_TRUE(onDisk);
    // Position 0 stands for an unknown name, so this rules out the next check passing on two
    // zeros.
    EXPECT_GT(ColorSchemes::schemePosition(chosen), 0);
    EXPECT_EQ(onDisk->getNumber("scheme"), ColorSchemes::schemePosition(chosen));
  }
}

TEST_F(ColourSchemes, ChristmasCharacterGivesTheChristmasSchemeAtAnyHour) {
  if (!hasAssets()) GTEST_SKIP() << "the roster needs the generated data";
  toGame("2026-12-24T12:00");
  const int christmasCharacter = 64 + 64 + 1;  // first of the third pack
  // The new selection has no effect on the scene already running; it counts from the next
  // creation, inside the loop.
  app().playerData.settings().set("selectedCharacter", christmasCharacter);
  // One hour from each band of the day and one before dawn, which would otherwise give evening,
  // morning, day and evening.
  for (const char* clock : {"2026-12-24T03:00", "2026-12-24T07:30", "2026-12-24T12:00",
                            "2026-12-24T19:00"}) {
    SCOPED_TRACE(clock);
    recreateAt(clock);
    ASSERT_TRUE(app().env.gameSettings.xmas);
    EXPECT_EQ(schemes().getScheme(), "xmas");
    EXPECT_EQ(app().playerData.settings().getNumber("scheme"), 8);
    // No scheme is named, so the lookup uses the current one. In the shipped table snow01 exists
    // only under xmas, so any other scheme would give green.
    expectColour(schemes().get("snow01"), 0.887, 0.934, 0.957, "snow01 in the current scheme");
  }
  // Back to a first-pack character: the hour decides again at the next creation.
  app().playerData.settings().set("selectedCharacter", 1);
  recreateAt("2026-12-24T19:00");
  EXPECT_FALSE(app().env.gameSettings.xmas);
  EXPECT_EQ(schemes().getScheme(), "evening");
}

TEST_F(ColourSchemes, HexConvertsToThousandthsRoundedUp) {
  launch();
  struct Case { const char* hex; double r, g, b; };
  // Each channel is divided by 255 and rounded up to a thousandth. In #383530 the last pair is 48,
  // and 48 / 255 = 0.18824 becomes 0.189, where rounding to the nearest would give 0.188.
  const Case cases[] = {
      {"#FFFFFF", 1, 1, 1},
      {"#383530", 0.22, 0.208, 0.189},
      {"#000000", 0, 0, 0},
      {"#010203", 0.004, 0.008, 0.012},  // never below the exact value
      {"#e2e2ca", 0.887, 0.887, 0.793},  // lower case too
  };
  json table = {{"morning", json::object()}};
  for (const Case& c : cases) table["morning"][c.hex] = c.hex;  // entry named by its value
  ASSERT_TRUE(schemes().load(table, "test"));
  // The scheme has to be named, as launching alone makes none current.
  for (const Case& c : cases) expectColour(schemes().get(c.hex, "morning"), c.r, c.g, c.b, c.hex);
}

TEST_F(ColourSchemes, ShippedTableIsConvertedForEveryScheme) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated data";
  launch();
  for (const std::string& name : ColorSchemes::schemeNames()) {
    SCOPED_TRACE(name);
    expectColour(schemes().get("text", name), 0.22, 0.208, 0.189, "text");
    EXPECT_EQ(schemes().levelCount(name), 5);
    EXPECT_EQ(schemes().check("snow01", name), name == "xmas");
  }
  expectColour(schemes().get("clouds04", "day1"), 1, 1, 1, "day1 clouds04");
  // getF returns a function that gives the colour when called, hence the second pair of brackets.
  expectColour(schemes().getF("grad_01_01", "morning")(), 0.899, 0.506, 0.557, "getF");
  // Counted after the lookups above, so one that fell back to green would show up here.
  EXPECT_EQ(logLinesStartingWith(log(), "Missing scheme: "), 0);
  EXPECT_EQ(logLinesStartingWith(log(), "colorSchemes.json"), 0) << "the shipped table is clean";
}

TEST_F(ColourSchemes, MissingEntryOrSchemeIsPureGreenWithOneLogLine) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated data";
  launch();
  struct Case { const char* entry; const char* scheme; const char* line; };
  const Case cases[] = {
      {"snow01", "morning", "Missing scheme: morning snow01"},
      {"bg01", "purple", "Missing scheme: purple bg01"},
      {"text", "", "Missing scheme: (none) text"},  // before the first game scene
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Earlier cases have already logged lines with this prefix, so only the increase counts. It is
    // measured before getF, which looks the entry up again.
    const int before = logLinesStartingWith(log(), "Missing scheme: ");
    EXPECT_EQ(schemes().get(c.entry, c.scheme), ColorSchemes::kMissing);
    EXPECT_EQ(logLinesStartingWith(log(), "Missing scheme: "), before + 1);
    EXPECT_TRUE(log().contains(c.line));
    EXPECT_EQ(schemes().getF(c.entry, c.scheme)(), ColorSchemes::kMissing);
    EXPECT_FALSE(schemes().check(c.entry, c.scheme));
  }
  // No scheme is current yet, so even an entry found in every shipped scheme falls back, here as
  // three plain numbers.
  EXPECT_EQ(schemes().getTable("text"), (std::vector<double>{0, 1, 0}));
}

TEST_F(ColourSchemes, SetSchemeStoresUnlessToldNotToAndRefusesUnknownNames) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated data";
  launch();
  auto& settings = app().playerData.settings();
  EXPECT_EQ(schemes().getScheme(), "") << "no scheme before the first game scene";

  EXPECT_TRUE(schemes().setScheme("day4"));
  // The store keeps a number, not the name: day4 is fifth in the table order.
  EXPECT_EQ(settings.getNumber("scheme"), 5);
  auto onDisk = qv::KeyValueStore::open(app().documents, PlayerData::kSettingsStore);
  EXPECT_EQ(onDisk->getNumber("scheme"), 5);
  // The conversion is the same rounding up: CF is 207, and 207 / 255 = 0.81176 gives 0.812.
  const auto table = schemes().getTable("grad_02_01");  // "#CFCEDF"
  ASSERT_EQ(table.size(), 3u);
  EXPECT_NEAR(table[0], 0.812, 1e-6);
  EXPECT_NEAR(table[1], 0.808, 1e-6);
  EXPECT_NEAR(table[2], 0.875, 1e-6);

  EXPECT_TRUE(schemes().setScheme("morning", /*noSave=*/true));
  EXPECT_EQ(schemes().getScheme(), "morning");
  EXPECT_EQ(settings.getNumber("scheme"), 5) << "the flag leaves the store alone";

  // A refused name must change nothing: the current scheme, the copy in the game variables and the
  // stored number all stay as they were.
  EXPECT_FALSE(schemes().setScheme("purple"));
  EXPECT_EQ(schemes().getScheme(), "morning");
  EXPECT_EQ(app().gameVars.colorSchemeUI, "morning");
  EXPECT_EQ(settings.getNumber("scheme"), 5);
  EXPECT_TRUE(log().contains("Missing scheme: purple"));
}

TEST_F(ColourSchemes, BrokenTableEntriesAreNamedAndLeftOut) {
  launch();
  // Each bad value breaks a different rule: too few digits, a number instead of text, letters that
  // are not hex digits, a scheme that is not a table. "#+1 f00" has the right length, but its sign
  // and space would slip through a lenient number parser such as strtol.
  const json table = {
      {"morning", {{"bg01", "#F4F4EB"}, {"bg02", "#12345"}, {"text", 5}, {"clouds01", "#+1 f00"},
                   {"grad_01_01", "#GG0000"}}},
      {"purple", {{"bg01", "#FFFFFF"}}},
      {"evening", "#FFFFFF"},
  };
  // One bad entry is enough for a false result, though the good entries are still loaded.
  EXPECT_FALSE(schemes().load(table, "broken.json"));
  // Each broken entry is reported once, none is dropped silently.
  for (const char* line : {"broken.json: morning.bg02", "broken.json: morning.text",
                           "broken.json: morning.clouds01", "broken.json: morning.grad_01_01",
                           "broken.json: unknown scheme purple", "broken.json: evening"})
    EXPECT_EQ(logLinesStartingWith(log(), line), 1) << line;
  // Six lines for six faults; together with the single match for each above, this rules out extra
  // complaints.
  EXPECT_EQ(logLinesStartingWith(log(), "broken.json: "), 6);
  EXPECT_TRUE(schemes().check("bg01", "morning")) << "the good entry is kept";
  for (const char* entry : {"bg02", "text", "clouds01", "grad_01_01"})
    EXPECT_FALSE(schemes().check(entry, "morning")) << entry;
  EXPECT_EQ(schemes().levelCount("morning"), 0);
  EXPECT_FALSE(schemes().check("bg01", "purple"));

  // A list has no scheme names at all, so it is refused as a whole with one message of its own.
  EXPECT_FALSE(schemes().load(json::array({1, 2}), "list.json"));
  EXPECT_TRUE(log().contains("list.json: not a table of schemes"));
}

TEST(ColourSchemePositions, FollowTheTableOrderFromOne) {
  const auto& names = ColorSchemes::schemeNames();
  ASSERT_EQ(names.size(), 8u);
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(ColorSchemes::schemePosition(names[i]), static_cast<int>(i) + 1) << names[i];
  EXPECT_EQ(ColorSchemes::schemePosition("xmas"), 8);
  EXPECT_EQ(ColorSchemes::schemePosition(""), 0);
  // Names are matched by case, so a capital letter makes this one unknown.
  EXPECT_EQ(ColorSchemes::schemePosition("Morning"), 0);
}

}  // namespace
}  // namespace quorvel::test
