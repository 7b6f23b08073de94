// The game-over panel in a real game scene: the death opens it, it books the run, reveals and
// counts its rows, and leads to the next run.

#include <algorithm>
#include <map>

#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/screens/Button.h"
#include "game/screens/HighScoreScale.h"
#include "game/screens/LetteredArt.h"
#include "game/screens/Medals.h"
#include "game/screens/Tips.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/gameover/PanelFixture.h"

namespace quorvel::test {
namespace {

using Strings = std::vector<std::string>;

bool has(const Strings& list, const std::string& s) { return std::find(list.begin(), list.end(), s) != list.end(); }

// The texts that show (every ancestor visible) under a display object, with their colours.
void shownTexts(const qv::DisplayObject& o, std::map<std::string, qv::Color>& out) {
  if (!o.isVisible()) return;
  if (auto* t = dynamic_cast<const qv::Text*>(&o)) {
    if (t->name == "phrase") out[t->text()] = t->tint();
    return;
  }
  if (auto* g = dynamic_cast<const qv::Group*>(&o))
    for (const auto& c : g->children()) shownTexts(*c, out);
}
// The frame of the first sprite that shows under a display object ("" when none does).
std::string shownFrame(const std::shared_ptr<qv::DisplayObject>& o) {
  if (!o || !o->isVisible()) return "";
  if (auto* s = dynamic_cast<qv::Sprite*>(o.get())) return s->frameName();
  if (auto* g = dynamic_cast<qv::Group*>(o.get()))
    for (const auto& c : g->children())
      if (auto f = shownFrame(c); !f.empty()) return f;
  return "";
}

// The words drawn into the switch and the medal banner are English art; in German the panel
// writes the German phrases over the art instead, in the colours the words had.
TEST_F(PanelFixture, TheSwitchAndTheMedalBannerSpeakThePlayersLanguage) {
  const qv::Color white{1.f, 1.f, 1.f, 1.f}, ink{0x38 / 255.f, 0x35 / 255.f, 0x30 / 255.f, 1.f};
  for (const char* language : {"en", "de"}) {
    SCOPED_TRACE(language);
    qv::test::HarnessOptions o;
    o.language = language;
    ASSERT_NO_FATAL_FAILURE(toHover(o));
    ASSERT_NO_FATAL_FAILURE(dieWith(35));
    h().advance(30000);
    ASSERT_EQ(panel()->phase(), GameOver::Phase::Buttons);
    auto* toggle = dynamic_cast<LetteredArt*>(panel()->scopeSwitch().get());
    auto* hint = dynamic_cast<LetteredArt*>(panel()->medalHint().get());
    ASSERT_TRUE(toggle && hint);
    ASSERT_TRUE(hint->isVisible());
    std::map<std::string, qv::Color> texts;
    shownTexts(*panel()->panel(), texts);
    if (std::string(language) == "en") {
      // The art as drawn, with no words written over it.
      EXPECT_FALSE(toggle->lettered());
      EXPECT_EQ(shownFrame(panel()->scopeSwitch()), "buttonScopeToggleFrame01");
      EXPECT_EQ(shownFrame(panel()->medalHint()), "medalTextBronze");
      EXPECT_TRUE(texts.empty());
      tapObject(panel()->scopeSwitch());
      EXPECT_EQ(shownFrame(panel()->scopeSwitch()), "buttonScopeToggleFrame02");
      continue;
    }
    EXPECT_TRUE(toggle->lettered());
    EXPECT_TRUE(hint->lettered());
    EXPECT_EQ(shownFrame(panel()->scopeSwitch()), "buttonScopeToggleBlankFrame01");
    EXPECT_EQ(texts.size(), 3u);
    ASSERT_TRUE(texts.count("HEUTE") && texts.count("GESAMT") && texts.count("BRONZEMEDAILLE!"));
    EXPECT_EQ(texts["HEUTE"], white);  // the chosen half
    EXPECT_EQ(texts["GESAMT"], ink);
    EXPECT_EQ(texts["BRONZEMEDAILLE!"], (qv::Color{0xD9 / 255.f, 0x8A / 255.f, 0x4E / 255.f, 1.f}));
    // Switched to all time, the other half lights.
    tapObject(panel()->scopeSwitch());
    EXPECT_EQ(shownFrame(panel()->scopeSwitch()), "buttonScopeToggleBlankFrame02");
    texts.clear();
    shownTexts(*panel()->panel(), texts);
    EXPECT_EQ(texts["HEUTE"], ink);
    EXPECT_EQ(texts["GESAMT"], white);
    // The words stay inside the art's halves.
    for (const auto& t : toggle->phraseTexts(2)) EXPECT_LE(t->width(), 62.0 + 0.01) << t->text();
  }
}

TEST_F(PanelFixture, ADeathBooksTheRunCountsTheRowsAndPlayStartsTheNext) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  app().gameVars.lasersSurvived = 3;
  ASSERT_NO_FATAL_FAILURE(dieWith(35));
  EXPECT_TRUE(has(app().openScreens(), "gameOver"));
  EXPECT_EQ(game().state(), RunState::GameOver);
  // Booked at once.
  EXPECT_EQ(settings().getNumber("score"), 35);
  EXPECT_EQ(settings().getNumber("dailyHighScore"), 35);
  EXPECT_EQ(settings().getNumber("totalScore"), 35);
  EXPECT_TRUE(panel()->tipShown()) << "a new player gets a tip first";
  EXPECT_EQ(panel()->playButton(), nullptr) << "built after the tip";

  h().advance(30000);
  ASSERT_EQ(panel()->phase(), GameOver::Phase::Buttons);
  // The first panel ever has the laser challenge; the run's three close calls are booked.
  EXPECT_EQ(panel()->challengeNumber(), 6);
  EXPECT_EQ(settings().getNumber("lasersSurvived"), 3);
  // Best today 0 -> 35 against 10, 20, 30, 50: three medals; the total 35 reaches none; the
  // three lasers pass 1 and 3.
  EXPECT_EQ(panel()->row(0)->medalNum(), 3);
  EXPECT_EQ(panel()->row(1)->medalNum(), 0);
  EXPECT_EQ(panel()->row(2)->medalNum(), 2);
  EXPECT_EQ(panel()->row(0)->valueText(), "35");
  EXPECT_EQ(panel()->row(0)->goalText(), "??? = PLATINUM");
  EXPECT_EQ(settings().getNumber("challenge_reachScore"), 4);
  EXPECT_EQ(settings().getNumber("challenge_surviveLasers"), 3);
  EXPECT_EQ(settings().getNumber("medals1"), 2);
  EXPECT_EQ(settings().getNumber("medals2"), 2);
  EXPECT_EQ(settings().getNumber("medals3"), 1);
  EXPECT_EQ(board->unlocked, (Strings{"bronze", "silver", "gold", "bronze", "silver"}));
  ASSERT_FALSE(board->submitted.empty());
  EXPECT_EQ(board->submitted.front(), (std::pair<std::string, long>{"megaScore", 35}));
  // No milestone without a medal in every row: Play, not the face.
  EXPECT_FALSE(panel()->milestone());
  EXPECT_TRUE(panel()->playButton()->isVisible());
  EXPECT_FALSE(panel()->faceButton()->isVisible());
  EXPECT_TRUE(panel()->shareButton()->isVisible());
  EXPECT_TRUE(panel()->leaderboardButton()->isVisible());

  // The store was saved: a relaunch would find the run.
  tapObject(panel()->playButton());
  h().advance(200);
  EXPECT_EQ(scene(), "gameplay");
  EXPECT_EQ(game().state(), RunState::Starting) << "the quick restart";
  EXPECT_FALSE(has(app().openScreens(), "gameOver"));
}

TEST_F(PanelFixture, BronzeInEveryRowAndGoldInTwoGiveOneCharacterAtTheNextCreation) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  app().gameVars.lasersSurvived = 10;
  // Row 1 reaches platinum, row 2 silver, row 3 gold: bronze everywhere, a platinum in row 1
  // and gold in two rows, three milestones in one panel.
  ASSERT_NO_FATAL_FAILURE(dieWith(350));
  h().advance(40000);
  ASSERT_EQ(panel()->phase(), GameOver::Phase::Buttons);
  EXPECT_EQ(settings().getNumber("wonBronzeMedals"), 1);
  EXPECT_EQ(settings().getNumber("wonGoldMedals"), 1);
  EXPECT_EQ(settings().getNumber("wonPlatinumMedal01"), 1);
  EXPECT_EQ(settings().getNumber("wonPlatinumMedal02"), 0);
  EXPECT_TRUE(panel()->milestone());
  EXPECT_TRUE(app().env.gameSettings.characterUnlocked);
  EXPECT_TRUE(panel()->faceButton()->isVisible());
  EXPECT_FALSE(panel()->playButton()->isVisible());
  EXPECT_TRUE(panel()->unlockText()->isVisible()) << "the blink ends visible";

  tapObject(panel()->faceButton());
  h().advance(300);
  ASSERT_EQ(scene(), "gameplay");
  EXPECT_EQ(app().gameVars.unlockCharacters.size(), 1u) << "one character however many milestones";
  EXPECT_FALSE(app().env.gameSettings.characterUnlocked);
  EXPECT_EQ(game().state(), RunState::Reveal);
}

TEST_F(PanelFixture, TheTipHoldsTheBuildFor1500MsAndNoTipFor10) {
  const struct {
    long score;
    double totalPlays;
    double buildMs;
    bool tip;
  } cases[] = {{0, 1, 1500, true}, {19, 50, 1500, true}, {20, 10, 10, false}};
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(toHover());
    settings().set("totalPlays", c.totalPlays);
    app().gameVars.score = c.score;
    game().layers().gui->insert(panel()->create({}));
    h().step(c.buildMs - 1);
    EXPECT_EQ(panel()->row(0), nullptr) << c.score << ": not built yet";
    h().step(1);
    ASSERT_NE(panel()->row(0), nullptr) << c.score << ": built on its millisecond";
    EXPECT_EQ(panel()->tipShown(), c.tip);
  }
}

// The panel's reveal on its timetable, each pop at its millisecond from the build and not the
// one before: the Today score at 1000, its best line at 1001, the switch at 1002, the heading
// at 1252, the rows at 1802, 1902 and 2002, the medal hint at 2252; a pop (the heading's)
// reaches 1.25 after 30 ms and is back at 1 100 ms later. Once row 3 is done: the leaderboard button at 500, share
// at 550 and Play at 1000; with a character won, share at 100, the leaderboard at 500 and the
// face button at 550, and Play never.
TEST_F(PanelFixture, TheRevealKeepsItsTimetable) {
  for (bool won : {false, true}) {
    SCOPED_TRACE(won ? "a character won" : "nothing won");
    ASSERT_NO_FATAL_FAILURE(toHover());
    settings().set("totalPlays", 50);  // no tip: the build comes 10 ms after the panel
    app().gameVars.score = 25;  // two medals in row 1, none elsewhere: no milestone
    app().env.gameSettings.characterUnlocked = won;
    game().layers().gui->insert(panel()->create({}));
    h().step(10);
    ASSERT_EQ(panel()->phase(), GameOver::Phase::Revealing);
    double start = h().now();
    // Whole frames up to the last one, which lands on the millisecond.
    auto to = [&](double ms) {
      while (start + ms - h().now() > 17) h().frames(1);
      if (start + ms > h().now()) h().step(start + ms - h().now());
    };
    struct Pop {
      std::shared_ptr<qv::DisplayObject> element;
      double ms;
      const char* what;
    };
    std::vector<Pop> pops = {{h().find("todayScore"), 1000, "Today score"}, {panel()->todayBest(), 1001, "best line"},
                             {panel()->scopeSwitch(), 1002, "switch"},      {h().find("dailyMedals"), 1252, "heading"},
                             {h().find("medalRow1"), 1802, "row 1"},        {h().find("medalRow2"), 1902, "row 2"},
                             {h().find("medalRow3"), 2002, "row 3"}};
    if (!won) pops.push_back({panel()->medalHint(), 2252, "medal hint"});
    EXPECT_EQ(panel()->unlockText()->isVisible(), won) << "the message shows from the start";
    for (const Pop& p : pops) {
      SCOPED_TRACE(p.what);
      ASSERT_TRUE(p.element);
      to(p.ms - 1);
      EXPECT_FALSE(p.element->isVisible());
      to(p.ms);
      EXPECT_TRUE(p.element->isVisible());
      if (p.ms == 1252) {  // room before the next pop to watch this one
        to(1282);
        EXPECT_NEAR(p.element->xScale(), 1.25, 0.01);
        to(1382);
        EXPECT_NEAR(p.element->xScale(), 1.0, 0.01);
      }
    }
    if (won) {
      to(2252);
      EXPECT_FALSE(panel()->medalHint()->isVisible()) << "no hint while a character waits";
    }

    for (int f = 0; f < 1200 && panel()->phase() != GameOver::Phase::Buttons; ++f) h().frames(1);
    ASSERT_EQ(panel()->phase(), GameOver::Phase::Buttons);
    start = h().now();  // the frame row 3 finished in
    std::vector<Pop> buttons;
    if (won)
      buttons = {{panel()->shareButton(), 100, "share"}, {panel()->leaderboardButton(), 500, "leaderboard"},
                 {panel()->faceButton(), 550, "face"}};
    else
      buttons = {{panel()->leaderboardButton(), 500, "leaderboard"}, {panel()->shareButton(), 550, "share"},
                 {panel()->playButton(), 1000, "play"}};
    for (const Pop& p : buttons) {
      SCOPED_TRACE(p.what);
      to(p.ms - 1);
      EXPECT_FALSE(p.element->isVisible());
      to(p.ms);
      EXPECT_TRUE(p.element->isVisible());
    }
    if (won) {
      to(1100);
      EXPECT_FALSE(panel()->playButton()->isVisible()) << "the face button stands in for Play";
    }
    app().env.gameSettings.characterUnlocked = false;
  }
}

TEST_F(PanelFixture, OneTickCanCompleteSeveralMedals) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  const struct {
    const char* type;
    double multiplyFrom;
    long last, current;
    int stage;
    std::string valueDuring, goalDuring, goalAfter;
    Strings achievements;
  } cases[] = {
      // A fall from 60 to 40 reaches 10, 20 and 30 in its first tick.
      {"reachScore", 30, 60, 40, 4, "30", "30 = GOLD", "??? = PLATINUM", {"bronze", "silver", "gold"}},
      // Every goal at once: platinum shows no number, then the row is complete.
      {"surviveLasers", 0, 30, 25, 5, "20", "??? = PLATINUM", "COMPLETED!", {"bronze", "silver", "gold", "platinum"}},
  };
  for (const auto& c : cases) {
    board->unlocked.clear();
    const double medals1 = settings().getNumber("medals1");
    MedalRowConfig config;
    config.challengeType = c.type;
    config.multiplyFrom = c.multiplyFrom;
    config.defaultVal = config.last = c.last;
    config.getCurrent = [&c] { return c.current; };
    int doneCalls = 0;
    config.whenDone = [&doneCalls] { ++doneCalls; };
    settings().set(std::string("challenge_") + c.type, 1);
    auto row = MedalRow::create(app(), config);
    game().layers().gui->insert(row);
    row->start();
    h().step(MedalRow::kTickMs);
    EXPECT_EQ(row->stage(), c.stage) << c.type;
    EXPECT_EQ(board->unlocked, c.achievements) << c.type;
    EXPECT_EQ(settings().getNumber("medals1"), medals1 + 1) << c.type;
    EXPECT_EQ(doneCalls, 1) << c.type << ": done at once, while the medal shows";
    EXPECT_EQ(row->valueText(), c.valueDuring) << c.type;
    EXPECT_EQ(row->goalText(), c.goalDuring) << c.type;
    h().step(999);  // the goal just reached stays up 1000 ms
    EXPECT_EQ(row->goalText(), c.goalDuring) << c.type;
    h().step(1);
    EXPECT_EQ(row->goalText(), c.goalAfter) << c.type;
    EXPECT_EQ(row->valueText(), std::to_string(c.current)) << c.type;
    EXPECT_EQ(doneCalls, 1) << c.type;
    row->destroy();
    row->removeSelf();
  }
}

TEST_F(PanelFixture, ARowCountsInStepsOfThreeOrOne) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  const struct {
    long last, current;
    int ticks;
  } cases[] = {{0, 19, 19}, {0, 20, 7}, {5, 5, 1}, {0, 3, 3}};
  for (const auto& c : cases) {
    MedalRowConfig config;
    config.challengeType = "megaScore";
    config.from = 100000;  // goals far away: no medal pauses the count
    config.last = c.last;
    config.getCurrent = [&c] { return c.current; };
    bool done = false;
    config.whenDone = [&done] { done = true; };
    auto row = MedalRow::create(app(), config);
    game().layers().gui->insert(row);
    row->start();
    for (int i = 1; i < c.ticks; ++i) h().step(MedalRow::kTickMs);
    EXPECT_FALSE(done) << c.current << " after " << c.ticks - 1 << " ticks";
    h().step(MedalRow::kTickMs);
    EXPECT_TRUE(done) << c.current << " after " << c.ticks << " ticks";
    EXPECT_EQ(row->valueText(), std::to_string(c.current));
    row->removeSelf();
  }
}

TEST_F(PanelFixture, ANewDayStartsEveryChallengeAtStageOne) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  settings().set("challenge_goldStars", 4);
  MedalRowConfig config;
  config.challengeType = "goldStars";
  app().playerData.sameDay = true;
  EXPECT_EQ(MedalRow::create(app(), config)->stage(), 4);
  app().playerData.sameDay = false;
  EXPECT_EQ(MedalRow::create(app(), config)->stage(), 1);
  EXPECT_EQ(settings().getNumber("challenge_goldStars"), 1);
}

TEST_F(PanelFixture, FriendsScalesOnIosFromTheLeaderboardData) {
  qv::test::HarnessOptions o;
  o.platform = qv::PlatformKind::IOS;
  ASSERT_NO_FATAL_FAILURE(toHover(o));
  board->friends["Today"] = {0, 0, {{"Rosamund Pike", 160}, {"Al", 70}, {"Bea", 120}}};
  settings().set("dailyHighScore", 100);
  ASSERT_NO_FATAL_FAILURE(dieWith(10));
  h().advance(1600);
  auto scale = panel()->todayScale();
  ASSERT_TRUE(scale);
  EXPECT_EQ(panel()->allTimeScale(), nullptr) << "no all-time data, no scale";
  EXPECT_EQ(scale->target().name, "Bea");
  EXPECT_EQ(scale->range().lo, 0);
  EXPECT_EQ(scale->range().hi, 170);
  EXPECT_EQ(scale->meText(), "ME 100");
  EXPECT_EQ(scale->friendText(), "Bea 120");
  EXPECT_DOUBLE_EQ(scale->meMarker()->x(), scale->xOf(100));
}

// A tip's pops on their timetable, each step at its millisecond and not the one before: in,
// the heading at 1 ms and the tip at 500 ms, each at 1.1, 1.2 after 100 ms and 1 after 200;
// out, the heading at 1 ms and the tip at 100 ms, each at 1.1, 1.2 after 100 ms and gone
// after 200; the list moves on at the hide.
TEST_F(PanelFixture, ATipPopsInAndOutOnItsTimetable) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  Rules& rules = app().rules;
  const int first = rules.ruleNumber();
  auto tip = rules.create();
  game().layers().gui->insert(tip);
  const auto heading = tip->heading(), words = tip->tip();
  double start = h().now();
  auto to = [&](double ms) {
    while (start + ms - h().now() > 17) h().frames(1);
    if (start + ms > h().now()) h().step(start + ms - h().now());
  };
  struct Step {
    double ms;
    std::shared_ptr<qv::DisplayObject> text;
    bool shown;
    double scale;  // when shown
  };
  auto follow = [&](const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      SCOPED_TRACE(std::to_string(s.ms) + " ms, " + (s.text == heading ? "heading" : "tip"));
      to(s.ms);
      if (!s.shown) {
        EXPECT_TRUE(!s.text->isVisible() || s.text->isRemoved());
        continue;
      }
      EXPECT_TRUE(s.text->isVisible());
      EXPECT_FALSE(s.text->isRemoved());
      EXPECT_NEAR(s.text->xScale(), s.scale, 0.01);
    }
  };
  EXPECT_FALSE(heading->isVisible());
  follow({{1, heading, true, 1.1}, {101, heading, true, 1.2}, {201, heading, true, 1.0},
          {499, words, false, 0}, {500, words, true, 1.1}, {600, words, true, 1.2}, {700, words, true, 1.0}});
  to(800);
  tip->hide();
  EXPECT_EQ(rules.ruleNumber(), first % Rules::kTipCount + 1);
  start = h().now();
  follow({{0, heading, true, 1.0}, {1, heading, true, 1.1}, {99, words, true, 1.0}, {100, words, true, 1.1},
          {101, heading, true, 1.2}, {200, words, true, 1.2}, {201, heading, false, 0}, {300, words, false, 0}});
  EXPECT_TRUE(heading->isRemoved());
  EXPECT_TRUE(words->isRemoved());
}

TEST_F(PanelFixture, TipsGoRoundTheListAndHideOnlyWhenAsked) {
  ASSERT_NO_FATAL_FAILURE(toHover());
  Rules& rules = app().rules;
  const int first = rules.ruleNumber();
  auto kept = rules.create();  // never hidden: the list stays where it is
  game().layers().gui->insert(kept);
  h().advance(600);
  EXPECT_TRUE(kept->tip()->isVisible());
  EXPECT_EQ(rules.ruleNumber(), first);
  for (int i = 0; i < Rules::kTipCount; ++i) {
    auto tip = rules.create();
    game().layers().gui->insert(tip);
    EXPECT_EQ(tip->tipNumber(), (first - 1 + i) % Rules::kTipCount + 1);
    tip->hide();
  }
  EXPECT_EQ(rules.ruleNumber(), first) << "ten hides come round again";

  // A hide before the pop-ins: the texts never come back, and hiding again still advances.
  auto early = rules.create();
  game().layers().gui->insert(early);
  auto text = std::weak_ptr<qv::DisplayObject>(early->tip());
  early->hide();
  h().advance(1000);
  EXPECT_TRUE(text.expired() || text.lock()->isRemoved());
  EXPECT_EQ(early->numChildren(), 0u);
  early->hide();
  EXPECT_EQ(rules.ruleNumber(), (first - 1 + 2) % Rules::kTipCount + 1);
}

}  // namespace
}  // namespace quorvel::test
