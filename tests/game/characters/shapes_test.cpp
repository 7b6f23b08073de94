// The outline set: scaling, independence of sets, and what a broken outline file does.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/characters/Shapes.h"
#include "tests/support/Harness.h"

namespace quorvel::test {
namespace {

// Loads outline tables from JSON text or a file and checks the scaled sets made from them. Loading
// comes first; each physicsData call then yields a set at its own scale, and get turns one
// sprite's entries into polygon or circle definitions. A text that is no table fails to load,
// whereas a bad fixture inside a good table is dropped alone. The last test needs the generated
// assets and is skipped without them.
const char* kTwoSprites = R"({
  "objectBanana": [
    {"pe_fixture_id": "", "density": 2, "friction": 0, "bounce": 0,
     "filter": {"categoryBits": 1, "maskBits": 65535, "groupIndex": 0},
     "shape": [96, 194.5, 12, 179.5, 66, 129.5, 138, 171.5, 122, 194.5]},
    {"pe_fixture_id": "stalk", "density": 2, "friction": 0, "bounce": 0,
     "filter": {"categoryBits": 1, "maskBits": 65535, "groupIndex": 0},
     "shape": [-59, -189.5, -15, -186.5, -5, -166.5, -30, -109.5]}
  ],
  "objectBall": [{"density": 3, "radius": 40}]
})";

TEST(Outlines, ScalesEveryCoordinateOfTheBodySet) {
  Shapes shapes;
  ASSERT_TRUE(shapes.loadText(kTwoSprites));
  // At this scale 96 becomes 20.4, 194.5 becomes 41.33125 and the ball's radius of 40 becomes 8.5.
  const Outlines body = shapes.physicsData(0.2125);
  const auto& first = body.data.at("objectBanana").front().shape;
  EXPECT_DOUBLE_EQ(first[0], 20.4);
  EXPECT_DOUBLE_EQ(first[1], 41.33125);
  EXPECT_DOUBLE_EQ(body.data.at("objectBall").front().radius, 8.5);

  const auto defs = body.get("objectBanana");
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[0].kind, qv::ShapeDef::Kind::Polygon);
  // The ten numbers of the shape are read as five x, y pairs.
  EXPECT_EQ(defs[0].vertices.size(), 5u);
  EXPECT_DOUBLE_EQ(defs[0].density, 2);
  EXPECT_EQ(defs[0].filter.maskBits, 65535);
  EXPECT_EQ(body.get("objectBall").front().kind, qv::ShapeDef::Kind::Circle);
  EXPECT_TRUE(body.get("objectNothing").empty());
  EXPECT_EQ(body.getFixtureId("objectBanana", 1), "stalk");
  // Indices count from zero, so 2 is one past the last fixture and must not fail.
  EXPECT_EQ(body.getFixtureId("objectBanana", 2), "");
}

TEST(Outlines, SetsOfDifferentScalesAreIndependent) {
  Shapes shapes;
  ASSERT_TRUE(shapes.loadText(kTwoSprites));
  const Outlines body = shapes.physicsData(0.2125);
  const Outlines skim = shapes.physicsData(0.425);
  // Read after the second set was made: if scaling changed shared data in place, this value would
  // no longer be 20.4.
  EXPECT_DOUBLE_EQ(body.data.at("objectBanana").front().shape[0], 20.4);
  EXPECT_DOUBLE_EQ(skim.data.at("objectBanana").front().shape[0], 40.8);
  // Without an argument the scale is 1, which also shows that the loaded table kept its own
  // numbers.
  EXPECT_DOUBLE_EQ(shapes.physicsData().data.at("objectBanana").front().shape[0], 96);
}

TEST(Outlines, BrokenFilesLeaveAnEmptyTableAndBadFixturesAreSkipped) {
  struct Case {
    const char* what;
    const char* text;
    // True whenever the text is a table, even if every fixture in it is bad.
    bool loads;
    // Counts sprites left with at least one good fixture; a sprite that loses all of them
    // disappears from the set.
    std::size_t sprites;
  };
  const Case cases[] = {
      {"not json", "{\"objectBanana\": [", false, 0},
      {"not a table", "[1, 2, 3]", false, 0},
      {"odd coordinate count", R"({"a": [{"shape": [0, 0, 10, 0, 10]}]})", true, 0},
      {"too few vertices", R"({"a": [{"shape": [0, 0, 10, 0]}]})", true, 0},
      {"nine vertices", R"({"a": [{"shape": [0,0, 1,0, 2,1, 3,2, 3,3, 2,4, 1,4, 0,3, -1,1]}]})", true, 0},
      {"text coordinate", R"({"a": [{"shape": [0, 0, "x", 0, 10, 10]}]})", true, 0},
      {"negative radius", R"({"a": [{"radius": -4}]})", true, 0},
      {"sprite not a list", R"({"a": 5, "b": [{"radius": 2}]})", true, 1},
      {"one good one bad", R"({"a": [{"radius": 2}, {"shape": 7}]})", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shapes shapes;
    EXPECT_EQ(shapes.loadText(c.text), c.loads);
    EXPECT_EQ(shapes.physicsData().data.size(), c.sprites);
    if (!c.loads) {
      EXPECT_FALSE(shapes.error().empty());
    }
  }
  Shapes missing;
  EXPECT_FALSE(missing.load("/nonexistent/shapes.json"));
  // After a failed load the object can still be asked for a set, which is empty.
  EXPECT_TRUE(missing.physicsData().data.empty());
}

TEST(Outlines, EveryRosterSpriteHasAShippedOutline) {
  if (qv::test::shareDir().empty()) GTEST_SKIP() << "no generated assets";
  Shapes shapes;
  ASSERT_TRUE(shapes.load(qv::test::shareDir() + "/data/shapes.json")) << shapes.error();
  // Loading can succeed while bad fixtures are skipped, so a true result alone is not enough here.
  EXPECT_TRUE(shapes.error().empty()) << shapes.error();
  const Outlines body = shapes.physicsData(0.2125);
  for (const char* sprite : {"objectBanana", "objectOrange", "objectAcorn"})
    EXPECT_FALSE(body.get(sprite).empty()) << sprite;
}

}  // namespace
}  // namespace quorvel::test
