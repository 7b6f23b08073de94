#include "tools/assetgen/characters/ConvexOutline.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

double concavityDepth(const Polygon& outline, const Polygon& hull) {
  double depth = 0;
  for (const Point& q : outline) {
    double nearest = 1e300;
    for (std::size_t i = 0; i < hull.size(); ++i) {
      const Point a = hull[i], b = hull[(i + 1) % hull.size()];
      nearest = std::min(nearest, std::abs(cross(a, b, q)) / std::max(1e-9, length(a, b)));
    }
    depth = std::max(depth, nearest);
  }
  return depth;
}

namespace {

// Visvalingam's simplification: drop the vertex spanning the smallest triangle until n remain.
Polygon simplify(Polygon p, std::size_t n) {
  while (p.size() > n) {
    std::size_t best = 0;
    double bestLoss = 1e300;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const double loss = std::abs(cross(p[(i + p.size() - 1) % p.size()], p[i], p[(i + 1) % p.size()]));
      if (loss < bestLoss) bestLoss = loss, best = i;
    }
    p.erase(p.begin() + static_cast<long>(best));
  }
  return p;
}

bool insideTriangle(Point a, Point b, Point c, Point q) {
  return cross(a, b, q) > 0 && cross(b, c, q) > 0 && cross(c, a, q) > 0;
}

bool isConvex(const Polygon& p) {
  for (std::size_t i = 0; i < p.size(); ++i)
    if (cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < -1e-9) return false;
  return true;
}

// Joins two pieces along their shared edge (a, b), or returns nothing when they share none.
std::optional<Polygon> mergeAlongSharedEdge(const Polygon& p, const Polygon& q) {
  auto same = [](Point u, Point v) { return u.x == v.x && u.y == v.y; };
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point a = p[i], b = p[(i + 1) % p.size()];
    for (std::size_t j = 0; j < q.size(); ++j) {
      if (!same(q[j], b) || !same(q[(j + 1) % q.size()], a)) continue;
      // Walk p from b round to a, then q from a round to b (its vertices after a).
      Polygon merged;
      for (std::size_t k = 0; k < p.size(); ++k) merged.push_back(p[(i + 1 + k) % p.size()]);
      for (std::size_t k = 2; k < q.size(); ++k) merged.push_back(q[(j + k) % q.size()]);
      return merged;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<Polygon> convexPieces(const Polygon& outline, int maxVertices) {
  Polygon p = outline;
  if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
  p = simplify(p, 20);
  // Ear clipping into triangles.
  std::vector<Polygon> pieces;
  while (p.size() > 3) {
    bool clipped = false;
    for (std::size_t i = 0; i < p.size() && !clipped; ++i) {
      const Point a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
      if (cross(a, b, c) <= 0) continue;
      bool empty = true;
      for (const Point& q : p)
        if (insideTriangle(a, b, c, q)) empty = false;
      if (!empty) continue;
      pieces.push_back({a, b, c});
      p.erase(p.begin() + static_cast<long>(i));
      clipped = true;
    }
    if (!clipped) return {};  // not a simple polygon
  }
  pieces.push_back(p);
  // Hertel-Mehlhorn: merge neighbours while the union stays convex and small enough.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < pieces.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < pieces.size() && !merged; ++j) {
        const auto joined = mergeAlongSharedEdge(pieces[i], pieces[j]);
        if (!joined || static_cast<int>(joined->size()) > maxVertices || !isConvex(*joined)) continue;
        pieces[i] = convexHull(*joined);
        pieces.erase(pieces.begin() + static_cast<long>(j));
        merged = true;
      }
    }
  }
  return pieces;
}

namespace {

// A stroke as a chain of bars, each as wide as the stroke, from its simplified centre line.
std::vector<Polygon> strokeBars(const Primitive& line) {
  Polygon centre = sampleOutline(line);
  // Keep about one point per 15 pixels of the curve: few bars, still inside the stroke.
  Polygon kept{centre.front()};
  for (const Point& q : centre)
    if (length(q, kept.back()) >= 15) kept.push_back(q);
  if (length(kept.back(), centre.back()) > 1e-9) kept.push_back(centre.back());
  std::vector<Polygon> bars;
  const double half = line.width / 2;
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    const Point a = kept[i], b = kept[i + 1];
    const double len = length(a, b);
    if (len < 1e-6) continue;
    const double nx = -(b.y - a.y) / len * half, ny = (b.x - a.x) / len * half;
    bars.push_back({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
  }
  return bars;
}

// An eight-cornered polygon inside a round part falls short of its edge by a few pixels; such
// a part becomes two halves of a fourteen-cornered one instead, which hug the art.
std::vector<Polygon> splitRoundPieces(const std::vector<Polygon>& pieces) {
  constexpr double kMaxAreaLoss = 0.04;
  constexpr double kMinSplitArea = 1500 * kArtToOutlineScale * kArtToOutlineScale;  // small parts stay whole
  std::vector<Polygon> out;
  for (const Polygon& piece : pieces) {
    const Polygon hull = convexHull(piece);
    const double full = std::abs(signedArea(hull));
    const double coarse = std::abs(signedArea(reduceConvex(hull, kMaxPolygonVertices, kMinEdge)));
    if (hull.size() <= static_cast<std::size_t>(kMaxPolygonVertices) || full < kMinSplitArea ||
        coarse >= (1 - kMaxAreaLoss) * full) {
      out.push_back(hull);
      continue;
    }
    const Polygon fine = reduceConvex(hull, 2 * kMaxPolygonVertices - 2, kMinEdge);
    const std::size_t half = fine.size() / 2;
    out.push_back(Polygon(fine.begin(), fine.begin() + static_cast<long>(half) + 1));
    Polygon rest(fine.begin() + static_cast<long>(half), fine.end());
    rest.push_back(fine.front());
    out.push_back(rest);
  }
  return out;
}

}  // namespace

std::vector<Polygon> physicsOutline(const CharacterShape& shape) {
  if (shape.physics) return *shape.physics;
  std::vector<Polygon> groups;
  for (const Primitive& p : shape.parts) {
    const bool wanted = p.role == Role::Body || (shape.detailPhysics && p.role == Role::Detail);
    if (!wanted) continue;
    if (p.kind == Kind::Line) {
      for (Polygon& bar : strokeBars(p)) groups.push_back(std::move(bar));
    } else {
      groups.push_back(sampleOutline(p));
    }
  }
  std::vector<Polygon> pieces;
  for (const Polygon& group : groups) {
    Polygon scaled;
    for (const Point& q : group) scaled.push_back({q.x * kArtToOutlineScale, q.y * kArtToOutlineScale});
    const Polygon hull = convexHull(scaled);
    // A part with a real dent (a pear's neck, an apple's top) is cut into convex pieces;
    // a nearly convex one is its hull.
    std::vector<Polygon> parts;
    if (concavityDepth(scaled, hull) > kMaxConcavity) parts = convexPieces(scaled, kMaxPolygonVertices);
    if (parts.empty()) parts = {hull};
    for (Polygon piece : splitRoundPieces(parts)) {
      piece = reduceConvex(convexHull(piece), kMaxPolygonVertices, kMinEdge);
      for (Point& q : piece) q = {roundHalf(q.x), roundHalf(q.y)};
      // Rounding can make a nearly straight corner reflex; weld it away.
      piece = reduceConvex(convexHull(piece), kMaxPolygonVertices, kMinEdge);
      if (piece.size() >= 3 && std::abs(signedArea(piece)) > 40) pieces.push_back(piece);
    }
  }
  return pieces;
}

}  // namespace assetgen::characters
