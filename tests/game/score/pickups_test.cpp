// Stars: arrival, collection at a multiplier, expiry, and the count of stars on screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/physics/Physics.h"
#include "tests/game/score/ScoreFixture.h"

namespace quorvel::test {
namespace {

// Follows a star from its creation to each way it can end: collected, expired, or taken away with
// its scene. Stars are made through the scene's pickups object, the virtual clock moves in frames
// of a sixtieth of a second, and results are read from the star, the shared run counters and the
// foreground texts. Many cases watch the on-screen count, because a star must lower it exactly
// once however it ends. The last case makes no star and checks how sequence entries become
// options.
class PickupsTest : public ScoreFixture {
 protected:
  // A failed creation is reported here but does not stop the test, because ASSERT cannot be used
  // in a function that returns a value. The caller would then receive a null pointer.
  std::shared_ptr<Star> star(long points = 1, double life = 3000, bool special = false) {
    StarOptions o;
    o.score = points;
    o.x = 160;
    o.y = 200;
    o.life = life;
    o.fromSpecial = special;
    auto s = pickups().create(o);
    EXPECT_TRUE(s);
    return s;
  }
  std::vector<std::shared_ptr<qv::DisplayObject>> pointsTexts() {
    return named(layers().foreground, "pointsText");
  }
};

TEST_F(PickupsTest, AStarIsNotCollectableForItsFirst250Ms) {
  auto s = star(2);
  EXPECT_EQ(vars().pickupsOnScreen, 1);
  // The star was asked to be worth 2, but it holds 0 until its arrival is over, so an early touch
  // finds nothing to award.
  EXPECT_EQ(s->score, 0);
  EXPECT_DOUBLE_EQ(s->alpha(), 0.3);
  h().frames(14);  // 233 ms
  EXPECT_EQ(s->score, 0);
  EXPECT_FALSE(s->collectable());
  h().frames(1);  // 250 ms
  EXPECT_EQ(s->score, 2);
  EXPECT_TRUE(s->collectable());
  EXPECT_DOUBLE_EQ(s->alpha(), 1.0);
  EXPECT_NE(h().engine().physics().bodyOf(*s), nullptr) << "its sensor body lives on the star";
  // Compares addresses: the flags looked up for a display object must be the star's own base part,
  // not a copy.
  EXPECT_EQ(contactFlagsOf(s.get()), static_cast<ContactFlags*>(s.get()));
}

TEST_F(PickupsTest, CollectingShowsPointsTimesTheMultiplierAndCountsGoldStars) {
  struct Case { long points; int multiplier; const char* shown; int gold; };
  // Gold goes by the star's own points, not by the product: 2 at 3 shows "6" but is not gold,
  // while 3 at 1 is. A multiplier of 0 is treated as 1, so the text never shows "0".
  for (auto c : {Case{3, 2, "6", 1}, Case{2, 3, "6", 0}, Case{1, 1, "1", 0}, Case{3, 1, "3", 1},
                 Case{1, 0, "1", 0}}) {
    const int goldBefore = vars().goldStars;
    auto s = star(c.points);
    h().advance(300);
    pickups().got(*s, c.multiplier);
    auto texts = pointsTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(std::dynamic_pointer_cast<qv::Text>(texts.back())->text(), c.shown)
        << c.points << " at " << c.multiplier;
    EXPECT_EQ(vars().goldStars - goldBefore, c.gold) << c.points;
    EXPECT_EQ(s->score, 0) << "collected: no longer a pickup";
    EXPECT_EQ(vars().pickupsOnScreen, 0);
    h().advance(2100);  // the points text has risen and gone
    EXPECT_TRUE(pointsTexts().empty());
  }
}

TEST_F(PickupsTest, GotRunsOncePerStar) {
  auto s = star(3);
  h().advance(300);
  pickups().got(*s, 1);
  pickups().got(*s, 1);
  ASSERT_TRUE(s->got);
  s->got();  // the contact handler's call after a repeat touch
  EXPECT_EQ(vars().pickupsOnScreen, 0);
  EXPECT_EQ(vars().goldStars, 1);
  EXPECT_EQ(pointsTexts().size(), 1u);
}

TEST_F(PickupsTest, TheContactCallCollectsAtTheScenesCurrentStep) {
  auto s = star(3);
  h().advance(300);
  ASSERT_TRUE(s->got);
  score().multiplierRule().setValue(1.95);
  // The order matters: if the star were collected before the points were added, the step would
  // still be 1 and the text would read "3".
  score().addPoints(3);  // the handler adds the points first: 2.25, step 2
  s->got();
  EXPECT_EQ(std::dynamic_pointer_cast<qv::Text>(pointsTexts().back())->text(), "6");
}

TEST_F(PickupsTest, AStarBurstsAndGoesAfterItIsCollected) {
  auto s = star(1);
  h().advance(300);
  pickups().got(*s, 1);
  // Collecting does not remove the star at once. It stays for the burst, and its physics body must
  // be gone when the star is.
  EXPECT_FALSE(s->isRemoved());
  h().advance(300);
  EXPECT_TRUE(s->isRemoved());
  EXPECT_EQ(h().engine().physics().bodyOf(*s), nullptr);
}

TEST_F(PickupsTest, AnUncollectedStarGoesAtTheEndOfItsLife) {
  auto s = star(1, 3000);
  // Life is counted from creation and includes the arrival: 179 frames are 2983 ms, one frame
  // short of the end.
  h().frames(179);
  EXPECT_FALSE(s->isRemoved());
  EXPECT_EQ(vars().pickupsOnScreen, 1);
  h().frames(1);  // 3000 ms
  EXPECT_TRUE(s->isRemoved());
  EXPECT_EQ(vars().pickupsOnScreen, 0);
}

TEST_F(PickupsTest, TheExpiryOfACollectedStarDoesNothing) {
  auto s = star(1, 1000);
  h().advance(300);
  pickups().got(*s, 1);
  EXPECT_EQ(vars().pickupsOnScreen, 0);
  h().advance(2000);
  EXPECT_EQ(vars().pickupsOnScreen, 0) << "one less per star, never two";
}

TEST_F(PickupsTest, TheCountReturnsToZeroWhateverBecomesOfTheStars) {
  std::vector<std::shared_ptr<Star>> stars;
  // The lives are 1000, 1400, 1800, 2200, 2600 and 3000 ms, so collections and expiries mix. At
  // 1500 ms the first star has expired, two were collected, and the last is still there to be
  // collected.
  for (int i = 0; i < 6; ++i) stars.push_back(star(1 + i % 3, 1000 + 400 * i, i % 2 == 0));
  EXPECT_EQ(vars().pickupsOnScreen, 6);
  h().advance(300);
  pickups().got(*stars[1], 2);
  pickups().got(*stars[4], 1);
  pickups().got(*stars[4], 1);
  EXPECT_EQ(vars().pickupsOnScreen, 4);
  h().advance(1200);
  pickups().got(*stars[5], 3);  // still there: its life is 3000 ms
  h().advance(3000);
  EXPECT_EQ(vars().pickupsOnScreen, 0);
}

TEST_F(PickupsTest, StarRushStarsMakeNoSound) {
  h().frames(3);
  // The silent stars come first, since a sound started by a plain star could still be on a channel
  // when the channels are searched.
  star(1, 3000, true);
  EXPECT_FALSE(playing("pickupAppear"));
  auto special = star(1, 3000, true);
  h().advance(300);
  pickups().got(*special, 1);
  EXPECT_FALSE(playing("pickup0"));

  star(1);
  EXPECT_TRUE(playing("pickupAppear"));
  auto plain = star(1);
  h().advance(300);
  pickups().got(*plain, 1);
  EXPECT_TRUE(playing("pickup0"));
}

TEST_F(PickupsTest, StarsGoWithTheirCreation) {
  star(1, 60000);
  star(2, 60000);
  EXPECT_EQ(vars().pickupsOnScreen, 2);
  // With lives of 60 seconds neither star can expire in this wait, so a count of 0 can only come
  // from the scene change.
  h().engine().scenes().gotoScene("reload");
  h().advance(100);
  ASSERT_EQ(scene(), "gameplay");
  EXPECT_EQ(vars().pickupsOnScreen, 0);
  EXPECT_TRUE(named(layers().background, "star").empty());
}

TEST_F(PickupsTest, SequenceEntriesGiveSafeOptions) {
  struct Case { const char* json; long score; double x, y, life; };
  // Scores are held between 1 and 3, so 7 becomes 3 and 0 becomes 1. A position that is missing or
  // not a number becomes 0, a negative life becomes 0, a missing life becomes 3000, and an entry
  // that is not an object gives the defaults.
  const Case cases[] = {
      {R"({"score": 3, "x": 40, "y": 90, "life": 2500, "delay": 100})", 3, 40, 90, 2500},
      {R"({"x": 10, "y": 20})", 1, 10, 20, 3000},
      {R"({"score": 7, "x": "W", "y": null, "life": -5})", 3, 0, 0, 0},
      {R"({"score": 0})", 1, 0, 0, 3000},
      {R"([1, 2])", 1, 0, 0, 3000},
  };
  for (const auto& c : cases) {
    auto o = StarOptions::fromEntry(nlohmann::json::parse(c.json));
    EXPECT_EQ(o.score, c.score) << c.json;
    EXPECT_DOUBLE_EQ(o.x, c.x) << c.json;
    EXPECT_DOUBLE_EQ(o.y, c.y) << c.json;
    EXPECT_DOUBLE_EQ(o.life, c.life) << c.json;
    EXPECT_FALSE(o.fromSpecial);
  }
}

}  // namespace
}  // namespace quorvel::test
