#pragma once
// What a body is made of, as the game describes it: a type, flags and a list of shapes.
// Shapes are in the object's local space in content units (its display scale is not applied:
// the game scales outlines itself), rotations in degrees.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/Geometry.h"

namespace qv {

enum class BodyType { Static, Kinematic, Dynamic };

// Which shapes may touch: two shapes collide when each one's category is in the other's mask,
// unless they share a non-zero group (positive: always collide, negative: never).
struct CollisionFilter {
  std::uint16_t categoryBits = 0x0001;
  std::uint16_t maskBits = 0xFFFF;
  std::int16_t groupIndex = 0;
};

// One piece of a body: a circle, a rectangle or a convex polygon of 3 to 8 vertices.
struct ShapeDef {
  enum class Kind { Circle, Box, Polygon };
  static constexpr int kMaxPolygonVertices = 8;

  Kind kind = Kind::Circle;
  double radius = 0.0;            // circle, content units
  Vec2 center;                    // circle or box centre, content units
  double width = 0.0, height = 0.0, angle = 0.0;  // box, content units and degrees
  std::vector<Vec2> vertices;     // polygon, content units, any winding; its convex hull is used

  double density = 1.0;   // kg per square metre; only the ratios between bodies matter
  double friction = 0.2;  // Box2D mixes two frictions as sqrt(a * b)
  double bounce = 0.0;    // restitution; Box2D mixes two as max(a, b); above 1 adds energy
  bool isSensor = false;  // reports contacts, never pushes
  CollisionFilter filter;

  static ShapeDef circle(double radius, Vec2 center = {});
  static ShapeDef box(double width, double height, Vec2 center = {}, double angleDeg = 0.0);
  static ShapeDef polygon(std::vector<Vec2> vertices);
  // The outline-file form: x1, y1, x2, y2 ... An odd count leaves the shape invalid.
  static ShapeDef polygonFromFlatList(const std::vector<double>& xy);

  // Empty when the shape can be built; otherwise says what is wrong with it (too few or too
  // many vertices, a degenerate outline, a non-finite or non-positive size).
  std::string problem() const;
};

struct BodyDef {
  BodyType type = BodyType::Dynamic;
  std::vector<ShapeDef> shapes;   // element index = position in this list
  bool isSensor = false;          // every shape is a sensor (on top of each shape's own flag)
  double gravityScale = 1.0;
  bool fixedRotation = false;
  bool canSleep = true;
  bool isBullet = false;          // continuous collision against other moving bodies
  double linearDamping = 0.0;     // 1/s
  double angularDamping = 0.0;    // 1/s
};

}  // namespace qv
