// The home menu on a bare stage: where each button leads, the platform's buttons, the logo in
// other languages, the pick decision and what destroy leaves behind.
#include <gtest/gtest.h>

#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/characters/Face.h"
#include "game/presentation/Languages.h"
#include "game/screens/Button.h"
#include "game/screens/CharacterIcon.h"
#include "game/screens/HomeMenu.h"
#include "game/screens/Starters.h"
#include "game/services/Options.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/screens/ScreensFixture.h"

namespace quorvel::test {
namespace {

// Builds a real menu on the fixture's stage, presses its buttons at the positions where they are
// drawn, and reads the outcome from counters, the log or the engine. Most tests call picked()
// before open(), because with neither setting stored the menu comes up with the starter pick and
// hides its play and character buttons. The menu belongs to the fixture, so a reference from
// open() holds only until the next open() or reset.
class HomeMenuTest : public ScreensFixture {
 protected:
  // Both keys are needed: with no character waiting, either one alone still brings up the starter
  // pick, as the second and third cases of StarterPickDecision show.
  void picked() {
    app().playerData.settings().set("hasPickedStarter", 1);
    app().playerData.settings().set("hadXmasSpecial", 1);
  }
  // The new menu is constructed before the assignment frees the old one, so for a moment both
  // exist. Tests that open twice therefore call destroy() or reset menu_ first.
  HomeMenu& open(HomeMenuLinks links = {}) {
    menu_ = std::make_unique<HomeMenu>(app(), std::move(links));
    stage().insert(menu_->create([this] { ++plays; }));
    return *menu_;
  }
  // The sprite's own origin is converted to content coordinates, so the tap lands wherever the
  // button's parents have placed it. A null button fails the test, but the ASSERT returns only
  // from this helper and the caller runs on.
  void tap(const std::shared_ptr<Button>& b) {
    ASSERT_NE(b, nullptr);
    auto at = b->sprite()->localToContent({0, 0});
    h().tap(at.x, at.y);
    h().advance(100);
  }
  // The menu was built on app(), so it goes before the base takes its things down; as a plain
  // member it would otherwise live until after TearDown.
  void TearDown() override {
    menu_.reset();
    ScreensFixture::TearDown();
  }

  std::unique_ptr<HomeMenu> menu_;
  // Counts calls of the callback given to create(); each test gets a new fixture and so starts at
  // 0.
  int plays = 0;
};

TEST_F(HomeMenuTest, EachButtonLeadsWhereItsLinkSays) {
  picked();
  int selects = 0;
  std::function<void()> optionsClosed;
  HomeMenuLinks links;
  links.openCharacterSelect = [&] { ++selects; };
  // The link only keeps the close callback, which lets the test decide when the options screen
  // "closes".
  links.openOptions = [&](std::function<void()> onClose) { optionsClosed = std::move(onClose); };
  HomeMenu& menu = open(std::move(links));

  tap(menu.playButton());
  EXPECT_EQ(plays, 1);

  tap(menu.characterButton());
  EXPECT_EQ(selects, 1);

  tap(menu.optionsButton());
  ASSERT_TRUE(optionsClosed);
  app().env.backButtonFunction = [] {};  // the options screen's own back action
  // The back action is an empty one at this point, so the quit below shows that this call put the
  // exiting action back in its place.
  optionsClosed();
  app().env.backButtonFunction();
  EXPECT_TRUE(h().engine().quitRequested()) << "back exits the app again once options close";
}

TEST_F(HomeMenuTest, ScreensNotBuiltYetAreLoggedAndTheMenuStays) {
  picked();
  // No links are given, so both taps meet empty callbacks and have to end in a log entry instead
  // of a call.
  HomeMenu& menu = open();
  tap(menu.characterButton());
  tap(menu.optionsButton());
  EXPECT_TRUE(logged("Character select not available"));
  EXPECT_TRUE(logged("Options not available"));
  EXPECT_FALSE(menu.destroyed());
  EXPECT_EQ(app().openScreens(), std::vector<std::string>{"homeMenu"});
}

TEST_F(HomeMenuTest, TheCharacterButtonsFaceReactsToThePress) {
  picked();
  HomeMenu& menu = open();
  ASSERT_NE(menu.face(), nullptr);
  EXPECT_EQ(menu.face()->parent(), menu.characterButton()->insideGroup().get());
  auto at = menu.characterButton()->sprite()->localToContent({0, 0});
  // Press and release are sent separately with a frame after each, because tap() would be past the
  // pressed state before the face could be read.
  h().down(0, at.x, at.y);
  h().frames(1);
  EXPECT_EQ(menu.face()->mouthFrame(), Face::kShocked);
  EXPECT_FALSE(menu.face()->idle());
  h().up(0, at.x, at.y);
  h().frames(1);
  EXPECT_EQ(menu.face()->mouthFrame(), Face::kHappy);
}

TEST_F(HomeMenuTest, LeaderboardAndAchievementButtonsOnAndroidOnly) {
  struct Case { qv::PlatformKind platform; bool buttons; const char* name; };
  for (auto c : {Case{qv::PlatformKind::Desktop, false, "desktop"},
                 Case{qv::PlatformKind::IOS, false, "iOS"},
                 Case{qv::PlatformKind::Android, true, "Android"}}) {
    SCOPED_TRACE(c.name);
    // The old menu is dropped before start() begins the next platform, and picked() follows
    // start() so that its settings are in the app the new menu reads.
    menu_.reset();
    start(c.platform);
    picked();
    HomeMenu& menu = open();
    EXPECT_EQ(menu.leaderboardButton() != nullptr, c.buttons);
    EXPECT_EQ(menu.achievementsButton() != nullptr, c.buttons);
    EXPECT_EQ(h().findFrame("buttonGamecenterUp") != nullptr, c.buttons);
    // Both button pointers are null here, and everything below dereferences them.
    if (!c.buttons) continue;
    EXPECT_LT(menu.achievementsButton()->x(), menu.leaderboardButton()->x());
    EXPECT_GT(menu.leaderboardButton()->x(), app().env.C.x) << "top right";
    tap(menu.leaderboardButton());
    ASSERT_EQ(leaderboards_->leaderboardScreens.size(), 1u);
    EXPECT_EQ(leaderboards_->leaderboardScreens[0].first, "topScore");
    EXPECT_EQ(leaderboards_->leaderboardScreens[0].second, qv::TimeScope::Today);
    tap(menu.achievementsButton());
    EXPECT_EQ(leaderboards_->achievementScreens, 1);
  }
}

TEST_F(HomeMenuTest, LogoIsTheAnimationInEnglishAndTheTitleTextOtherwise) {
  picked();
  {
    HomeMenu& menu = open();
    auto* logo = dynamic_cast<qv::Sprite*>(menu.logo().get());
    ASSERT_NE(logo, nullptr);
    // A search from position 0 backwards can match only at the front, so this is a prefix test
    // that holds whichever logo frame is showing.
    EXPECT_EQ(logo->frameName().rfind("logoFrame0", 0), 0u);
    EXPECT_TRUE(logo->isPlaying());
    menu.destroy();
  }
  // Set between the two menus, so that the second is built with it. The inner block ends the first
  // reference's scope, since the next open() frees that menu.
  app().env.gameSettings.notEnglish = true;
  HomeMenu& menu = open();
  auto* title = dynamic_cast<qv::Text*>(menu.logo().get());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), app().languages.get("QUORVEL"));
  EXPECT_DOUBLE_EQ(title->fontSize(), 40);
}

TEST_F(HomeMenuTest, StarterPickDecision) {
  struct Case {
    bool pickedStored, hadXmas, waiting;
    bool pick;
  };
  // The cases fit one rule: the pick shows if hadXmasSpecial is missing, or if hasPickedStarter is
  // missing and nobody waits. A waiting character thus holds it off in (false, true, true) but not
  // in (false, false, true).
  for (auto c : {Case{false, false, false, true}, Case{false, true, false, true},
                 Case{true, false, false, true}, Case{true, true, false, false},
                 Case{false, true, true, false}, Case{false, false, true, true}}) {
    SCOPED_TRACE(::testing::Message() << "picked " << c.pickedStored << " hadXmas " << c.hadXmas
                                      << " waiting " << c.waiting);
    auto& s = app().playerData.settings();
    // All passes share one app, so each writes all three inputs, the absent ones as nullopt, or a
    // value from the pass before would decide this one.
    s.set("hasPickedStarter", c.pickedStored ? qv::MaybeStoreValue(1) : std::nullopt);
    s.set("hadXmasSpecial", c.hadXmas ? qv::MaybeStoreValue(1) : std::nullopt);
    app().gameVars.selectingFirstCharacter =
        c.waiting ? std::optional<std::string>("Banana") : std::nullopt;
    EXPECT_EQ(HomeMenu::showsStarterPick(app()), c.pick);
    HomeMenu& menu = open();
    EXPECT_EQ(menu.starters() != nullptr, c.pick);
    EXPECT_EQ(menu.playButton()->isVisible(), !c.pick);
    EXPECT_EQ(menu.characterButton()->isVisible(), !c.pick);
    menu.destroy();
  }
}

TEST_F(HomeMenuTest, DestroyTakesThePickAndTheFaceAlong) {
  HomeMenu& menu = open();
  ASSERT_NE(menu.starters(), nullptr);
  h().advance(2500);
  // A copy of the list, so that the icons can still be asked about after destroy().
  auto icons = menu.starters()->icons();
  ASSERT_EQ(icons.size(), 3u);
  menu.destroy();
  // The second call checks that destroying twice does no harm.
  menu.destroy();
  EXPECT_TRUE(menu.group()->isRemoved());
  for (const auto& icon : icons) EXPECT_TRUE(icon->destroyed());
  EXPECT_TRUE(app().openScreens().empty());
  h().advance(3000);  // nothing of the menu runs on
}

TEST_F(HomeMenuTest, BackOnTheMenuExitsTheApp) {
  picked();
  open();
  ASSERT_TRUE(app().env.backButtonFunction);
  // Goes through the key input, unlike the options test above, which calls the back function
  // directly.
  h().key("back");
  h().frames(2);
  EXPECT_TRUE(h().engine().quitRequested());
}

}  // namespace
}  // namespace quorvel::test
