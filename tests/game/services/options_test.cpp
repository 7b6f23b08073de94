// The options screen as a player uses it from the home menu: the check boxes and what each
// switches at once, what persists, the links, the logo's secret, closing, and the layout rule.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/Audio.h"
#include "engine/display/Sprite.h"
#include "game/presentation/Sounds.h"
#include "game/screens/Button.h"
#include "game/services/Options.h"
#include "game/state/GameSettings.h"
#include "game/state/PlayerData.h"
#include "tests/game/services/ServicesFixture.h"

namespace quorvel::test {
namespace {

// Drives the options screen with simulated touches and checks a setting in the places where it
// shows: the frame of its check box, the stored number and the runtime switch. Tests that begin
// with openOptions launch the game and tap through from the home menu. The two tests that use
// layersGuiInsert change the environment first and then build the screen, so that it is created
// under the changed values. Stored settings survive a launch within one test, so a test that calls
// openOptions again sees what it left behind.
class OptionsFlow : public ServicesFixture {
 protected:
  // Two pixels make one unit. The layout test overrides only the height, so its screens stay 320
  // units wide.
  static qv::test::HarnessOptions tall(qv::PlatformKind platform = qv::PlatformKind::Desktop) {
    qv::test::HarnessOptions o;
    o.platform = platform;
    o.pixelWidth = 640;
    o.pixelHeight = 1280;  // 320 x 640: the list fits without shrinking
    return o;
  }
  // Each call launches the game anew, so a second call within a test is a relaunch. A failed
  // ASSERT here leaves only this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void openOptions(qv::test::HarnessOptions o = tall()) {
    ASSERT_NO_FATAL_FAILURE(toGame(o));
    ASSERT_TRUE(screenOpen("homeMenu"));
    ASSERT_TRUE(h().tapFrame("buttonSettingsUp"));
    h().advance(200);
    ASSERT_TRUE(screenOpen("options"));
  }
  Options& options() { return app().options; }
  // The screen straight over the game scene, as the home menu opens it.
  void layersGuiInsert() { game().layers().gui->insert(options().create({})); }
  // Converts the object's own origin to content coordinates, the space in which taps and touches
  // are given.
  qv::Vec2 where(const std::shared_ptr<qv::DisplayObject>& o) { return o->localToContent({0, 0}); }
  // Frame 1 is unticked and 2 is ticked. A box that is not a sprite gives 0, which fails either
  // expectation.
  int boxFrame(const std::string& key) {
    auto* s = dynamic_cast<qv::Sprite*>(options().box(key).get());
    return s ? s->frame() : 0;
  }
  void tapBox(const std::string& key) {
    const qv::Vec2 p = where(options().box(key));
    h().tap(p.x, p.y);
    h().advance(200);
  }
  // The key "music" maps to the field audio. A key not named here falls through to flashes, so a
  // new row needs a line of its own or it is checked against the wrong switch.
  bool switchOf(const std::string& key) {
    const RuntimeSwitches& s = app().env.gameSettings;
    if (key == "sfx") return s.sfx;
    if (key == "music") return s.audio;
    if (key == "vibration") return s.vibration;
    return s.flashes;
  }
  // Asks the audio engine itself, so the tests don't rely on the flags that Sounds keeps.
  bool musicOnChannel() { return h().engine().audio().isChannelPlaying(Sounds::kMusicChannel); }
};

TEST_F(OptionsFlow, AFreshInstallShowsEveryBoxTicked) {
  ASSERT_NO_FATAL_FAILURE(openOptions());
  for (const Options::Row& row : Options::rows()) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(boxFrame(row.key), 2);
    EXPECT_TRUE(switchOf(row.key));
  }
  EXPECT_EQ(options().versionLine(), "v 1.0.35.0." + std::to_string(app().gameSettings.settingsVersion()));
}

TEST_F(OptionsFlow, EachToggleIsStoredAndSurvivesARelaunch) {
  for (const Options::Row& row : Options::rows()) {
    SCOPED_TRACE(row.key);
    // Each row ends ticked again, so the next pass starts from the same state.
    ASSERT_NO_FATAL_FAILURE(openOptions());
    ASSERT_EQ(boxFrame(row.key), 2);
    tapBox(row.key);
    EXPECT_EQ(boxFrame(row.key), 1);
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(app().playerData.settings().getNumber(row.key, -1), 0) << "saved at once";
    EXPECT_FALSE(switchOf(row.key)) << "switched at once";
    // Relaunched: the store still says off, and so does the screen and the switch.
    ASSERT_NO_FATAL_FAILURE(openOptions());
    EXPECT_EQ(boxFrame(row.key), 1);
    EXPECT_FALSE(switchOf(row.key));
    tapBox(row.key);
    EXPECT_EQ(boxFrame(row.key), 2);
    EXPECT_EQ(app().playerData.settings().getNumber(row.key), 1);
    EXPECT_TRUE(switchOf(row.key));
  }
}

TEST_F(OptionsFlow, AHeldBoxSinksAndFlipsOnlyWhenLifted) {
  ASSERT_NO_FATAL_FAILURE(openOptions());
  auto box = options().box("vibration");
  // The resting height is read before the touch, since the sink and the return are both measured
  // from it.
  const double y = box->y();
  const qv::Vec2 p = where(box);
  h().down(1, p.x, p.y);
  h().frames(2);
  EXPECT_EQ(box->y(), y + Options::kPressDepth);
  EXPECT_EQ(boxFrame("vibration"), 2) << "nothing flips at touch down";
  h().up(1, p.x + 80, p.y);  // lifted beside the box: it held the touch
  h().frames(2);
  EXPECT_EQ(box->y(), y);
  EXPECT_EQ(boxFrame("vibration"), 1);
}

TEST_F(OptionsFlow, MusicStopsAndStartsAtOnce) {
  // A track is started by hand first. Without it the channel could be silent already, and the
  // check after the first tap would prove nothing.
  ASSERT_NO_FATAL_FAILURE(openOptions());
  app().sounds.playMusic();
  h().frames(1);
  ASSERT_TRUE(musicOnChannel());
  tapBox("music");
  EXPECT_FALSE(musicOnChannel()) << "the track stops at once";
  EXPECT_FALSE(app().sounds.canPlayMusic);
  tapBox("music");
  EXPECT_TRUE(app().sounds.canPlayMusic);
  EXPECT_TRUE(musicOnChannel()) << "the next track of the sequence";
  EXPECT_FALSE(app().sounds.currentTrack.empty());
}

TEST_F(OptionsFlow, SoundEffectsStopAndStartTheBirds) {
  ASSERT_NO_FATAL_FAILURE(openOptions());
  // The birds must be running before the switch goes off, so that both the stop and the restart
  // can be seen.
  app().sounds.playBirds();
  ASSERT_TRUE(app().sounds.birds);
  tapBox("sfx");
  EXPECT_FALSE(app().sounds.birds);
  EXPECT_EQ(app().sounds.play("ballHit01"), 0) << "no effect plays while off";
  tapBox("sfx");
  EXPECT_TRUE(app().sounds.birds);
}

TEST_F(OptionsFlow, SwitchingVibrationOnBuzzesOnceAndOffDoesNot) {
  ASSERT_NO_FATAL_FAILURE(openOptions());
  // Vibration starts on, so the first tap turns it off and the second turns it on. Counting from
  // here keeps earlier impacts out of the result.
  const int before = fakes.haptics->impacts;
  tapBox("vibration");
  EXPECT_EQ(fakes.haptics->impacts, before) << "off: no buzz";
  tapBox("vibration");
  EXPECT_EQ(fakes.haptics->impacts, before + 1);
}

TEST_F(OptionsFlow, ClosingHonoursTheDevelopmentSwitchesAndGivesTheBackKeyBack) {
  ASSERT_NO_FATAL_FAILURE(openOptions());
  // Set while the screen is open. Two taps bring music back to on, so audio is true until closing
  // applies the override; sfx has no override here and stays on.
  app().env.gameSettings.disableAudio = true;
  tapBox("music");
  tapBox("music");
  EXPECT_TRUE(app().env.gameSettings.audio) << "a toggle ignores the override";
  h().key("back");
  h().advance(100);
  EXPECT_FALSE(screenOpen("options"));
  EXPECT_FALSE(app().env.gameSettings.audio) << "closing honours it";
  EXPECT_TRUE(app().env.gameSettings.sfx);
  EXPECT_TRUE(screenOpen("homeMenu"));
  ASSERT_TRUE(app().env.backButtonFunction) << "the home menu's own back key is in force again";
  // The close button closes it too.
  ASSERT_TRUE(h().tapFrame("buttonSettingsUp"));
  h().advance(200);
  ASSERT_TRUE(screenOpen("options"));
  const qv::Vec2 c = where(options().closeButton());
  h().tap(c.x, c.y);
  h().advance(200);
  EXPECT_FALSE(screenOpen("options"));
}

TEST_F(OptionsFlow, TouchesNeverReachTheMenuBelow) {
  ASSERT_NO_FATAL_FAILURE(openOptions());
  // The Play button is found while the options screen covers it, so the tap lands exactly where
  // the menu would react.
  auto play = h().findFrame("buttonPlayUp");
  ASSERT_TRUE(play);
  const qv::Vec2 p = where(play);
  h().tap(p.x, p.y);
  h().advance(300);
  EXPECT_TRUE(screenOpen("options"));
  EXPECT_EQ(game().state(), RunState::Menu) << "Play under the screen did not start a run";
}

TEST_F(OptionsFlow, TheLinksOpenThisPlatformsAddressesAndRefuseOthers) {
  // One flag covers both links: a case expects either both addresses to open, in order, or
  // neither.
  struct Case { qv::PlatformKind platform; std::string moreGames; std::string about; bool opened; };
  const Case cases[] = {
      {qv::PlatformKind::IOS, "https://store.example/ios/maker", "https://maker.example/quorvel", true},
      {qv::PlatformKind::Android, "https://store.example/android/maker", "https://maker.example/quorvel", true},
      // The phone stores' own schemes: a phone's opener takes them.
      {qv::PlatformKind::IOS, "itms-apps://apps.apple.com/developer/id1", "https://maker.example/quorvel", true},
      {qv::PlatformKind::Android, "market://search?q=pub:Maker", "https://maker.example/quorvel", true},
      {qv::PlatformKind::IOS, "not an address", "-h", false},
      {qv::PlatformKind::IOS, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moreGames);
    // The addresses are reset and filled in before the launch, so nothing carries over from the
    // case before.
    endpoints = testEndpoints();
    if (c.platform == qv::PlatformKind::Android)
      endpoints.moreGamesAndroid = c.moreGames;
    else
      endpoints.moreGamesIOS = c.moreGames;
    endpoints.aboutPage = c.about;
    ASSERT_NO_FATAL_FAILURE(openOptions(tall(c.platform)));
    const qv::Vec2 more = where(options().otherGamesButton());
    h().tap(more.x, more.y);
    h().advance(200);
    const qv::Vec2 about = where(options().aboutButton());
    h().tap(about.x, about.y);
    h().advance(200);
    if (c.opened) {
      // The whole list is compared, so an extra or repeated opening fails as well.
      EXPECT_EQ(fakes.urlOpener->opened, (std::vector<std::string>{c.moreGames, c.about}));
    } else {
      EXPECT_TRUE(fakes.urlOpener->opened.empty());
      EXPECT_TRUE(h().engine().log().contains("No address for the other games"));
    }
    EXPECT_TRUE(screenOpen("options")) << "the screen stays open";
  }
}

TEST_F(OptionsFlow, TheLogoOpensTheSiteAtTouchDownAndAMoveTogglesAllBlood) {
  ASSERT_NO_FATAL_FAILURE(openOptions());
  // The position is kept for later touches, because the screen closes and is opened again at the
  // same layout.
  const qv::Vec2 p = where(options().logo());
  h().down(1, p.x, p.y);
  h().frames(1);
  EXPECT_EQ(fakes.urlOpener->opened, (std::vector<std::string>{"https://maker.example/"}));
  EXPECT_FALSE(app().env.gameSettings.allBlood);
  h().move(1, p.x + 30, p.y);
  h().frames(1);
  EXPECT_TRUE(app().env.gameSettings.allBlood);
  EXPECT_FALSE(screenOpen("options")) << "the swipe closes the screen";
  // The finger is lifted after the screen has gone, which ends touch 1 before the menu is tapped.
  h().up(1, p.x + 30, p.y);
  h().frames(2);
  // A plain tap opens the site and toggles nothing; a second swipe switches the mode off.
  ASSERT_TRUE(h().tapFrame("buttonSettingsUp"));
  h().advance(200);
  h().tap(p.x, p.y);
  h().advance(200);
  EXPECT_TRUE(app().env.gameSettings.allBlood);
  EXPECT_TRUE(screenOpen("options"));
  // The second swipe uses another touch id and moves down 20 units instead of 30 sideways, so
  // neither the finger nor the direction matters.
  h().down(2, p.x, p.y);
  h().frames(1);
  h().move(2, p.x, p.y + 20);
  h().frames(1);
  EXPECT_FALSE(app().env.gameSettings.allBlood);
  EXPECT_FALSE(app().playerData.settings().has("allBlood")) << "the mode is never stored";
  h().up(2, p.x, p.y + 20);
  h().frames(2);
}

TEST_F(OptionsFlow, DecorativeLinesShowOnlyInEnglish) {
  for (bool notEnglish : {false, true}) {
    SCOPED_TRACE(notEnglish);
    ASSERT_NO_FATAL_FAILURE(toGame(tall()));
    // Must be set before the screen is created, after the launch has set up the environment.
    app().env.gameSettings.notEnglish = notEnglish;
    layersGuiInsert();
    // One line for each row. Without this check an empty list would pass the loop below.
    ASSERT_EQ(options().lines().size(), Options::rows().size());
    for (const auto& line : options().lines()) EXPECT_EQ(line->isVisible(), !notEnglish);
  }
}

TEST_F(OptionsFlow, TheListShrinksWhenTheLastLinkComesWithinAHundredUnitsOfTheBottom) {
  // The last link sits 400 units below the top: a screen 500 high leaves it exactly 100.
  struct Case { int pixelHeight; qv::PlatformKind platform; bool iPad; bool fitted; };
  // At 499 units the last link has 99 below it, and at 480 it has 80, so both shrink; at 640 it
  // has 240 and keeps its size.
  const Case cases[] = {
      {1000, qv::PlatformKind::IOS, false, false},  // 320 x 500
      {998, qv::PlatformKind::IOS, false, true},    // 320 x 499
      {1280, qv::PlatformKind::IOS, false, false},
      {960, qv::PlatformKind::IOS, false, true},    // 320 x 480
      {1280, qv::PlatformKind::IOS, true, true},    // an iPad shrinks it always
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pixelHeight) + (c.iPad ? " iPad" : ""));
    qv::test::HarnessOptions o = tall(c.platform);
    o.pixelHeight = c.pixelHeight;
    ASSERT_NO_FATAL_FAILURE(toGame(o));
    // Overrides the flag directly after the launch, so a tall screen with ample room still has to
    // shrink.
    app().env.Platform.iPad = c.iPad;
    layersGuiInsert();
    EXPECT_EQ(options().fitted(), c.fitted) << "content height " << app().env.H;
    EXPECT_DOUBLE_EQ(options().list()->xScale(), c.fitted ? Options::kFitScale : 1.0);
    EXPECT_DOUBLE_EQ(options().list()->y(),
                     app().env.T + Options::kListPivotY - (c.fitted ? Options::kFitLift : 0.0));
    const qv::Vec2 about = options().aboutButton()->localToContent({0, 0});
    // Scaling keeps the pivot in place, so only the link's distance from the pivot shrinks, and
    // the lift is then taken off. Unfitted, the pivot cancels out and the link sits at T + 400.
    EXPECT_DOUBLE_EQ(about.y, app().env.T + Options::kListPivotY +
                                  (400 - Options::kListPivotY) * (c.fitted ? Options::kFitScale : 1.0) -
                                  (c.fitted ? Options::kFitLift : 0.0));
  }
}

}  // namespace
}  // namespace quorvel::test
