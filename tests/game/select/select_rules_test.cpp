// The select screen's rules on the virtual clock: the scroll limits of every page, a drag
// against a tap at the 30-unit line (20 units of finger travel), the loader's steps, the
// hidden gestures' thresholds (slow taps, long presses, holds, the pattern, the dials), two
// characters waiting at once, a completed row, the secret splash's hand-over, and fireworks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/RectShape.h"
#include "engine/display/Text.h"
#include "game/characters/CharacterBody.h"
#include "game/screens/Celebrations.h"
#include "game/screens/SecretSplash.h"
#include "game/state/GameVars.h"
#include "tests/game/select/SelectFixture.h"

namespace quorvel::test {
namespace {

class SelectRules : public SelectFixture {};

TEST_F(SelectRules, TheListStaysBetweenItsTopAndEachPagesLimit) {
  launchReturning();
  CharacterSelect& s = openSelect();
  // On 320 x 480: each page stops with its lowest piece 16 units above the bottom edge (page 1
  // the mystery counter's rule at 3226, page 2 the dials' foot at 3184); page 3's last row's
  // rule at 539.75 would stop it at 75.75 with row 2 across the band's edge (211), so it goes
  // on until row 2's rule (354.75) meets the edge.
  struct Case { int page; double limit; };
  for (const Case& c : {Case{1, 2762}, Case{2, 2720}, Case{3, 143.75}}) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    s.showPage(c.page, true);
    EXPECT_DOUBLE_EQ(s.scrollLimit(), c.limit);
    s.setScrollTarget(1e6);
    EXPECT_DOUBLE_EQ(s.scrollTarget(), 269);
    s.setScrollTarget(-1e6);
    EXPECT_DOUBLE_EQ(s.scrollTarget(), -c.limit);
    // A drag far past the end stays at the limit too.
    s.setScrollTarget(0);
    settle();
    h().down(1, 160, 470);
    h().frames(1);
    h().move(1, 160, -4000);
    h().frames(1);
    h().up(1, 160, -4000);
    settle();
    EXPECT_DOUBLE_EQ(s.scrollTarget(), -c.limit);
    EXPECT_NEAR(s.list()->y(), -c.limit, 0.01);
  }
}

// Scrolled to its limit, the end of each page shows below the band (y 211) and above the
// bottom edge, on a small, a common and a tall phone: page 1's RANDOM and the mystery button
// with its counter, page 2's dials with every dot, page 3's last row; and no row stands across
// the band's edge. The limit once let page 1 and 2 run 2868.5 up, which put RANDOM and four of
// each dial's six dots under the band; at 569 units tall a limit of 2673 (page 1) or 2631
// (page 2) left the last row's characters under the band and their names below it, so those
// pages go on to 2733.75, where the last row's rule (2944.75) meets the edge.
TEST_F(SelectRules, ScrolledToTheLimitTheEndOfEveryPageShowsBelowTheBand) {
  struct Size { int w, h; double bottom; double limits[3]; };
  for (const Size& size : {Size{320, 480, 480, {2762, 2720, 143.75}}, Size{640, 960, 480, {2762, 2720, 143.75}},
                           Size{640, 1138, 569, {2733.75, 2733.75, 143.75}}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    qv::test::HarnessOptions o;
    o.pixelWidth = size.w;
    o.pixelHeight = size.h;
    launchReturning(1, 8, {}, o);
    ASSERT_DOUBLE_EQ(app().env.H, size.bottom);
    CharacterSelect& s = openSelect();
    auto shows = [&](const std::shared_ptr<qv::DisplayObject>& obj) {
      const qv::Rect b = obj->contentBounds();
      return b.y >= 211 && b.y + b.h <= size.bottom;
    };
    for (int page = 1; page <= 3; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      const double limit = size.limits[page - 1];
      s.showPage(page, true);
      settle();
      EXPECT_DOUBLE_EQ(s.scrollLimit(), limit);
      // A drag far past the end stops at the limit, and one unit further is refused.
      h().down(1, 160, size.bottom - 10);
      h().frames(1);
      h().move(1, 160, -4000);
      h().frames(1);
      h().up(1, 160, -4000);
      settle();
      ASSERT_NEAR(s.list()->y(), -limit, 0.01);
      s.setScrollTarget(-limit - 1);
      EXPECT_DOUBLE_EQ(s.scrollTarget(), -limit);
      std::vector<std::shared_ptr<qv::DisplayObject>> ends;
      if (page == 1) {
        ends = {h().find("randomLabel"), s.randomBox(), s.triggers().mysteryButton(), s.triggers().counter()};
      } else if (page == 2) {
        for (int d = 0; d < HiddenTriggers::kDials; ++d) {
          ends.push_back(s.triggers().dialButton(d));
          for (int v = 1; v <= HiddenTriggers::kDialValues; ++v) ends.push_back(s.triggers().dialDot(d, v));
        }
      } else {
        for (int num = 137; num <= 140; ++num) ends.push_back(s.icon(num)->icon);
      }
      for (std::size_t i = 0; i < ends.size(); ++i) {
        ASSERT_TRUE(ends[i]) << i;
        const qv::Rect b = ends[i]->contentBounds();
        EXPECT_TRUE(shows(ends[i])) << ends[i]->name << " #" << i << " at y " << b.y << ".." << b.y + b.h;
      }
      // Each character of the page, and each row's words, wholly below the band or wholly behind it.
      auto across = [](const qv::Rect& b) { return b.y < 211 - 0.5 && b.y + b.h > 211 + 0.5; };
      for (const SelectIcon& i : s.icons()) {
        if (i.page != page) continue;
        EXPECT_FALSE(across(i.icon->contentBounds())) << "icon " << i.num;
      }
      for (const SelectRow& r : s.rows()) {
        if (r.page != page) continue;
        for (const auto& c : r.group->children()) {
          if (!dynamic_cast<const qv::Text*>(c.get())) continue;
          EXPECT_FALSE(across(c->contentBounds())) << "row " << r.number;
        }
      }
      // One unit short of the limit is still a resting place the list can take.
      s.setScrollTarget(-limit + 1);
      EXPECT_DOUBLE_EQ(s.scrollTarget(), -limit + 1);
    }
    // Where the old limit let page 1 run, RANDOM is under the band.
    s.showPage(1, true);
    s.list()->setY(-2868.5);
    EXPECT_FALSE(shows(h().find("randomLabel")));
    EXPECT_FALSE(shows(s.randomBox()));
  }
}

TEST_F(SelectRules, TwentyUnitsOfFingerTravelStillSelectAndOneMoreScrolls) {
  launchReturning(1, 8);
  CharacterSelect& s = openSelect();
  struct Case { double travel; bool selects; };
  for (const Case& c : {Case{20, true}, Case{21, false}, Case{-20, true}, Case{-21, false}}) {
    SCOPED_TRACE("travel " + std::to_string(c.travel));
    s.setScrollTarget(200);  // the first row below the page bar, room to move both ways
    settle();
    // Another selection first, so that the tested tap never closes the screen.
    tapAt(iconAt(s.selection() == 3 ? 4 : 3));
    s.setScrollTarget(200);
    settle();
    const qv::Vec2 p = iconAt(2);
    h().down(1, p.x, p.y);
    h().frames(1);
    h().move(1, p.x, p.y + c.travel);
    h().frames(1);
    h().up(1, p.x, p.y + c.travel);
    h().frames(2);
    ASSERT_NE(select(), nullptr);
    EXPECT_EQ(s.selection() == 2, c.selects);
    EXPECT_EQ(s.dragged(), !c.selects);
    EXPECT_NEAR(s.scrollTarget(), 200 + 1.5 * c.travel, 1e-6);
  }
}

TEST_F(SelectRules, TheLoaderBuildsOneRowPerStepAndBlocksUntilTheListShows) {
  launchReturning();
  game()->openCharacterSelect();
  CharacterSelect* s = select();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->blocked());
  EXPECT_EQ(s->rowsBuilt(), 0);
  int last = 0;
  for (int f = 0; f < 90 && !s->loaded(); ++f) {
    h().frames(1);
    EXPECT_LE(s->rowsBuilt() - last, 1) << "never two rows in one frame";
    last = s->rowsBuilt();
  }
  EXPECT_TRUE(s->loaded());
  EXPECT_EQ(s->rowsBuilt(), 35);
  EXPECT_FALSE(s->blocked());
  EXPECT_TRUE(s->list()->isVisible());
}

TEST_F(SelectRules, MysteryPressesTimeTheirGapsAndHoldsAtTheirThresholds) {
  launchReturning(1, 8, {{"mystery", "2000"}});  // past every press-count secret
  CharacterSelect& s = openSelect();
  HiddenTriggers& t = s.triggers();
  const double t0 = h().now();
  // Gaps: 1000 ms counts as slow, 999 ms restarts the run.
  t.press(t0);          t.release(t0 + 50);
  t.press(t0 + 1000);   t.release(t0 + 1050);
  EXPECT_EQ(t.slowTapRun(), 1);
  t.press(t0 + 2000);   t.release(t0 + 2050);
  EXPECT_EQ(t.slowTapRun(), 2);
  t.press(t0 + 2999);   t.release(t0 + 3049);
  EXPECT_EQ(t.slowTapRun(), 0);
  // Presses: 100 ms held is short, 101 long.
  t.press(t0 + 4000);   t.release(t0 + 4100);
  t.press(t0 + 5000);   t.release(t0 + 5101);
  const std::string h = t.pressHistory();
  EXPECT_EQ(h.substr(h.size() - 2), ".-");
  EXPECT_EQ(t.pressCount(), 2006);

  const std::string hold8 = secretFor("hold8");
  ASSERT_FALSE(hold8.empty());
  struct Case { double held; bool queues; };
  for (const Case& c : {Case{7999, false}, Case{8000, true}, Case{59999, true}, Case{60000, false}}) {
    SCOPED_TRACE("held " + std::to_string(c.held));
    app().gameVars.unlockCharacters.clear();
    t.press(t0 + 10000);
    t.release(t0 + 10000 + c.held);
    const auto& w = app().gameVars.unlockCharacters;
    EXPECT_EQ(std::find(w.begin(), w.end(), hold8) != w.end(), c.queues)
        << "nothing answers hold60, so a longer hold releases nothing; waiting: "
        << (w.empty() ? std::string("none") : w.front());
  }
}

TEST_F(SelectRules, SixPressesSpellingThePatternQueueTheMorseSecret) {
  const std::string pattern = HiddenTriggers::buildPattern();
  ASSERT_EQ(pattern, "-.-.--");
  launchReturning(1, 8, {{"mystery", "2000"}});
  CharacterSelect& s = openSelect();
  const std::string secret = secretFor("morse");
  ASSERT_FALSE(secret.empty());
  HiddenTriggers& t = s.triggers();
  double now = h().now();
  auto spell = [&](const std::string& symbols) {
    for (char c : symbols) {
      t.press(now);
      t.release(now + (c == '-' ? 300 : 40));
      now += 400;  // quick presses: no slow-tap secret gets in the way
    }
  };
  spell("-.-.-.");
  EXPECT_TRUE(app().gameVars.unlockCharacters.empty());
  spell("-.-.--");
  ASSERT_FALSE(app().gameVars.unlockCharacters.empty());
  EXPECT_EQ(app().gameVars.unlockCharacters.front(), secret);
}

TEST_F(SelectRules, ADialRunsUpToSixAndBackDown) {
  launchReturning();
  CharacterSelect& s = openSelect();
  HiddenTriggers& t = s.triggers();
  const int expected[] = {2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 2};
  for (int i = 0; i < 11; ++i) {
    t.turnDial(3);
    EXPECT_EQ(t.dialValue(3), expected[i]) << "turn " << i + 1;
  }
  EXPECT_EQ(t.dialValue(0), 1);
  EXPECT_DOUBLE_EQ(t.dialDot(3, 2)->xScale(), 1.0);
  EXPECT_DOUBLE_EQ(t.dialDot(3, 3)->xScale(), 0.5);
}

TEST_F(SelectRules, TwoWaitingCharactersRevealOneAndDropTheOther) {
  launchReturning(1, 8);
  const std::string a = name(21), b = name(22);  // two ordinary characters of one row
  app().gameVars.unlockCharacters = {a, b};
  game()->openCharacterSelect();
  ASSERT_TRUE(until([&] { return select() && select()->reveal().revealing().has_value(); }, 3000));
  const std::string shown = *select()->reveal().revealing();
  EXPECT_TRUE(shown == a || shown == b);
  ASSERT_TRUE(until([&] { return select()->reveal().phase() == UnlockReveal::Phase::Done; }, 9000));
  EXPECT_TRUE(app().gameVars.unlockCharacters.empty());
  EXPECT_TRUE(unlocked(shown));
  EXPECT_FALSE(unlocked(shown == a ? b : a));
}

TEST_F(SelectRules, TheFourthOfARowStartsItsCelebrationAndTheJingleRunsToItsEnd) {
  launchReturning(1, 3);  // row 1 at three of four
  app().gameVars.unlockCharacters = {name(4)};
  game()->openCharacterSelect();
  ASSERT_TRUE(until([&] { return select() && select()->reveal().celebrating(); }, 10000));
  CharacterSelect& s = *select();
  EXPECT_EQ(s.rows()[0].count->text(), "4 of 4");
  EXPECT_TRUE(h().find("fireworks") != nullptr);
  const int jingle = s.reveal().jingleChannel();
  EXPECT_NE(jingle, 0);
  h().advance(1900);
  EXPECT_EQ(s.reveal().jingleChannel(), jingle) << "the jingle plays on through the celebration";
  h().advance(200);
  EXPECT_FALSE(s.reveal().celebrating());
  EXPECT_EQ(s.reveal().jingleChannel(), 0);
}

// The icon's unlock animation on its timetable, each step at its millisecond and not the one
// before: the wobbles at 0 and 1000, the creak's grow and lean at 1500, the long wobble at
// 2000, the face and discs A and B at 2500, disc C's pulse at 2625, the large name at 3250
// and the finishing step at 5000.
TEST_F(SelectRules, TheUnlockAnimationKeepsItsTimetable) {
  launchReturning(1, 4);
  CharacterSelect& s = openSelect();
  settle();
  const int num = 6;  // locked, row 2, column 2: the list does not move aside for it
  SelectIcon* icon = s.icon(num);
  ASSERT_TRUE(icon && !icon->unlocked);
  auto body = icon->icon->character();
  ASSERT_TRUE(body);
  // Discs A, B and C (0, 1, 2): each goes in behind the one before, so C is drawn first.
  auto disc = [&](std::size_t k) -> std::shared_ptr<qv::DisplayObject> {
    std::size_t seen = 0;
    for (const auto& c : icon->icon->children())
      if (c->name == "revealDisc" && seen++ == 2 - k) return c;
    return nullptr;
  };
  auto bigName = [&] {
    for (const auto& c : icon->icon->children())
      if (c->name == "revealName") return true;
    return false;
  };
  const double start = h().now();
  // Whole frames up to the last one, which lands on the millisecond.
  auto to = [&](double ms) {
    while (start + ms - h().now() > 17) h().frames(1);
    if (start + ms > h().now()) h().step(start + ms - h().now());
  };
  s.reveal().unlock(num);
  // 0 ms: three hidden discs behind the character, the first wobble leg under way.
  ASSERT_TRUE(disc(0) && disc(1) && disc(2));
  for (std::size_t k = 0; k < 3; ++k) EXPECT_FALSE(disc(k)->isVisible()) << k;
  EXPECT_DOUBLE_EQ(disc(0)->xScale(), 0.75);
  EXPECT_DOUBLE_EQ(disc(1)->xScale(), 1);
  EXPECT_DOUBLE_EQ(disc(2)->xScale(), 3.15);
  EXPECT_DOUBLE_EQ(disc(2)->alpha(), 0.5);
  to(125);
  EXPECT_NEAR(body->rotation(), 15, 1e-6) << "the first leg ends at 15 degrees after 125 ms";
  // 1000: the second wobble. The first ended at 0 after five legs (625 ms).
  to(999);
  EXPECT_NEAR(body->rotation(), 0, 1e-6);
  to(1001);
  EXPECT_GT(body->rotation(), 0) << "the second wobble starts at 1000 ms";
  // 1500: the character grows to scale 1 and leans to 20 degrees over 1000 ms.
  to(1499);
  EXPECT_NEAR(body->xScale(), 0.85, 1e-6);
  to(1501);
  EXPECT_GT(body->xScale(), 0.85);
  // 2000: the long wobble takes over from the lean, its first leg of 375 ms to 15 degrees.
  // (Had the lean gone on, it would stand near 19 degrees at 2375.)
  to(2000);
  to(2375);
  EXPECT_NEAR(body->rotation(), 15, 0.05) << "the long wobble's first leg started at 2000 ms";
  // 2500: the face shows and discs A and B come.
  to(2499);
  EXPECT_FALSE(icon->unlocked);
  EXPECT_FALSE(disc(0)->isVisible());
  EXPECT_FALSE(disc(1)->isVisible());
  to(2500);
  EXPECT_TRUE(icon->unlocked);
  EXPECT_TRUE(disc(0)->isVisible());
  EXPECT_TRUE(disc(1)->isVisible());
  EXPECT_TRUE(unlocked(name(num))) << "stored at once";
  // 2625: disc C pulses from scale 3.
  to(2624);
  EXPECT_FALSE(disc(2)->isVisible());
  to(2625);
  EXPECT_TRUE(disc(2)->isVisible());
  EXPECT_NEAR(disc(2)->xScale(), 3, 0.01);
  // 3250: the large name fades in.
  to(3249);
  EXPECT_FALSE(bigName());
  to(3250);
  EXPECT_TRUE(bigName());
  // 5000: the finishing step.
  to(4999);
  EXPECT_EQ(s.reveal().phase(), UnlockReveal::Phase::Unlocking);
  to(5000);
  EXPECT_EQ(s.reveal().phase(), UnlockReveal::Phase::Finishing);
}

TEST_F(SelectRules, TheSecretSplashHandsOverAtThreeSecondsAndFadesAfter) {
  launchReturning();
  int done = 0;
  auto splash = SecretSplash::create(app(), h().engine().stage(), [&] { ++done; });
  h().step(999);
  EXPECT_FALSE(splash->message()->isVisible());
  h().step(1);
  EXPECT_TRUE(splash->message()->isVisible());
  h().step(1999);
  EXPECT_EQ(done, 0);
  h().step(1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(splash->group()->isRemoved()) << "the backdrop still fades";
  h().advance(1200);
  EXPECT_TRUE(splash->group()->isRemoved());
  EXPECT_EQ(done, 1);
}

TEST_F(SelectRules, ACentredFireworkRisesFromBelowAndBurstsWithOrWithoutTheFlash) {
  launchReturning();
  const Env& env = app().env;
  for (bool flashes : {true, false}) {
    SCOPED_TRACE(flashes ? "flashes on" : "flashes off");
    app().env.gameSettings.flashes = flashes;
    auto group = Fireworks::create(app(), &game()->layers().effects(), true);
    ASSERT_EQ(group->numChildren(), 1u);
    auto rocket = group->child(0);
    EXPECT_DOUBLE_EQ(rocket->x(), env.C.x);
    EXPECT_DOUBLE_EQ(rocket->rotation(), 0);
    const double startY = rocket->y();
    h().advance(520);
    EXPECT_NEAR(rocket->y(), startY - env.H, 1e-6) << "straight up from H below its burst";
    h().advance(60);
    int stars = 0, flash = 0;
    for (const auto& c : group->children()) {
      stars += c->name == "fireworkStar";
      flash += c->name == "celebrationFlash";
    }
    EXPECT_EQ(stars, 20);
    EXPECT_EQ(flash, flashes ? 1 : 0);
    EXPECT_TRUE(rocket->isRemoved());
    h().advance(4000);
    EXPECT_TRUE(group->isRemoved()) << "the group goes with its last star";
  }
}

}  // namespace
}  // namespace quorvel::test
