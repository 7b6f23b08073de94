// Which shapes the world accepts, and what happens to the ones it does not.

#include "PhysicsFixture.h"

namespace qv::testing {
namespace {

// The name becomes the last part of the generated test's name, so it has to be unique in the list
// and made of letters, digits or underscores.
struct ShapeCase {
  const char* name;
  ShapeDef shape;
  bool valid;
};

class ShapeValidation : public ::testing::TestWithParam<ShapeCase> {};

// A buildable shape is one whose problem() text is empty. On a mismatch the text is printed, so a
// shape refused by mistake shows its reason.
TEST_P(ShapeValidation, AcceptsOnlyBuildableShapes) {
  EXPECT_EQ(GetParam().shape.problem().empty(), GetParam().valid) << GetParam().shape.problem();
}

// Takes the shape by value, so a changed copy can be built right inside the list of cases.
ShapeDef withBounce(ShapeDef s, double b) { s.bounce = b; return s; }

// Three and eight vertices pass, two and nine do not. In weldedToALine the four points form two
// pairs 0.01 apart, which come down to the two ends of a line. The odd flat list has five numbers:
// two pairs and one left over. A bounce of 3 passes, so 1 is no upper limit, but -1 is refused.
INSTANTIATE_TEST_SUITE_P(
    ShapeCases, ShapeValidation,
    ::testing::Values(
        ShapeCase{"triangle", ShapeDef::polygon({{0, 0}, {10, 0}, {0, 10}}), true},
        ShapeCase{"octagonFlat",
                  ShapeDef::polygonFromFlatList({10, 0, 7, 7, 0, 10, -7, 7, -10, 0, -7, -7, 0, -10, 7, -7}),
                  true},
        ShapeCase{"twoVertices", ShapeDef::polygon({{0, 0}, {10, 0}}), false},
        ShapeCase{"nineVertices",
                  ShapeDef::polygon({{10, 0}, {8, 6}, {3, 9}, {-3, 9}, {-8, 6}, {-10, 0}, {-8, -6}, {-3, -9}, {3, -9}}),
                  false},
        ShapeCase{"collinear", ShapeDef::polygon({{0, 0}, {5, 5}, {10, 10}}), false},
        ShapeCase{"weldedToALine", ShapeDef::polygon({{0, 0}, {0.01, 0}, {10, 0}, {10, 0.01}}), false},
        ShapeCase{"repeatedPoint", ShapeDef::polygon({{1, 1}, {1, 1}, {1, 1}}), false},
        ShapeCase{"notANumber", ShapeDef::polygon({{0, 0}, {NAN, 0}, {0, 10}}), false},
        ShapeCase{"oddFlatList", ShapeDef::polygonFromFlatList({0, 0, 10, 0, 0}), false},
        ShapeCase{"circle", ShapeDef::circle(3, {1, 2}), true},
        ShapeCase{"zeroRadius", ShapeDef::circle(0), false},
        ShapeCase{"negativeRadius", ShapeDef::circle(-4), false},
        ShapeCase{"box", ShapeDef::box(10, 2, {}, 30), true},
        ShapeCase{"flatBox", ShapeDef::box(10, 0), false},
        ShapeCase{"bounceAboveOne", withBounce(ShapeDef::circle(5), 3), true},
        ShapeCase{"negativeBounce", withBounce(ShapeDef::circle(5), -1), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Ten numbers give five vertices, x before y: 96 * 0.2125 = 20.4 and 194.5 * 0.2125 = 41.33125.
TEST(OutlineList, ReadsPairsInOrder) {
  // The first piece of an outline at 0.2125 of its @4x coordinates.
  const double k = 0.2125;
  ShapeDef s = ShapeDef::polygonFromFlatList(
      {96 * k, 194.5 * k, 12 * k, 179.5 * k, 66 * k, 129.5 * k, 138 * k, 171.5 * k, 122 * k, 194.5 * k});
  ASSERT_EQ(s.vertices.size(), 5u);
  EXPECT_DOUBLE_EQ(s.vertices[0].x, 20.4);
  EXPECT_DOUBLE_EQ(s.vertices[0].y, 41.33125);
  EXPECT_TRUE(s.problem().empty());
}

using BrokenShapes = PhysicsFixture;

TEST_F(BrokenShapes, BadPiecesAreSkippedAndIndicesKept) {
  auto obj = makeObject("fruit", 0, 0);
  BodyDef def;
  def.shapes.push_back(ShapeDef::polygon({{0, 0}, {1, 1}}));  // broken
  def.shapes.push_back(ShapeDef::circle(10));
  Body* body = physics.addBody(obj, def);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->shapeCount(), 1u);
  EXPECT_TRUE(log.contains("shape 0 of 'fruit' skipped"));

  auto ground = makeObject("ground", 0, 100);
  addGround(ground);
  EventLog events;
  body->setCollisionHandler(events.handler());
  run(60);
  // Stops here unless there was exactly one contact, because the next line reads the first entry.
  ASSERT_EQ(events.count(ContactPhase::Began), 1);
  EXPECT_EQ(events.entries[0].selfElement, 1);  // still the index the game gave it
}

TEST_F(BrokenShapes, BodyWithNothingUsableStillExists) {
  auto obj = makeObject("ghost", 0, 0);
  BodyDef def;
  def.shapes.push_back(ShapeDef::circle(NAN));
  Body* body = physics.addBody(obj, def);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->shapeCount(), 1u);
  EXPECT_TRUE(log.contains("no usable shape for 'ghost'"));
  body->setLinearVelocity(30, 0);
  run(1);
  EXPECT_GT(obj->x(), 0);
}

TEST_F(BrokenShapes, OwnSensorFlagSurvivesTheBodySwitch) {
  auto obj = makeObject("character", 0, 0);
  BodyDef def;
  def.isSensor = true;
  def.shapes.push_back(ShapeDef::circle(10));
  ShapeDef zone = ShapeDef::circle(30);
  zone.isSensor = true;
  def.shapes.push_back(zone);
  Body* body = physics.addBody(obj, def);
  EXPECT_TRUE(body->isSensor());
  // Clears the body's flag; the zone keeps the flag set on its own ShapeDef.
  body->setSensor(false);
  EXPECT_FALSE(body->isSensor());  // the solid piece is solid now...
  auto ground = makeObject("ground", 0, 100);
  addGround(ground);
  run(60);
  // The ground's top is at 90, so the radius 10 circle rests at 80. A solid zone of radius 30
  // would hold the object up near 60.
  EXPECT_NEAR(obj->y(), 80, 1.0);  // ...and the ball lands on it, the zone passing through
}

}  // namespace
}  // namespace qv::testing
