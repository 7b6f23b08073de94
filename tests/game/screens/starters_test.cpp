// The starter pick on a bare stage: its trios, and a roster that offers nobody.
#include <gtest/gtest.h>

#include <set>

#include "game/characters/Objects.h"
#include "game/screens/Button.h"
#include "game/screens/CharacterIcon.h"
#include "game/screens/Starters.h"
#include "game/state/GameVars.h"
#include "tests/game/screens/ScreensFixture.h"

namespace quorvel::test {
namespace {

// Checks the table of trios against the roster, then compares built picks with the trio they drew,
// and last builds a pick when the roster offers no one. The trio index ties these together: it
// selects three numbers, which the roster turns into the names the icons must carry.
class StartersTest : public ScreensFixture {};

TEST_F(StartersTest, EveryTrioIsThreeDifferentFirstSeriesCharacters) {
  // Shared by all trios, so a character repeated in another trio fails as well as one repeated
  // within its own.
  std::set<int> seen;
  for (const auto& trio : Starters::trios()) {
    for (int number : trio) {
      SCOPED_TRACE(number);
      EXPECT_EQ(app().objects.getPage(number), 1);
      EXPECT_FALSE(app().objects.getObjectByNumber(number).empty());
      EXPECT_TRUE(seen.insert(number).second) << "offered twice";
    }
  }
}

TEST_F(StartersTest, APickIsOneTrioInItsOrderSideBySide) {
  std::set<int> drawn;
  // Enough rounds for each trio to turn up: if four were equally likely, a given one would be
  // missed about once in 100,000 runs (0.75 to the 40th). A longer table needs more rounds.
  for (int round = 0; round < 40; ++round) {
    Starters pick(app());
    stage().insert(pick.create());
    const auto& trio = Starters::trios()[static_cast<std::size_t>(pick.trioIndex())];
    drawn.insert(pick.trioIndex());
    ASSERT_EQ(pick.icons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(pick.icons()[i]->characterName(), app().objects.getObjectByNumber(trio[i]));
      if (i > 0) {
        EXPECT_GT(pick.icons()[i]->x(), pick.icons()[i - 1]->x());
      }
    }
    pick.destroy();
  }
  EXPECT_EQ(drawn.size(), Starters::trios().size()) << "every trio comes up";
}

TEST_F(StartersTest, ARosterThatFailedToLoadOffersNobodyAndQueuesNothing) {
  start(qv::PlatformKind::Desktop, false);
  Starters pick(app());
  stage().insert(pick.create());
  h().advance(2600);
  EXPECT_TRUE(pick.icons().empty());
  EXPECT_TRUE(logged("No starter number"));
  // The middle of a 320 x 480 stage; with no icons there, the tap must choose nobody.
  h().tap(160, 240);
  h().advance(100);
  EXPECT_TRUE(app().gameVars.unlockCharacters.empty());
  EXPECT_FALSE(pick.playButton()->isVisible());
}

}  // namespace
}  // namespace quorvel::test
