/*
 * Supplies the colours, paths and finished shapes that the sprite drawers are built from. Path
 * helpers append to the context's current path, and the fill and outline helpers then paint that
 * path and clear it, so one shape does not leak into the next. Source colour and line settings
 * stay on the context after most calls. The random numbers depend on nothing but the seed and the
 * order of calls, which keeps the art repeatable.
 */
#include "tools/assetgen/Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen::draw {

namespace {
constexpr double kPi = std::numbers::pi;
double rad(double deg) { return deg * kPi / 180.0; }
}  // namespace

// Each byte is divided by 255: 0xF39C33 becomes about (0.953, 0.612, 0.2).
Rgb hex(std::uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Alpha is mixed too. t is not clamped, so a value outside 0..1 goes beyond the two colours.
Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Rgb darker(const Rgb& c, double amount) {
  return {c.r * (1 - amount), c.g * (1 - amount), c.b * (1 - amount), c.a};
}

void setColour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // A radius above half the shorter side is cut to that half, which gives a pill shape.
  const double r = std::min({radius, w / 2, h / 2});
  // Starting a new sub-path stops Cairo from drawing a line from the previous point to the first
  // arc. The arcs are joined by straight edges that Cairo adds itself.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotationDeg) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    // Outer and inner corners alternate, 180 / points degrees apart: 5 points make 10 corners at
    // 36 degrees. The -90 puts the first tip at the top when the rotation is 0.
    const double a = rad(rotationDeg - 90) + i * kPi / points;
    const double r = (i % 2 == 0) ? outer : inner;
    cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
  }
  cairo_close_path(cr);
}

// A unit circle is drawn under a scaled matrix, and the matrix is restored before anyone strokes,
// so the outline keeps an even width. Neither radius may be 0, because Cairo rejects a matrix that
// cannot be inverted.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

void blobPath(cairo_t* cr, double cx, double cy, double r, int lobes, double roughness,
              std::uint32_t seed) {
  Rng rng(seed);
  const int steps = lobes * 2;
  // Two radii per lobe, a bump and a dip. With r = 24 and roughness 0.35 the bumps lie in 24..32.4
  // and the dips in 19.8..24.
  std::vector<double> radii(steps);
  for (int i = 0; i < steps; ++i)
    radii[i] = r * (i % 2 == 0 ? 1.0 + rng.range(0, roughness) : 1.0 - rng.range(0, roughness * 0.5));
  cairo_new_sub_path(cr);
  auto point = [&](int i, double& x, double& y) {
    const double a = 2 * kPi * i / steps;
    x = cx + std::cos(a) * radii[i % steps];
    y = cy + std::sin(a) * radii[i % steps];
  };
  double x0, y0;
  point(0, x0, y0);
  cairo_move_to(cr, x0, y0);
  // Smooth closed curve through the points (Catmull-Rom turned into Béziers).
  for (int i = 0; i < steps; ++i) {
    double px[4], py[4];
    // Takes the points before, at, after and two after i. Adding steps keeps the index from going
    // negative when i is 0.
    for (int k = 0; k < 4; ++k) point((i - 1 + k + steps) % steps, px[k], py[k]);
    // Each control point lies a sixth of the distance between the two neighbouring points away
    // from its end, so adjoining curves share a tangent and no corner shows.
    cairo_curve_to(cr, px[1] + (px[2] - px[0]) / 6, py[1] + (py[2] - py[0]) / 6,
                   px[2] - (px[3] - px[1]) / 6, py[2] - (py[3] - py[1]) / 6, px[2], py[2]);
  }
  cairo_close_path(cr);
}

void fillAndOutline(cairo_t* cr, const Rgb& fill, const Rgb& outline, double width) {
  setColour(cr, fill);
  cairo_fill_preserve(cr);
  // With no outline the path must still be dropped, or the next shape would be painted together
  // with this one.
  if (width > 0) {
    setColour(cr, outline);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  } else {
    cairo_new_path(cr);
  }
}

void outlinedCircle(cairo_t* cr, double cx, double cy, double r, const Rgb& fill,
                    const Rgb& outline, double width) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  fillAndOutline(cr, fill, outline, width);
}

void outlinedRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius,
                         const Rgb& fill, const Rgb& outline, double width) {
  roundedRectPath(cr, x, y, w, h, radius);
  fillAndOutline(cr, fill, outline, width);
}

void fillVertical(cairo_t* cr, const Rgb& top, const Rgb& bottom, double y0, double y1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this releases just the local one.
  cairo_pattern_destroy(p);
}

void highlight(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
  ellipsePath(cr, cx, cy, rx, ry);
  setColour(cr, {1, 1, 1, alpha});
  cairo_fill(cr);
}

void label(cairo_t* cr, const std::string& text, double cx, double cy, double size,
           const Rgb& fill, double outline, const Rgb& outlineColour, double maxWidth) {
  cairo_save(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  if (maxWidth > 0 && ext.width + 2 * outline > maxWidth) {
    size *= maxWidth / (ext.width + 2 * outline);
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text.c_str(), &ext);
  }
  // Subtracting the bearings centres the visible ink of the text rather than its origin and
  // baseline.
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_text_path(cr, text.c_str());
  if (outline > 0) {
    setColour(cr, outlineColour);
    // Doubled because half of the stroke falls inside the letters, where the fill then covers it.
    cairo_set_line_width(cr, outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  setColour(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

double buttonBody(cairo_t* cr, double w, double h, const ButtonFace& face) {
  // The lip under an unpressed button; a press sinks the face onto it by the same 4 px the
  // button moves its content.
  const double depth = 4;
  const double press = face.pressed ? depth : 0;
  const Rgb fill = face.pressed ? darker(face.fill, 0.18) : face.fill;
  const double m = kOutline / 2 + 1;  // keep the outline inside the frame
  // For a 64 x 64 frame m is 2.5, so the face is 59 x 55. Its top is at 2.5, or at 6.5 when
  // pressed, exactly over the lip.
  const double bw = w - 2 * m, bh = h - 2 * m - depth;
  auto shape = [&](double top) {
    if (face.round) {
      ellipsePath(cr, w / 2, top + bh / 2, bw / 2, bh / 2);
    } else {
      roundedRectPath(cr, m, top, bw, bh, face.corner);
    }
  };
  // The lip: a darker copy under the face, hidden as the face is pressed onto it.
  shape(m + depth);
  fillAndOutline(cr, darker(face.fill, 0.45));
  shape(m + press);
  fillAndOutline(cr, fill);
  if (!face.pressed) {
    if (face.round)
      highlight(cr, w / 2 - bw * 0.15, m + bh * 0.28, bw * 0.22, bh * 0.12, 0.4);
    else
      highlight(cr, w / 2, m + bh * 0.25, bw * 0.36, bh * 0.12, 0.35);
  }
  return press;
}

double Rng::unit() {
  // xorshift32: tiny and identical everywhere.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // Keeps the low 24 bits and divides by 2^24, so the result can be 0 but stays below 1.
  return (state_ & 0xFFFFFF) / double(0x1000000);
}

double Rng::range(double lo, double hi) { return lo + (hi - lo) * unit(); }

}  // namespace assetgen::draw
