// The home menu and the starter pick as a player meets them: the first launch, the pick's
// timetable, choosing, Play and the reload that hands the choice over, the returning player's
// Play, the back key, and the close button of a quick restart.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/characters/Objects.h"
#include "game/gameplay/Gameplay.h"
#include "game/screens/Button.h"
#include "game/screens/CharacterIcon.h"
#include "game/screens/Starters.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

// Plays the menus in the whole game, with stored settings, taps and keys going in and open
// screens, run state and game variables read back. A test launches, stores any settings before the
// scene reads them, then waits in untilScreen(), whose returned time is the zero point of the
// pick's timetable. A starter choice crosses the scene reload in app().gameVars, while the
// settings record that the pick has been seen. The helpers look up the pick's objects afresh on
// each call, because a reload replaces the scene they belong to.
constexpr double kMenuFrameMs = 1000.0 / 60.0;

class HomeMenuFlow : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Skipping in SetUp keeps the test body from running.
    if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  }

  bool screenOpen(const std::string& name) {
    auto s = app().openScreens();
    return std::find(s.begin(), s.end(), name) != s.end();
  }
  // Frames until the screen opens; the time it opened (the game scene's creation).
  double untilScreen(const std::string& name) {
    // Gives up after 480 frames, eight seconds, and reports the failure without stopping the test.
    // If the screen is already open, no frame runs and the current time comes back.
    for (int f = 0; f < 60 * 8 && !screenOpen(name); ++f) h().frames(1);
    EXPECT_TRUE(screenOpen(name)) << name;
    return h().now();
  }
  // Launches with the given settings stored before the game scene reads them.
  void launchWith(const std::vector<std::pair<std::string, std::string>>& settings) {
    launch();
    for (const auto& [k, v] : settings) h().setting(k, v);
    // The frame comes after the settings are stored; run earlier, it could let the game scene read
    // them too soon.
    h().frames(1);
    // A failed ASSERT in a helper leaves only the helper, so the calling test goes on.
    ASSERT_EQ(h().error(), "");
  }
  // Valid only while the gameplay scene is current, as the cast is unchecked. Fetch it again after
  // a reload instead of keeping the reference.
  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
  // Visible and drawn through every ancestor.
  bool shown(const std::shared_ptr<qv::DisplayObject>& o) {
    if (!o || o->isRemoved()) return false;
    // An object's own flag is not enough: a hidden group hides everything inside it.
    for (const qv::DisplayObject* p = o.get(); p; p = p->parent())
      if (!p->isVisible()) return false;
    return true;
  }
  // Null while the pick is closed; the two helpers below then return an empty list and null.
  std::shared_ptr<qv::Group> pick() {
    return std::dynamic_pointer_cast<qv::Group>(h().find("starters"));
  }
  // The icons come in child order, which the timetable test relies on: entry 0 is the first due.
  std::vector<std::shared_ptr<CharacterIcon>> pickIcons() {
    std::vector<std::shared_ptr<CharacterIcon>> icons;
    if (auto g = pick())
      for (const auto& c : g->children())
        if (auto i = std::dynamic_pointer_cast<CharacterIcon>(c)) icons.push_back(i);
    return icons;
  }
  std::shared_ptr<Button> pickPlay() {
    if (auto g = pick())
      for (const auto& c : g->children())
        if (auto b = std::dynamic_pointer_cast<Button>(c)) return b;
    return nullptr;
  }
};

TEST_F(HomeMenuFlow, FirstLaunchShowsTheStarterPickOnItsTimetable) {
  launch();
  const double created = untilScreen("starters");
  EXPECT_TRUE(screenOpen("homeMenu"));
  auto heading = h().find("startersHeading");
  auto icons = pickIcons();
  ASSERT_NE(heading, nullptr);
  ASSERT_EQ(icons.size(), 3u);

  // The drawn trio is one of the six, in display order.
  std::array<int, 3> numbers{};
  // The arrays compare position by position, so the right three characters in another order would
  // not match.
  for (std::size_t i = 0; i < 3; ++i) numbers[i] = app().objects.getObjectNum(icons[i]->characterName());
  const auto& trios = Starters::trios();
  EXPECT_NE(std::find(trios.begin(), trios.end(), numbers), trios.end());

  // Play and the character button give way to the pick; its own Play waits for a choice.
  for (const char* frame : {"buttonBlankUp"}) EXPECT_EQ(h().findFrame(frame), nullptr) << frame;
  EXPECT_FALSE(shown(pickPlay()));

  struct Due { std::shared_ptr<qv::DisplayObject> what; double atMs; const char* name; };
  // The icons follow one another 300 ms apart, and the last is due at 2400, so watching for 2600
  // ms covers them all.
  std::vector<Due> dues = {{heading, 1000, "heading"}, {icons[0], 1800, "icon 1"},
                           {icons[1], 2100, "icon 2"}, {icons[2], 2400, "icon 3"}};
  // -1 stands for not seen yet. If something never appears it keeps the -1 and fails the lower
  // bound below.
  std::vector<double> shownAt(dues.size(), -1);
  while (h().now() - created < 2600) {
    // Looks before running the next frame, so the recorded time is that of the frame on which the
    // object was first visible.
    for (std::size_t i = 0; i < dues.size(); ++i)
      if (shownAt[i] < 0 && shown(dues[i].what)) shownAt[i] = h().now() - created;
    h().frames(1);
  }
  for (std::size_t i = 0; i < dues.size(); ++i) {
    SCOPED_TRACE(dues[i].name);
    // Hidden on the last frame before it is due, shown on the first frame at or after it.
    EXPECT_GE(shownAt[i], dues[i].atMs - 1e-6);
    // Icon 1, due at 1800 ms, may appear from 1800 up to just under 1816.7. The due times fall on
    // whole frames (1800 ms is frame 108), so the 1e-6 absorbs rounding in the clock.
    EXPECT_LT(shownAt[i], dues[i].atMs + kMenuFrameMs - 1e-6);
  }
  for (const auto& icon : icons) EXPECT_TRUE(icon->nameText()->isVisible());
  EXPECT_FALSE(shown(pickPlay())) << "still no choice";
}

TEST_F(HomeMenuFlow, TouchingAnIconChoosesItAndALaterTouchReplacesTheChoice) {
  launch();
  untilScreen("starters");
  // Past 2400 ms, when the last icon appears, so all three can be tapped.
  h().advance(2600);
  auto icons = pickIcons();
  ASSERT_EQ(icons.size(), 3u);
  auto marker = h().find("startersMarker");
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(shown(marker));

  for (std::size_t i : {0u, 2u}) {
    h().tap(icons[i]->x(), icons[i]->y());
    h().advance(100);
    // Comparing the whole list shows that the second choice replaces the first and is not added to
    // it.
    EXPECT_EQ(app().gameVars.unlockCharacters, std::vector<std::string>{icons[i]->characterName()});
    EXPECT_TRUE(shown(marker));
    EXPECT_DOUBLE_EQ(marker->x(), icons[i]->x());
    EXPECT_TRUE(shown(pickPlay()));
  }
  EXPECT_FALSE(app().gameVars.selectingFirstCharacter) << "set only by Play";
  // Choosing alone stores nothing; the setting appears only after Play, as the next test checks.
  EXPECT_FALSE(app().playerData.settings().has("hadXmasSpecial"));
}

TEST_F(HomeMenuFlow, PickPlayStoresTheChoiceAndTheReloadHandsItOver) {
  launch();
  untilScreen("starters");
  h().advance(2600);
  auto icons = pickIcons();
  ASSERT_EQ(icons.size(), 3u);
  // Copied now because the name is needed after the reload, when the icon's scene is gone.
  const std::string name = icons[1]->characterName();
  h().tap(icons[1]->x(), icons[1]->y());
  h().advance(100);
  ASSERT_TRUE(h().tapFrame("buttonPlayUp"));
  h().advance(300);

  EXPECT_EQ(scene(), "gameplay") << "reloaded";
  EXPECT_EQ(app().playerData.settings().getNumber("hadXmasSpecial"), 1);
  EXPECT_FALSE(app().playerData.settings().has("hasPickedStarter")) << "the reveal stores it";
  EXPECT_EQ(app().gameVars.selectingFirstCharacter, name);
  EXPECT_EQ(app().gameVars.unlockCharacters, std::vector<std::string>{name});
  EXPECT_EQ(Starters::waitingStarter(app()), name);
  EXPECT_TRUE(screenOpen("homeMenu"));
  EXPECT_FALSE(screenOpen("starters")) << "the pick is over";
  EXPECT_TRUE(shown(h().findFrame("buttonPlayUp")));
  EXPECT_TRUE(h().engine().log().contains("Starter picked: " + name));
}

TEST_F(HomeMenuFlow, WhoHasPickedSeesPlayAndPlayStartsTheRun) {
  // Both settings are needed to reach the plain menu; with only the first, the pick opens again,
  // as the test below shows.
  launchWith({{"hasPickedStarter", "1"}, {"hadXmasSpecial", "1"}});
  untilScreen("homeMenu");
  EXPECT_FALSE(screenOpen("starters"));
  EXPECT_TRUE(shown(h().findFrame("buttonBlankUp"))) << "the character button";
  EXPECT_TRUE(shown(h().findFrame("buttonSettingsUp")));
  EXPECT_EQ(h().findFrame("buttonGamecenterUp"), nullptr) << "Android only";
  EXPECT_EQ(game().state(), RunState::Menu);

  ASSERT_TRUE(h().tapFrame("buttonPlayUp"));
  h().advance(100);
  EXPECT_EQ(game().state(), RunState::Starting);
  EXPECT_FALSE(screenOpen("homeMenu"));
  // Together with the 100 ms above, the placement is over within 1100 ms. The quick restart test
  // waits 1200 for the same reason.
  h().advance(1000);
  EXPECT_EQ(game().state(), RunState::Hover);
}

TEST_F(HomeMenuFlow, APickedStarterWithoutHadXmasSpecialSeesThePickOnceMore) {
  launchWith({{"hasPickedStarter", "1"}});
  untilScreen("homeMenu");
  EXPECT_TRUE(screenOpen("starters"));
}

TEST_F(HomeMenuFlow, BackOnTheMenuExitsTheApp) {
  launchWith({{"hasPickedStarter", "1"}, {"hadXmasSpecial", "1"}});
  untilScreen("homeMenu");
  // Checked before the key too, so that the request seen afterwards is known to come from it.
  EXPECT_FALSE(h().engine().quitRequested());
  h().key("back");
  h().frames(2);
  EXPECT_TRUE(h().engine().quitRequested());
}

TEST_F(HomeMenuFlow, CloseButtonOfAQuickRestartSitsOnTopAndBringsTheMenuBack) {
  launchWith({{"hasPickedStarter", "1"}, {"hadXmasSpecial", "1"}});
  untilScreen("homeMenu");
  ASSERT_TRUE(h().tapFrame("buttonPlayUp"));
  h().advance(1200);  // past the placement: the next creation is a quick restart
  // During a run, back starts a new creation; on the menu it quits the app instead.
  h().key("back");
  h().advance(300);
  // The new creation goes straight into placement, without the home menu.
  ASSERT_EQ(game().state(), RunState::Starting);
  EXPECT_FALSE(screenOpen("homeMenu"));

  auto close = std::dynamic_pointer_cast<Button>(h().find("closeButton"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->parent(), &h().engine().stage()) << "above the layer tree and the touch layer";
  // The index among the stage's direct children, or -1 if none has that name. Later children lie
  // in front, so a larger index means nearer the player.
  auto at = [&](const std::string& name) {
    const auto& c = h().engine().stage().children();
    for (std::size_t i = 0; i < c.size(); ++i)
      if (c[i]->name == name) return static_cast<int>(i);
    return -1;
  };
  EXPECT_GT(at("closeButton"), at("groups")) << "in front of the layer tree";
  EXPECT_GT(at("closeButton"), at("touchLayer")) << "in front of the touch layer";
  // A tap on it is the button's alone: the run's first tap is still to come.
  EXPECT_EQ(h().engine().input().hitList({34, 36}).front(), close->sprite());
  // The button's centre, and the point used for the hit list and for the press below.
  EXPECT_DOUBLE_EQ(close->x(), 34);
  EXPECT_DOUBLE_EQ(close->y(), 36);

  h().down(0, 34, 36);
  h().frames(1);
  EXPECT_EQ(close->frame(), 2) << "the pressed frame";
  EXPECT_TRUE(shown(h().findFrame("buttonCloseDown")));
  h().up(0, 34, 36);
  h().advance(300);
  // With firstPlay set again, the next creation opens the menu instead of going straight into a
  // run.
  EXPECT_TRUE(app().gameVars.firstPlay);
  EXPECT_EQ(game().state(), RunState::Menu);
  EXPECT_TRUE(screenOpen("homeMenu"));
  EXPECT_EQ(h().find("closeButton"), nullptr) << "gone with its creation";
}

}  // namespace
}  // namespace quorvel::test
