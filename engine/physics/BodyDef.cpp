/*
 * Builds shape descriptions and decides whether Box2D can make a fixture from them. The factories
 * only store what they are given; problem() does the judging, and Body::buildShapes() calls it
 * before touching Box2D. For polygons it welds near points, takes the convex hull and measures its
 * area, so outlines that collapse to a line or a point are refused with a reason.
 */
#include "engine/physics/BodyDef.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Units.h"

namespace qv {
namespace {

using physics_units::fitsFloat;

// Box2D welds points closer than half its linear slop (0.0025 m) and needs a hull with real
// area; these margins keep well clear of both, in content units.
constexpr double kWeldDistance = 0.1;
constexpr double kMinArea = 0.05;    // square content units
constexpr double kMinSize = 0.05;    // content units

bool finite(Vec2 v) { return fitsFloat(v.x) && fitsFloat(v.y); }

// Positive when o, a, b turn one way, negative for the other, 0 when they lie on a line.
double cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Area of the convex hull (Andrew's monotone chain) after welding near points.
double hullArea(std::vector<Vec2> pts, std::size_t& hullCount) {
  // Both passes of the chain below rely on this order by x, then y.
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vec2> welded;
  for (Vec2 p : pts) {
    // Compared with kept points only: with x at 0, 0.06 and 0.12 on one line, the second is
    // dropped and the third stays, being 0.12 from the first.
    bool near = std::any_of(welded.begin(), welded.end(), [&](Vec2 q) {
      return std::hypot(p.x - q.x, p.y - q.y) < kWeldDistance;
    });
    if (!near) welded.push_back(p);
  }
  hullCount = 0;
  if (welded.size() < 3) return 0.0;
  std::vector<Vec2> hull(2 * welded.size());
  std::size_t k = 0;
  // First half of the hull. Popping on <= 0 also removes points in the middle of a straight edge.
  for (std::size_t i = 0; i < welded.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], welded[i]) <= 0) --k;
    hull[k++] = welded[i];
  }
  // Second half, walking back from the last point but one; t keeps the pops from eating into the
  // first half.
  for (std::size_t i = welded.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], welded[i]) <= 0) --k;
    hull[k++] = welded[i];
  }
  // The walk ends on its starting point, so the repeat is cut. Points all on one line leave a
  // count of 2, which problem() refuses.
  hull.resize(k - 1);
  hullCount = hull.size();
  double area = 0.0;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const Vec2& a = hull[i];
    const Vec2& b = hull[(i + 1) % hull.size()];
    // Shoelace sum, twice the signed area: a 2 by 1 rectangle adds up to 4 or -4, giving 2.
    area += a.x * b.y - b.x * a.y;
  }
  return std::fabs(area) / 2.0;
}

}  // namespace

ShapeDef ShapeDef::circle(double radius, Vec2 center) {
  ShapeDef s;
  s.kind = Kind::Circle;
  s.radius = radius;
  s.center = center;
  return s;
}

ShapeDef ShapeDef::box(double width, double height, Vec2 center, double angleDeg) {
  ShapeDef s;
  s.kind = Kind::Box;
  s.width = width;
  s.height = height;
  s.center = center;
  s.angle = angleDeg;
  return s;
}

ShapeDef ShapeDef::polygon(std::vector<Vec2> vertices) {
  ShapeDef s;
  s.kind = Kind::Polygon;
  s.vertices = std::move(vertices);
  return s;
}

ShapeDef ShapeDef::polygonFromFlatList(const std::vector<double>& xy) {
  ShapeDef s;
  s.kind = Kind::Polygon;
  // Five numbers, say, end up as "polygon needs 3 to 8 vertices, has 0".
  if (xy.size() % 2 != 0) return s;  // no vertices: problem() names it
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) s.vertices.push_back({xy[i], xy[i + 1]});
  return s;
}

std::string ShapeDef::problem() const {
  // The first fault found is the one reported. fitsFloat() comes before each comparison because
  // NaN < 0 is false and would slip through.
  if (!fitsFloat(density) || density < 0) return "density must be zero or more";
  if (!fitsFloat(friction) || friction < 0) return "friction must be zero or more";
  if (!fitsFloat(bounce) || bounce < 0) return "bounce must be zero or more";
  switch (kind) {
    case Kind::Circle:
      if (!finite(center)) return "circle centre is not a number";
      if (!fitsFloat(radius) || radius < kMinSize) return "circle radius must be positive";
      return {};
    case Kind::Box:
      if (!finite(center) || !fitsFloat(angle)) return "box placement is not a number";
      if (!fitsFloat(width) || !fitsFloat(height) || width < kMinSize || height < kMinSize)
        return "box width and height must be positive";
      return {};
    case Kind::Polygon: {
      if (vertices.size() < 3 || vertices.size() > static_cast<std::size_t>(kMaxPolygonVertices))
        return "polygon needs 3 to 8 vertices, has " + std::to_string(vertices.size());
      // Must precede hullArea(): NaN coordinates would break the ordering std::sort depends on.
      if (!std::all_of(vertices.begin(), vertices.end(), finite)) return "polygon vertex is not a number";
      std::size_t hullCount = 0;
      if (hullArea(vertices, hullCount) < kMinArea || hullCount < 3) return "polygon is degenerate (no area)";
      return {};
    }
  }
  return "unknown shape kind";
}

}  // namespace qv
