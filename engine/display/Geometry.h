#pragma once
// Small value types of the display tree. Content units, y down, angles in degrees clockwise.

#include <cmath>

namespace qv {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
};

struct Rect {
  double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool intersects(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

// Components in [0, 1].
struct Color {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
  friend bool operator==(const Color&, const Color&) = default;
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The axis-aligned box around the mapped corners of r.
  Rect applyToBox(const Rect& r) const {
    const Vec2 c0 = apply({r.x, r.y}), c1 = apply({r.x + r.w, r.y}), c2 = apply({r.x, r.y + r.h}),
               c3 = apply({r.x + r.w, r.y + r.h});
    const double x0 = std::fmin(std::fmin(c0.x, c1.x), std::fmin(c2.x, c3.x));
    const double x1 = std::fmax(std::fmax(c0.x, c1.x), std::fmax(c2.x, c3.x));
    const double y0 = std::fmin(std::fmin(c0.y, c1.y), std::fmin(c2.y, c3.y));
    const double y1 = std::fmax(std::fmax(c0.y, c1.y), std::fmax(c2.y, c3.y));
    return {x0, y0, x1 - x0, y1 - y0};
  }
  // (this * o).apply(p) == this->apply(o.apply(p))
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Affine inverse() const {
    double det = a * d - b * c;
    if (det == 0.0) return {0, 0, 0, 0, 0, 0};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Clockwise on screen, because y grows downwards.
  static Affine rotateDegrees(double deg) {
    double r = deg * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
};

}  // namespace qv
