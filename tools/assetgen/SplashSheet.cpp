// The maker's splash: a cartoon dog over the name "KESTROW" that barks once. Frames "1".."8"
// (150 x 200 each): 1 and 8 are the dog at rest (8 is the still shown before the bark), 2..7
// open the mouth, bark with the head thrown up, and settle.

#include <cmath>
#include <numbers>
#include <string>

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Sheets.h"

namespace assetgen::sheets {

namespace {

using namespace draw;
constexpr double kPi = std::numbers::pi;
constexpr int kW = 150, kH = 200;

struct Pose {
  double mouth;  // 0 shut .. 1 wide open
  double lift;   // head raised, pixels
  double ears;   // ear flap, radians
  bool lines;    // the bark's sound lines
};
const Pose kPoses[8] = {{0, 0, 0, false},     {0.4, 2, 0.1, false}, {1, 6, 0.35, true},
                        {0.8, 5, 0.25, true}, {0.3, 3, 0.1, false}, {0.9, 5, 0.3, true},
                        {0.3, 2, 0.1, false}, {0, 0, 0, false}};

const Rgb kFur = hex(0xE8B77A), kDarkFur = hex(0x8A5A3B), kMuzzle = hex(0xF7E3C4);

void dog(cairo_t* cr, const Pose& p) {
  const double hx = kW / 2.0, hy = 78 - p.lift;
  // Body and front legs, seated.
  ellipsePath(cr, hx, 128, 34, 26);
  fillAndOutline(cr, kFur);
  for (double x : {hx - 14, hx + 14}) outlinedRoundedRect(cr, x - 7, 128, 14, 26, 7, kFur);
  ellipsePath(cr, hx, 132, 16, 14);
  setColour(cr, kMuzzle);
  cairo_fill(cr);
  // Tail wagging with the bark.
  cairo_move_to(cr, hx + 30, 138);
  cairo_curve_to(cr, hx + 52, 132, hx + 50, 112 - p.lift * 2, hx + 58, 104 - p.lift * 2);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 9);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke_preserve(cr);
  setColour(cr, kFur);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // Ears behind the head, flapping up as it barks.
  for (double side : {-1.0, 1.0}) {
    cairo_save(cr);
    cairo_translate(cr, hx + side * 26, hy - 16);
    cairo_rotate(cr, side * (0.35 - p.ears));
    ellipsePath(cr, side * 4, 16, 11, 22);
    fillAndOutline(cr, kDarkFur);
    cairo_restore(cr);
  }
  outlinedCircle(cr, hx, hy, 32, kFur);
  // Muzzle and the opening jaw.
  const double open = 14 * p.mouth;
  if (p.mouth > 0) {
    ellipsePath(cr, hx, hy + 16 + open / 2, 13, 6 + open / 2);
    fillAndOutline(cr, hex(0x8C2F2B));
    ellipsePath(cr, hx, hy + 20 + open, 7, 3 + open * 0.2);
    setColour(cr, hex(0xF28B8B));
    cairo_fill(cr);
  }
  ellipsePath(cr, hx, hy + 10, 18, 12);
  fillAndOutline(cr, kMuzzle, kInk, 2.5);
  ellipsePath(cr, hx, hy + 4, 6, 4.5);
  setColour(cr, kInk);
  cairo_fill(cr);
  highlight(cr, hx - 2, hy + 2.5, 2, 1, 0.7);
  // Eyes: glad arcs while barking, round otherwise.
  for (double side : {-1.0, 1.0}) {
    if (p.lines) {
      cairo_arc(cr, hx + side * 12, hy - 8, 5, kPi * 1.1, kPi * 1.9);
      setColour(cr, kInk);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
    } else {
      outlinedCircle(cr, hx + side * 12, hy - 8, 4, kInk, kInk, 0);
      outlinedCircle(cr, hx + side * 12 - 1.3, hy - 9.3, 1.3, kWhite, kWhite, 0);
    }
  }
  if (p.lines) {
    setColour(cr, kInk);
    cairo_set_line_width(cr, 3);
    for (double side : {-1.0, 1.0})
      for (int i = 0; i < 3; ++i) {
        const double a = -kPi / 2 + side * (0.55 + i * 0.35);
        cairo_move_to(cr, hx + std::cos(a) * 44, hy + 6 + std::sin(a) * 44);
        cairo_line_to(cr, hx + std::cos(a) * 56, hy + 6 + std::sin(a) * 56);
      }
    cairo_stroke(cr);
  }
}

}  // namespace

SheetSpec splashSheet() {
  SheetSpec s;
  for (int f = 1; f <= 8; ++f)
    s.push_back({std::to_string(f), kW, kH, [f](cairo_t* cr) {
                   dog(cr, kPoses[f - 1]);
                   label(cr, "KESTROW", kW / 2.0, 180, 22, kInk, 0, kInk, kW - 8);
                 }});
  return s;
}

}  // namespace assetgen::sheets
