// Stars and the score in a real run: the character's own contacts collect them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/characters/CharacterBody.h"
#include "tests/game/score/ScoreFixture.h"

namespace quorvel::test {
namespace {

// Plays a real run in which the character's own collisions, not direct calls, collect the stars.
// The run must be started and the character launched before there is anything to touch. Tests then
// move a star onto the character and away again, and read the score and the star's state. The last
// case sets up a full screen and can save a picture of it.
class ScoreRunTest : public ScoreFixture {
 protected:
  // Starts the run and launches the character once.
  void launchCharacter() {
    game().startRun();
    h().advance(1100);
    ASSERT_TRUE(app().objectInPlay) << "the character is placed";
    h().advance(600);
    h().tap(app().env.C.x, app().env.C.y + 100);
    h().advance(100);
  }
  // Puts the star on the character for one frame, so that the two touch.
  void touch(const std::shared_ptr<Star>& star) {
    star->setPosition(app().objectInPlay->x(), app().objectInPlay->y());
    h().frames(1);
  }
  // Two frames far from the character let the contact end, so that the next touch counts as a new
  // one.
  void apart(const std::shared_ptr<Star>& star) {
    star->setPosition(-300, -300);
    h().frames(2);
  }
};

TEST_F(ScoreRunTest, TheScoreShowsFromTheFirstLaunch) {
  game().startRun();
  h().advance(1700);
  // The character has been placed by now, yet the score stays hidden. It is the launching tap that
  // brings it up.
  EXPECT_FALSE(score().shown());
  h().tap(app().env.C.x, app().env.C.y);
  h().frames(2);
  EXPECT_TRUE(score().shown());
}

TEST_F(ScoreRunTest, ATouchDuringArrivalIsIgnoredAndALaterOneCollects) {
  launchCharacter();
  const long before = vars().score;
  // The star starts well away from the character. The first touch and the parting take three
  // frames, 50 ms, well inside the 250 ms arrival; the wait below takes it past that.
  auto star = pickups().create({.score = 2, .x = -300, .y = -300, .life = 4000});
  ASSERT_TRUE(star);
  touch(star);
  apart(star);
  EXPECT_EQ(vars().score, before) << "not yet collectable";
  EXPECT_FALSE(star->collected());
  h().advance(250);
  touch(star);
  EXPECT_TRUE(star->collected());
  EXPECT_EQ(vars().score, before + 2);
  apart(star);
  touch(star);
  EXPECT_EQ(vars().score, before + 2) << "a star counts once";
}

TEST_F(ScoreRunTest, StarManAndMicroReachTheCharacterBody) {
  launchCharacter();
  auto body = std::dynamic_pointer_cast<CharacterBody>(app().objectInPlay);
  ASSERT_TRUE(body);
  powerUps().grant(PowerUpKind::StarMan, body);
  powerUps().grant(PowerUpKind::Micro, body);
  EXPECT_TRUE(body->starMan);
  EXPECT_TRUE(body->isMicro);
  // A tap every 300 ms keeps the body in play past the 8000 ms end of both effects, so that the
  // end has a live body to switch back.
  for (int i = 0; i < 27; ++i) {  // kept up in the air for 8100 ms
    h().tap(app().env.C.x, app().env.C.y);
    h().advance(300);
  }
  ASSERT_FALSE(body->destroyed()) << "still in play";
  EXPECT_FALSE(body->starMan);
  EXPECT_FALSE(body->isMicro);
}

TEST_F(ScoreRunTest, LooksRightInPlay) {
  launchCharacter();
  score().multiplierRule().setValue(1.9);
  vars().score = 95;
  score().addPoints(5);  // 2.4: step 2, and milestone 100
  h().frames(1);
  pickups().create({.score = 3, .x = 80, .y = 140, .life = 4000});
  pickups().create({.score = 1, .x = 240, .y = 140, .life = 4000});
  auto collected = pickups().create({.score = 2, .x = 240, .y = 300, .life = 4000});
  powerUps().createBubble({80, 330});
  h().advance(300);
  // The multiplier is passed in directly, and this call shows the points without adding them to
  // the score.
  pickups().got(*collected, 2);
  h().advance(200);
  // The picture is written only when QV_SHOT_DIR is set. Without it the case still checks the
  // score's state.
  if (const char* dir = std::getenv("QV_SHOT_DIR")) h().shot(std::string(dir) + "/score_in_play.png");
  EXPECT_TRUE(score().shown());
  EXPECT_EQ(score().multiplierStep(), 2);
}

}  // namespace
}  // namespace quorvel::test
