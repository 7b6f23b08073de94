#pragma once
// Shared drawing helpers for the sprite sheets: one cartoon style everywhere (bold dark
// outline, flat fill, one soft highlight). All sizes are in 1x pixels; the sheet writer scales
// the context for @2x and @4x, so nothing here knows the resolution.

#include <cairo.h>

#include <cstdint>
#include <string>

namespace assetgen::draw {

struct Rgb {
  double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB to a colour; alpha 0..1.
Rgb hex(std::uint32_t rgb, double alpha = 1.0);
// Mixes a towards b by t (0 = a, 1 = b).
Rgb mix(const Rgb& a, const Rgb& b, double t);
Rgb darker(const Rgb& c, double amount = 0.25);

// The game's ink (matches the colour schemes' "text" entry) and the outline width.
inline const Rgb kInk = {0x38 / 255.0, 0x35 / 255.0, 0x30 / 255.0, 1.0};
inline const Rgb kWhite = {1, 1, 1, 1};
constexpr double kOutline = 3.0;

void setColour(cairo_t* cr, const Rgb& c);

// Paths (they only build the path; fill or stroke it yourself or use the outlined helpers).
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotationDeg);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
// A lumpy round splat: `lobes` bumps around radius r, varied by `seed` (deterministic).
void blobPath(cairo_t* cr, double cx, double cy, double r, int lobes, double roughness,
              std::uint32_t seed);

// Fills the current path, then strokes it with the outline; the path is consumed.
void fillAndOutline(cairo_t* cr, const Rgb& fill, const Rgb& outline = kInk,
                    double width = kOutline);

void outlinedCircle(cairo_t* cr, double cx, double cy, double r, const Rgb& fill,
                    const Rgb& outline = kInk, double width = kOutline);
void outlinedRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius,
                         const Rgb& fill, const Rgb& outline = kInk, double width = kOutline);
// A vertical gradient fill from `top` to `bottom` over y0..y1 for the current path (consumed).
void fillVertical(cairo_t* cr, const Rgb& top, const Rgb& bottom, double y0, double y1);

// The soft white highlight on the upper left of round things.
void highlight(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.45);

// Centred label in the bold sans face; size in 1x pixels. `outline` > 0 draws an ink rim.
// A label wider than `maxWidth` (when > 0) is shrunk to fit.
void label(cairo_t* cr, const std::string& text, double cx, double cy, double size,
           const Rgb& fill, double outline = 0, const Rgb& outlineColour = kInk,
           double maxWidth = 0);

// A round cartoon button face (up or pressed). The pressed face is darker and sits 2 px lower;
// `w`, `h` the frame size. The icon callback draws at the face's centre.
struct ButtonFace {
  Rgb fill;
  bool pressed = false;
  bool round = false;   // circle instead of a rounded rectangle
  double corner = 14;   // corner radius of a rectangular button
};
// Draws the button body; returns the y offset (0 or the press depth) for the icon.
double buttonBody(cairo_t* cr, double w, double h, const ButtonFace& face);

// Small deterministic random numbers for scattering art (same numbers on every machine).
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
    if (state_ == 0) state_ = 1;  // xorshift never leaves zero
  }
  double unit();                      // 0 .. 1
  double range(double lo, double hi);  // lo .. hi
 private:
  std::uint32_t state_;
};

}  // namespace assetgen::draw
