// Every road to a new character, played as a player plays it: the first launch through the
// starter pick and its reveal to a playable run, a medal unlock owed, the free-character offer
// (Yes and No, and its spacing), the mystery button's tenth press and the dial lock; and the
// screen's own rules: closing, the page-2 reload, a second tap on the selection.
#include <gtest/gtest.h>

#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/Objects.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/AdMulpable.h"
#include "game/screens/Button.h"
#include "game/screens/HiddenTriggers.h"
#include "game/screens/Starters.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/select/SelectFixture.h"

namespace quorvel::test {
namespace {

// Plays whole journeys on a launched game, waiting with until() for a screen, a scene or a reveal
// phase and tapping things where they are drawn. Characters owed to the player pass through
// gameVars.unlockCharacters, the reveal takes one from there to its Done phase, and the stored
// settings keep the result. A rise in sessionPlays tells that the game scene was created again.
// After such a reload the tests ask game() and select() afresh, because earlier pointers belong to
// the old scene; select() also gives null once the screen is closed.
class SelectFlow : public SelectFixture {};

TEST_F(SelectFlow, FirstLaunchReachesARunOnlyThroughThePickAndTheReveal) {
  launch();
  ASSERT_TRUE(until([&] { return screenOpen("starters"); }, 8000));
  h().advance(2600);  // the pick's icons have all shown
  std::string chosen;
  // The group holds other children besides icons, so the cast picks the icons out and the first
  // one is taken. Its name is read from the icon because the trio is drawn anew each time.
  for (const auto& c : std::dynamic_pointer_cast<qv::Group>(h().find("starters"))->children())
    if (auto i = std::dynamic_pointer_cast<CharacterIcon>(c)) {
      tapAt(where(i));
      chosen = i->characterName();
      break;
    }
  ASSERT_FALSE(chosen.empty());
  ASSERT_TRUE(h().tapFrame("buttonPlayUp"));

  // The reloaded scene opens the select, which reveals the pick with the player kept out.
  ASSERT_TRUE(until([&] { return select() != nullptr; }, 2000));
  // Not stored yet at this point; it is by the time the reveal reaches its Action phase, checked
  // below.
  EXPECT_FALSE(app().playerData.settings().has("hasPickedStarter"));
  EXPECT_FALSE(unlocked(name(1))) << "character 1 is locked again until the pick decides";
  ASSERT_TRUE(until([&] { return select() && select()->reveal().phase() == UnlockReveal::Phase::Action; }, 3000));
  EXPECT_TRUE(select()->blocked());
  EXPECT_EQ(app().playerData.settings().getNumber("hasPickedStarter"), 1);
  // Just past the 3000 ms at which a player who already has a starter gets the screen back, so the
  // block seen next belongs to the starter's reveal alone.
  h().advance(3100);
  EXPECT_TRUE(select()->blocked()) << "a starter's reveal keeps the player out to its end";
  EXPECT_TRUE(app().gameVars.unlockCharacters.empty());
  ASSERT_TRUE(until([&] { return select() && select()->reveal().phase() == UnlockReveal::Phase::Done; }, 6000));
  EXPECT_TRUE(unlocked(chosen));
  EXPECT_EQ(app().playerData.settings().getNumber("selectedCharacter"), app().objects.getObjectNum(chosen));

  // It closes itself and the game comes back ready to play.
  ASSERT_TRUE(until([&] { return scene() == "reload"; }, 2500));
  ASSERT_TRUE(until([&] { return game() && screenOpen("homeMenu"); }, 2000));
  EXPECT_FALSE(screenOpen("starters"));
  EXPECT_FALSE(screenOpen("characterSelect"));
  ASSERT_TRUE(h().tapFrame("buttonPlayUp"));
  ASSERT_TRUE(until([&] { return game() && game()->character() != nullptr; }, 2000));
  EXPECT_EQ(game()->characterName(), chosen);
}

TEST_F(SelectFlow, AMedalUnlockOwedIsRevealedAndSelectedWithoutClosing) {
  launch();
  // Stored by hand, since launchReturning() waits for the home menu and here the select opens in
  // its place.
  h().setting("hasPickedStarter", "1");
  h().setting("hadXmasSpecial", "1");
  h().setting("c_" + name(1), "1");
  app().env.gameSettings.characterUnlocked = true;  // a medal milestone of the last game over
  ASSERT_TRUE(until([&] { return select() != nullptr; }, 8000));
  EXPECT_EQ(game()->state(), RunState::Reveal);
  ASSERT_EQ(app().gameVars.unlockCharacters.size(), 1u);
  // A copy, because the reveal empties the queue before the name is used again.
  const std::string owed = app().gameVars.unlockCharacters.front();
  // The flag has been turned into one queued character and cleared, so the same milestone is not
  // paid twice.
  EXPECT_FALSE(app().env.gameSettings.characterUnlocked);
  ASSERT_TRUE(until([&] { return select()->reveal().phase() == UnlockReveal::Phase::Action; }, 3000));
  EXPECT_TRUE(select()->blocked());
  h().advance(3050);
  EXPECT_FALSE(select()->blocked()) << "a player with a starter gets the screen back at 3000 ms";
  ASSERT_TRUE(until([&] { return select()->reveal().phase() == UnlockReveal::Phase::Done; }, 6000));
  EXPECT_TRUE(unlocked(owed));
  EXPECT_EQ(select()->selection(), app().objects.getObjectNum(owed));
  // Longer than the 2500 ms in which a starter's reveal has to close itself, so staying open is
  // not just a matter of looking too early.
  h().advance(3000);
  EXPECT_NE(select(), nullptr) << "only a starter's reveal closes the screen by itself";
  EXPECT_EQ(scene(), "gameplay");
}

// Runs since launch before a creation of the game scene, made as a quick restart would.
void recreateAt(SelectFixture& f, App& app, int sessionPlaysBefore) {
  // With this false the new scene goes past the home menu towards a run, which is what the waits
  // after each call rely on.
  app.gameVars.firstPlay = false;
  // The creation itself adds one, so passing 3 makes the fourth run and passing 4 the fifth.
  app.gameVars.sessionPlays = sessionPlaysBefore;
  app.engine.scenes().removeHidden();
  app.engine.scenes().gotoScene("reload");
  (void)f;
}

TEST_F(SelectFlow, TheOfferComesEveryFifthRunYesRevealsAndNoPlays) {
  launchReturning();
  ASSERT_EQ(app().gameVars.nextFreeCharacterPlay, 5);
  // The fourth run: no offer yet.
  recreateAt(*this, app(), 3);
  // game() is null while the reload scene is current, and the run number and state then tell that
  // the new scene has got past its menu.
  ASSERT_TRUE(until([&] { return game() && game()->runNumber() > 0 && game()->state() != RunState::Menu; }, 2000));
  EXPECT_FALSE(screenOpen("adMulpable"));
  // The fifth: the offer, and play waits for it.
  recreateAt(*this, app(), 4);
  ASSERT_TRUE(until([&] { return screenOpen("adMulpable"); }, 2000));
  EXPECT_EQ(game()->state(), RunState::Offer);
  EXPECT_TRUE(game()->runNotStarted());
  // Moved on from 5 to 10 as the offer appears, before any answer, so Yes and No leave the same
  // spacing.
  EXPECT_EQ(app().gameVars.nextFreeCharacterPlay, 10);
  tapButton(game()->adMulpable()->noButton());
  EXPECT_FALSE(screenOpen("adMulpable"));
  EXPECT_FALSE(game()->runNotStarted());

  // The ninth run: none; the tenth: again. Yes grants, reloads and reveals.
  recreateAt(*this, app(), 8);
  // Waits for the run to have started, as an offer would hold it back; only then does the missing
  // offer mean anything.
  ASSERT_TRUE(until([&] { return game() && !game()->runNotStarted(); }, 2000));
  EXPECT_FALSE(screenOpen("adMulpable"));
  recreateAt(*this, app(), 9);
  ASSERT_TRUE(until([&] { return screenOpen("adMulpable"); }, 2000));
  tapButton(game()->adMulpable()->yesButton());
  ASSERT_TRUE(until([&] { return select() != nullptr; }, 2000));
  // recreateAt() set 9 and its creation made 10; a reload counted as a run would have made 11.
  EXPECT_EQ(app().gameVars.sessionPlays, 10) << "the reload after Yes is not a run";
  EXPECT_EQ(app().playerData.settings().getNumber("freeMulpableCount"), 1);
  ASSERT_EQ(app().gameVars.unlockCharacters.size(), 1u);
  const std::string granted = app().gameVars.unlockCharacters.front();
  // Secret characters carry an unlock trigger in their record, and the free offer must not give
  // one of those away.
  EXPECT_FALSE(app().objects.record(granted)->unlock.has_value()) << "an ordinary character";
  EXPECT_FALSE(screenOpen("homeMenu"));
  ASSERT_TRUE(until([&] { return select()->reveal().phase() == UnlockReveal::Phase::Done; }, 9000));
  EXPECT_TRUE(unlocked(granted));
  const int creations = app().gameVars.sessionPlays;  // one more per creation
  tapButton(select()->closeButton());
  EXPECT_GT(app().gameVars.sessionPlays, creations) << "closing after a free character reloads the game";
  EXPECT_FALSE(app().gameVars.freeMulpable);
}

TEST_F(SelectFlow, TheTenthPressEverAnnouncesASecretAndRevealsIt) {
  // The secret's name comes from the roster, which needs a running game, so the game is launched
  // once to look it up and again below with the settings under test.
  const std::string secret = [&] {
    launch();
    return secretFor("mystery10");
  }();
  ASSERT_FALSE(secret.empty());
  // Nine presses are already stored, so a single tap makes the tenth; the count runs on across
  // sessions.
  launchReturning(1, 8, {{"mystery", "9"}});
  CharacterSelect& s = openSelect();
  // Far beyond the end on purpose: the target is held to the page's limit, which brings the
  // mystery button into view. The list must settle before the tap, because the tap position is
  // read from where the button stands.
  s.setScrollTarget(-1e6);
  settle();
  auto button = s.triggers().mysteryButton();
  tapButton(button);
  EXPECT_EQ(app().gameVars.mysteryCount, 10);
  EXPECT_EQ(s.triggers().counter()->text(), "00010");
  EXPECT_TRUE(screenOpen("newMulpable"));
  EXPECT_EQ(s.reveal().phase(), UnlockReveal::Phase::Splash);
  h().advance(3000);
  EXPECT_EQ(s.reveal().phase(), UnlockReveal::Phase::Action);
  ASSERT_TRUE(until([&] { return s.reveal().phase() == UnlockReveal::Phase::Done; }, 9000));
  EXPECT_TRUE(unlocked(secret));
  // A secret earns both achievements, its own and the one for unlocking.
  EXPECT_TRUE(app().playerData.achievements().has("unlockSecret"));
  EXPECT_TRUE(app().playerData.achievements().has("unlock"));
  tapButton(s.closeButton());
  EXPECT_EQ(app().playerData.settings().getNumber("mystery"), 10) << "the count is kept at closing";
}

TEST_F(SelectFlow, TheMysteryCounterCanBeReadBelowItsButton) {
  // launchReturning() has ASSERTs of its own that return only from the helper; this wrapper makes
  // them end the test too.
  ASSERT_NO_FATAL_FAILURE(launchReturning());
  CharacterSelect& s = openSelect();
  h().frames(2);
  auto button = s.triggers().mysteryButton();
  auto counter = s.triggers().counter();
  ASSERT_TRUE(button && counter);
  // Both rectangles are in content coordinates, so they can be compared without scrolling the
  // button into view.
  const qv::Rect b = button->sprite()->contentBounds(), c = counter->contentBounds();
  EXPECT_FALSE(b.intersects(c)) << "the button drawn over the count hid it";
  EXPECT_GT(c.y, b.y + b.h);
  EXPECT_NEAR(c.x + c.w / 2, b.x + b.w / 2, 1.0) << "centred under it";
}

TEST_F(SelectFlow, ADialCodeRevealsItsSecret) {
  std::string trigger;
  // The lookup also fills trigger through the pointer, so it has to run before the code is cut
  // from it.
  const std::string secret = [&] {
    launch();
    return secretWithPrefix("mystery2_", &trigger);
  }();
  ASSERT_FALSE(secret.empty());
  // The dial code is what follows the prefix: a trigger "mystery2_3142" would give "3142". Taking
  // it from the roster keeps the test right if the code changes.
  const std::string code = trigger.substr(std::string("mystery2_").size());
  ASSERT_EQ(code.size(), 4u);
  launchReturning();
  CharacterSelect& s = openSelect();
  tapButton(s.rightArrow());
  ASSERT_EQ(s.page(), 2);
  s.setScrollTarget(-1e6);
  settle();
  // Each dial starts at 1 and a tap adds one, so a digit needs one tap less than its value: 3
  // takes two taps, 1 none. This holds up to 6, where a dial turns back down.
  for (int dial = 0; dial < 4; ++dial)
    for (int turn = 1; turn < code[static_cast<std::size_t>(dial)] - '0'; ++turn)
      tapButton(s.triggers().dialButton(dial));
  EXPECT_EQ(s.triggers().dialCode(), code);
  EXPECT_FALSE(s.triggers().dialButton(0)->enabled()) << "the dials rest after a match";
  // tapButton() has already let 200 ms pass, so the dials must be back within 1200 ms of the
  // matching tap.
  h().advance(1000);
  EXPECT_TRUE(s.triggers().dialButton(0)->enabled());
  EXPECT_TRUE(screenOpen("newMulpable"));
  ASSERT_TRUE(until([&] { return s.reveal().phase() == UnlockReveal::Phase::Done; }, 12000));
  EXPECT_TRUE(unlocked(secret));
}

TEST_F(SelectFlow, TappingTheSelectionAgainClosesAndAnotherOnlyMovesTheMarker) {
  launchReturning(1, 8);
  CharacterSelect& s = openSelect();
  tapAt(iconAt(2));
  EXPECT_EQ(s.selection(), 2);
  tapAt(iconAt(3));
  EXPECT_EQ(s.selection(), 3);
  EXPECT_EQ(app().playerData.settings().getNumber("selectedCharacter"), 3);
  // The marker is placed in the list's coordinates and the icon in its row's, so the row's own
  // offset has to be added. Icon 3 is in the first row.
  EXPECT_NEAR(s.marker()->x(), s.rows()[0].group->x() + s.icon(3)->icon->x(), 1e-9);
  ASSERT_NE(select(), nullptr);
  const int creations = app().gameVars.sessionPlays;  // one more per creation
  tapAt(iconAt(3));
  EXPECT_EQ(select(), nullptr) << "a second tap on the selection closes the screen";
  EXPECT_EQ(app().gameVars.sessionPlays, creations) << "no reload: a starter had been picked and the page stayed";
}

TEST_F(SelectFlow, TickingRandomHidesTheMarkerAndTheNextTapSelectsWithoutClosing) {
  launchReturning(2, 8);
  CharacterSelect& s = openSelect();
  s.setScrollTarget(-2750);  // "RANDOM" below the page bar
  settle();
  tapAt(where(s.randomBox()));
  EXPECT_EQ(app().playerData.settings().getNumber("randomCharacter"), 1);
  EXPECT_FALSE(s.marker()->isVisible());
  s.setScrollTarget(1e6);
  settle();
  // Character 2 is already the stored selection, so without the random box this tap would close
  // the screen. Here it only turns random off and brings the marker back.
  tapAt(iconAt(2));
  EXPECT_NE(select(), nullptr);
  EXPECT_EQ(app().playerData.settings().getNumber("randomCharacter"), 0);
  EXPECT_TRUE(s.marker()->isVisible());
}

TEST_F(SelectFlow, ClosingReloadsOnlyWhenThePageMovedToOrFromPageTwo) {
  // Negative rightPresses stand for taps on the left arrow.
  struct Case { int selected; int rightPresses; bool reload; };
  // A reload is due when just one of the first and last pages is page 2. From page 1, one press
  // ends on 2 and reloads, while two end on 3 and do not; character 65 starts on page 2, so
  // staying there does not reload and going left does. The launch unlocks 70 characters so that 65
  // can be the selection.
  for (const Case& c : {Case{1, 0, false}, Case{1, 1, true}, Case{1, 2, false},
                        Case{65, 0, false}, Case{65, -1, true}}) {
    SCOPED_TRACE("selected " + std::to_string(c.selected) + ", arrows " + std::to_string(c.rightPresses));
    launchReturning(c.selected, 70);
    CharacterSelect& s = openSelect();
    EXPECT_EQ(s.page(), c.selected > 64 ? 2 : 1);
    for (int i = 0; i < std::abs(c.rightPresses); ++i)
      tapButton(c.rightPresses > 0 ? s.rightArrow() : s.leftArrow());
    const int creations = app().gameVars.sessionPlays;  // one more per creation
    tapButton(s.closeButton());
    EXPECT_EQ(app().gameVars.sessionPlays > creations, c.reload) << "a new creation of the game scene";
  }
}

// A locked icon shows a white silhouette once it is on screen or about to be: made for the
// rows near the view, the others wait (their art hidden) until the list pages or scrolls there.
TEST_F(SelectFlow, LockedIconsGetTheirSilhouettesAsTheListComesToThem) {
  launchReturning(1, 8);
  const int roster = static_cast<int>(names().size());
  CharacterSelect& s = openSelect();
  // Looked up anew at each call, because an icon's art changes as its silhouette is made or let
  // go.
  auto art = [&](int num) { return dynamic_cast<qv::Sprite*>(s.icon(num)->character()->body.get()); };
  auto white = [&](int num) {
    qv::Sprite* a = art(num);
    return a && a->isVisible() && a->frameName().find("White") != std::string::npos;
  };
  // Counts the locked icons that have their silhouette, from 9 up since 1 to 8 are unlocked.
  // Matching it against silhouettesAlive() after each move shows that none is kept for an icon
  // that has let go.
  auto made = [&] {
    int n = 0;
    for (int num = 9; num <= roster; ++num) n += !s.icon(num)->icon->silhouetteWaiting();
    return n;
  };
  for (int num = 1; num <= 8; ++num) {
    EXPECT_FALSE(s.icon(num)->icon->silhouetteWaiting()) << num;
    ASSERT_NE(art(num), nullptr);
    EXPECT_TRUE(art(num)->isVisible()) << num;
    EXPECT_EQ(art(num)->frameName().find("White"), std::string::npos) << "unlocked " << num;
  }
  for (int num = 9; num <= 12; ++num) EXPECT_TRUE(white(num)) << "row 3, just below the screen: " << num;
  EXPECT_TRUE(s.icon(roster)->icon->silhouetteWaiting()) << "the last page is not shown";
  EXPECT_FALSE(art(roster)->isVisible());
  EXPECT_EQ(app().spriteManager.silhouettesAlive(), made());
  // Fewer than all the locked characters, which shows that silhouettes are not simply made for the
  // whole roster at once.
  EXPECT_LT(made(), roster - 8);

  // The loop overwrites this at each match, so it ends as the highest-numbered icon of page 1.
  const SelectIcon* lowest = nullptr;  // page 1's last row
  for (int num = 9; num <= roster; ++num)
    if (s.icon(num)->page == 1) lowest = s.icon(num);
  ASSERT_NE(lowest, nullptr);
  EXPECT_TRUE(lowest->icon->silhouetteWaiting()) << "page 1's bottom is more than a screen below";
  s.setScrollTarget(-1e6);
  // One frame only: the target is already at the bottom while the list is still on its way.
  h().frames(1);
  EXPECT_TRUE(white(lowest->num)) << "made as the list heads there, before it arrives";

  settle();
  EXPECT_TRUE(white(lowest->num));
  EXPECT_TRUE(s.icon(9)->icon->silhouetteWaiting()) << "row 3, far above the view now, let its silhouette go";
  EXPECT_FALSE(art(9)->isVisible());
  EXPECT_EQ(app().spriteManager.silhouettesAlive(), made());

  tapButton(s.rightArrow());
  tapButton(s.rightArrow());
  ASSERT_EQ(s.page(), 3);
  EXPECT_TRUE(white(roster));
  EXPECT_TRUE(s.icon(lowest->num)->icon->silhouetteWaiting()) << "page 1 is off screen";
  EXPECT_EQ(app().spriteManager.silhouettesAlive(), made());
  tapButton(s.leftArrow());
  tapButton(s.leftArrow());
  settle();
  ASSERT_EQ(s.page(), 1);
  // Back to the top, where row 3 let its silhouettes go earlier and has to get them again.
  s.setScrollTarget(1e6);
  settle();
  for (int num = 9; num <= 12; ++num) EXPECT_TRUE(white(num)) << "back at the top: " << num;
  EXPECT_TRUE(s.icon(lowest->num)->icon->silhouetteWaiting());
}

TEST_F(SelectFlow, ClosingLetsGoOfTheIconsAndTheLockedOnesSilhouettes) {
  launchReturning(1, 8);
  const int roster = static_cast<int>(names().size());
  CharacterSelect& s = openSelect();
  ASSERT_NE(s.icon(1), nullptr);
  ASSERT_NE(s.icon(roster), nullptr);
  // The number with the list at its top, used again at the end: a second opening must come to the
  // same count.
  const int shown = app().spriteManager.silhouettesAlive();
  EXPECT_GT(shown, 0) << "the locked characters on screen are silhouettes";
  h().frames(2);  // drawn: the silhouettes on screen are on their pages
  const int creations = app().gameVars.sessionPlays;
  tapButton(s.closeButton());
  ASSERT_EQ(select(), nullptr);
  EXPECT_EQ(app().gameVars.sessionPlays, creations) << "the game scene that keeps the screen stays";
  // The scene keeps the same screen object after the close, which is why s may still be asked for
  // its icons.
  ASSERT_EQ(game()->characterSelect(), &s);
  for (int n = 1; n <= roster; ++n) ASSERT_EQ(s.icon(n), nullptr) << n;
  EXPECT_EQ(app().spriteManager.silhouettesAlive(), 0);
  // Opened again, it builds them again.
  CharacterSelect& again = openSelect();
  EXPECT_NE(again.icon(roster), nullptr);
  EXPECT_EQ(app().spriteManager.silhouettesAlive(), shown);
}

TEST_F(SelectFlow, TheBackKeyClosesTheScreenAndThenDoesNothing) {
  launchReturning();
  openSelect();
  h().key("back");
  h().frames(2);
  EXPECT_EQ(select(), nullptr);
  // The home menu's own back action would quit the app, so this second press shows that closing
  // the select did not bring that action back.
  h().key("back");
  h().frames(2);
  EXPECT_FALSE(h().engine().quitRequested()) << "after a close by the back key it does nothing";
}

}  // namespace
}  // namespace quorvel::test
