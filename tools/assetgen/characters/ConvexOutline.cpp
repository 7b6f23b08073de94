#include "tools/assetgen/characters/ConvexOutline.h"

#include <algorithm>
#include <cmath>

namespace assetgen::characters {
namespace {

double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double length(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

double roundHalf(double v) { return std::round(v * 2) / 2; }

}  // namespace

double signedArea(const Polygon& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point u = p[i], v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

Polygon convexHull(Polygon pts) {
  std::sort(pts.begin(), pts.end(),
            [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (pts.size() < 3) return pts;
  Polygon hull(2 * pts.size());
  std::size_t k = 0;
  for (const Point& p : pts) {  // lower chain
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {  // upper chain
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  hull.resize(k - 1);
  return hull;
}

Polygon reduceConvex(Polygon poly, int maxVertices, double minEdge) {
  auto tooShort = [&](std::size_t i) {
    return length(poly[i], poly[(i + 1) % poly.size()]) < minEdge;
  };
  while (poly.size() > 3) {
    bool anyShort = false;
    for (std::size_t i = 0; i < poly.size() && !anyShort; ++i) anyShort = tooShort(i);
    if (static_cast<int>(poly.size()) <= maxVertices && !anyShort) break;
    // Remove the vertex that cuts off the smallest triangle.
    std::size_t best = 0;
    double bestLoss = 1e300;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
      const double loss = std::abs(cross(poly[(i + n - 1) % n], poly[i], poly[(i + 1) % n]));
      if (loss < bestLoss) bestLoss = loss, best = i;
    }
    poly.erase(poly.begin() + static_cast<long>(best));
  }
  return poly;
}

std::vector<Polygon> physicsOutline(const CharacterShape& shape) {
  if (shape.physics) return *shape.physics;
  std::vector<Polygon> groups;
  if (shape.hullPhysics) {
    groups.emplace_back();
    for (const Primitive& p : shape.parts)
      if (p.role != Role::Mark) groups.back() = join(groups.back(), sampleOutline(p));
  } else {
    for (const Primitive& p : shape.parts)
      if (p.role == Role::Body && p.kind != Kind::Line) groups.push_back(sampleOutline(p));
  }
  std::vector<Polygon> pieces;
  for (const Polygon& group : groups) {
    Polygon scaled;
    for (const Point& q : group) scaled.push_back({q.x * kArtToOutlineScale, q.y * kArtToOutlineScale});
    Polygon piece = reduceConvex(convexHull(scaled), kMaxPolygonVertices, kMinEdge);
    for (Point& q : piece) q = {roundHalf(q.x), roundHalf(q.y)};
    // Rounding can make a nearly straight corner reflex; weld it away.
    piece = reduceConvex(convexHull(piece), kMaxPolygonVertices, kMinEdge);
    if (piece.size() >= 3 && std::abs(signedArea(piece)) > 16) pieces.push_back(piece);
  }
  return pieces;
}

}  // namespace assetgen::characters
