// The `uI` sheet: the menu buttons (each an up and a pressed frame), check boxes, the game's
// title and the maker's logo, impact flashes, angel wings and halo, and the firework star.

#include <cmath>
#include <numbers>

#include "tools/assetgen/Buttons.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Sheets.h"

namespace assetgen::sheets {

namespace {

using namespace draw;
constexpr double kPi = std::numbers::pi;

// Adds NAMEUp and NAMEDown: the same face, the second pressed in.

void iconPlay(cairo_t* cr, double cx, double cy) {
  cairo_move_to(cr, cx - 11, cy - 15);
  cairo_line_to(cr, cx + 16, cy);
  cairo_line_to(cr, cx - 11, cy + 15);
  cairo_close_path(cr);
  fillAndOutline(cr, kWhite, kInk, 3);
}

void iconGear(cairo_t* cr, double cx, double cy) {
  starPath(cr, cx, cy, 15, 11, 8, 0);
  fillAndOutline(cr, kWhite, kInk, 2.5);
  outlinedCircle(cr, cx, cy, 5, hex(0xF6C945), kInk, 2.5);
}

void iconShare(cairo_t* cr, double cx, double cy) {
  // A tray with an arrow leaving it.
  cairo_move_to(cr, cx - 13, cy - 2);
  cairo_line_to(cr, cx - 13, cy + 13);
  cairo_line_to(cr, cx + 13, cy + 13);
  cairo_line_to(cr, cx + 13, cy - 2);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 7);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  setColour(cr, kWhite);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_move_to(cr, cx, cy - 17);
  cairo_line_to(cr, cx + 9, cy - 7);
  cairo_line_to(cr, cx + 3, cy - 7);
  cairo_line_to(cr, cx + 3, cy + 6);
  cairo_line_to(cr, cx - 3, cy + 6);
  cairo_line_to(cr, cx - 3, cy - 7);
  cairo_line_to(cr, cx - 9, cy - 7);
  cairo_close_path(cr);
  fillAndOutline(cr, kWhite, kInk, 2.5);
}

void checkBox(cairo_t* cr, double size, bool checked) {
  outlinedRoundedRect(cr, 3, 5, size - 10, size - 10, 6, hex(0xF4F4EB));
  if (checked) iconTick(cr, size / 2 - 1, size / 2, size * 0.3, hex(0x7DC242));
}

// The game's title, its letters hopping in turn between the two frames.
void title(cairo_t* cr, int w, int h, int frame) {
  static const char* letters[] = {"Q", "U", "O", "R", "V", "E", "L"};
  static const std::uint32_t colours[] = {0xF26B4F, 0xF6C945, 0x7DC242, 0x4FA8E0,
                                          0x9B6FD0, 0xF39C33, 0xE8577E};
  const double step = (w - 30.0) / 7;
  for (int i = 0; i < 7; ++i) {
    const double lift = ((i + frame) % 2 == 0) ? -4 : 4;
    const double cx = 15 + step * (i + 0.5), cy = h / 2.0 + lift;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, ((i + frame) % 2 == 0 ? -1 : 1) * 0.08);
    label(cr, letters[i], 0, 0, 44, hex(colours[i]), 5);
    cairo_restore(cr);
  }
  (void)h;
}

// A jagged flash that grows and thins over three frames.
void impact(cairo_t* cr, double size, int frame) {
  const double c = size / 2;
  const double outer = c * (0.55 + 0.2 * frame), inner = outer * (0.45 - 0.08 * frame);
  starPath(cr, c, c, outer, inner, 9, frame * 11);
  fillAndOutline(cr, hex(0xFFF2A8, 1.0 - 0.2 * frame), kInk, 2.5 - 0.5 * frame);
  starPath(cr, c, c, outer * 0.55, inner * 0.6, 9, frame * 11 + 20);
  setColour(cr, {1, 1, 1, 1.0 - 0.25 * frame});
  cairo_fill(cr);
}

// A feathered wing reaching out to the left; `beat` -1 (up) .. 1 (down).
void wing(cairo_t* cr, int w, int h, double beat) {
  cairo_save(cr);
  cairo_translate(cr, w - 8, h / 2.0);
  cairo_rotate(cr, beat * 0.45);
  cairo_move_to(cr, 0, -4);
  cairo_curve_to(cr, -10, -18, -28, -16, -34, -10);
  cairo_line_to(cr, -28, -6);
  cairo_line_to(cr, -34, -1);
  cairo_line_to(cr, -27, 2);
  cairo_line_to(cr, -31, 7);
  cairo_line_to(cr, -22, 8);
  cairo_curve_to(cr, -14, 12, -4, 8, 0, 4);
  cairo_close_path(cr);
  fillAndOutline(cr, kWhite, kInk, 2.5);
  cairo_move_to(cr, -8, -2);
  cairo_line_to(cr, -22, -4);
  cairo_move_to(cr, -8, 2);
  cairo_line_to(cr, -18, 3);
  setColour(cr, hex(0xC9D6E2));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

SheetSpec uiSheet() {
  SheetSpec s;
  const Rgb green = hex(0x7DC242), red = hex(0xF26B4F), blue = hex(0x4FA8E0),
            yellow = hex(0xF6C945), orange = hex(0xF39C33), cream = hex(0xF4F4EB);

  addButton(s, "buttonPlay", 120, 68, {green, false, false, 20}, iconPlay);
  addButton(s, "buttonSettings", 54, 54, {yellow, false, true}, iconGear);
  addButton(s, "buttonShare", 54, 54, {blue, false, true}, iconShare);
  addButton(s, "buttonClose", 46, 46, {red, false, true},
            [](cairo_t* cr, double x, double y) { iconCross(cr, x, y, 12); });
  addButton(s, "buttonYes", 80, 52, {green, false, false, 16},
            [](cairo_t* cr, double x, double y) { iconTick(cr, x, y, 12, kWhite); });
  addButton(s, "buttonNo", 80, 52, {red, false, false, 16},
            [](cairo_t* cr, double x, double y) { iconCross(cr, x, y, 13); });
  // Long and blank buttons carry text or a face the game lays over them.
  addButton(s, "buttonLong", 220, 46, {orange, false, false, 16}, nullptr);
  addButton(s, "buttonBlank", 64, 64, {cream, false, true}, nullptr);

  s.push_back({"buttonCheckChecked", 38, 38, [](cairo_t* cr) { checkBox(cr, 38, true); }});
  s.push_back({"buttonCheckUnChecked", 38, 38, [](cairo_t* cr) { checkBox(cr, 38, false); }});

  // The maker's logo: a small dog head beside the name.
  s.push_back({"logo", 124, 40, [](cairo_t* cr) {
                 outlinedCircle(cr, 20, 20, 14, hex(0xE8B77A));
                 ellipsePath(cr, 9, 12, 5, 9);
                 fillAndOutline(cr, hex(0x8A5A3B), kInk, 2);
                 outlinedCircle(cr, 16, 18, 2, kInk, kInk, 0);
                 outlinedCircle(cr, 25, 18, 2, kInk, kInk, 0);
                 outlinedCircle(cr, 21, 25, 3, kInk, kInk, 0);
                 label(cr, "KESTROW", 78, 21, 16, kInk);
               }});
  for (int f = 1; f <= 2; ++f)
    s.push_back({"logoFrame0" + std::to_string(f), 280, 88,
                 [f](cairo_t* cr) { title(cr, 280, 88, f); }});

  for (int f = 1; f <= 3; ++f)
    s.push_back({"impactFrame0" + std::to_string(f), 96, 96,
                 [f](cairo_t* cr) { impact(cr, 96, f - 1); }});
  s.push_back({"impactParticle", 16, 16, [](cairo_t* cr) {
                 starPath(cr, 8, 8, 7, 3, 4, 20);
                 fillAndOutline(cr, hex(0xFFF6C8), kInk, 1.5);
               }});

  // Tall enough for the raised and the lowered wing: the root stays at mid-height, where the
  // angel group hangs it, and the tip sweeps about 26 pixels above and 21 below it.
  const double beats[] = {-1, 0, 1};
  for (int f = 1; f <= 3; ++f)
    s.push_back({"wingFrame0" + std::to_string(f), 48, 56,
                 [b = beats[f - 1]](cairo_t* cr) { wing(cr, 48, 56, b); }});

  s.push_back({"halo", 54, 20, [](cairo_t* cr) {
                 // The ink rim is 6 wide and ends a pixel short of the frame on every side.
                 ellipsePath(cr, 27, 10, 23, 6);
                 setColour(cr, kInk);
                 cairo_set_line_width(cr, 6);
                 cairo_stroke_preserve(cr);
                 setColour(cr, hex(0xFFD84A));
                 cairo_set_line_width(cr, 3);
                 cairo_stroke(cr);
                 ellipsePath(cr, 20, 4.5, 5, 1.2);
                 setColour(cr, {1, 1, 1, 0.8});
                 cairo_fill(cr);
               }});

  // Squeezed thin by the fireworks and stretched back as it flies: a bright four-point star.
  s.push_back({"fireworkStar", 26, 26, [](cairo_t* cr) {
                 starPath(cr, 13, 13, 12, 3.5, 4, 0);
                 fillAndOutline(cr, hex(0xFFE979), hex(0xF39C33), 1.5);
                 outlinedCircle(cr, 13, 13, 3, kWhite, kWhite, 0);
               }});
  return s;
}

}  // namespace assetgen::sheets
