#pragma once
// Small recurring details of the shape tables: stalks, leaves, seeds, stripes.

#include <cmath>
#include <cstdint>

#include "tools/assetgen/characters/Palette.h"
#include "tools/assetgen/characters/Shape.h"

namespace assetgen::characters::helpers {

// A leaf from its base (x, y), length len pixels, pointing at angleDeg (−90 is up).
inline ShapeBuilder& leaf(ShapeBuilder& b, double x, double y, double len, double angleDeg,
                          std::uint32_t colour = palette::kLeaf) {
  const double t = angleDeg * 3.14159265358979323846 / 180.0;
  const double dx = std::cos(t), dy = std::sin(t), w = len * 0.32;
  return b.blob({{x, y}, {x + dx * len * 0.5 - dy * w, y + dy * len * 0.5 + dx * w},
                 {x + dx * len, y + dy * len}, {x + dx * len * 0.5 + dy * w, y + dy * len * 0.5 - dx * w}},
                colour)
      .detail();
}

// A short curved stalk from (x, y) upwards.
inline ShapeBuilder& stalk(ShapeBuilder& b, double x, double y, double len, double lean = 3,
                           double width = 3.5) {
  return b.line({{x, y}, {x + lean * 0.4, y - len * 0.6}, {x + lean, y - len}}, width, palette::kDarkBrown);
}

// Small seeds or spots, as flat marks.
inline ShapeBuilder& dots(ShapeBuilder& b, std::initializer_list<Point> at, double r, std::uint32_t colour,
                          double ry = 0) {
  for (const Point& p : at) b.ellipse(p.x, p.y, r, ry > 0 ? ry : r, colour).mark();
  return b;
}

// A thin ink line inside the body (a crease, a seam).
inline ShapeBuilder& crease(ShapeBuilder& b, std::initializer_list<Point> pts, double width = 1.6,
                            std::uint32_t colour = palette::kInk) {
  return b.line(Polygon(pts), width, colour).mark();
}

}  // namespace assetgen::characters::helpers
