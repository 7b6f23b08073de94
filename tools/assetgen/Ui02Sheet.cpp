// The `uI02` sheet: further buttons, the medals with their shine, medal texts, the high-score
// scale, divider lines (drawn in ink), the death score sign, hazard warnings, pickup stars and
// power-up bubbles with their flashes, sparkles and shines, share splats, reveal panels and
// the firework rocket. Sprites the game tints (the multiplier spot, the shine backing, the
// share splats) are drawn white.

#include <cmath>
#include <numbers>

#include "tools/assetgen/Buttons.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Sheets.h"

namespace assetgen::sheets {

namespace {

using namespace draw;
constexpr double kPi = std::numbers::pi;

// Pads a single digit, so 3 gives "03"; numbers from 10 up pass unchanged.
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

struct MedalColours {
  const char* name;
  Rgb face, rim;
};
// The order matters: the medal text frames pick their colours by index 0, 2 and 3. The names
// become part of the frame names, and the drawing closures keep references to these entries, so
// the table must outlive ui02Sheet.
const MedalColours kMedals[] = {{"Bronze", hex(0xD98A4E), hex(0x9C5A2E)},
                                {"Silver", hex(0xD5DCE2), hex(0x8E9AA6)},
                                {"Gold", hex(0xFFD447), hex(0xD39A1E)},
                                {"Platinum", hex(0xC9F0F2), hex(0x6FB3C4)}};

// A medal of radius r at the frame centre; `shine` 0 none, 1..4 a light band sweeping across.
void medal(cairo_t* cr, double size, const MedalColours& m, int shine) {
  // The 3 pixels taken off leave room for the outline; a 48-pixel frame gives c = 24 and r = 21.
  const double c = size / 2, r = size / 2 - 3;
  outlinedCircle(cr, c, c, r, m.rim);
  outlinedCircle(cr, c, c, r * 0.74, m.face, darker(m.rim, 0.2), 1.5);
  starPath(cr, c, c, r * 0.5, r * 0.22, 5, 0);
  fillAndOutline(cr, mix(m.face, kWhite, 0.35), darker(m.rim, 0.2), 1.2);
  highlight(cr, c - r * 0.3, c - r * 0.45, r * 0.35, r * 0.14, 0.5);
  if (shine > 0) {
    // The clip keeps the band on the medal's disc. Restoring afterwards drops the clip together
    // with the shift and the tilt.
    cairo_save(cr);
    cairo_arc(cr, c, c, r, 0, 2 * kPi);
    cairo_clip(cr);
    const double x = -r + shine * (2.5 * r / 4);  // the band crosses left to right
    cairo_translate(cr, c + x, c);
    cairo_rotate(cr, 0.5);
    // The band runs a full frame size each way from its centre, so its square ends stay outside
    // the clipped disc despite the tilt.
    cairo_rectangle(cr, -r * 0.18, -size, r * 0.36, 2 * size);
    setColour(cr, {1, 1, 1, 0.75});
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

void textBanner(cairo_t* cr, int w, int h, const std::string& text, const Rgb& fill) {
  // The lettering follows the frame height: h * 0.62 is 18.6 in a 30-pixel-high banner and 24.8 in
  // a 40-pixel-high one.
  label(cr, text, w / 2.0, h / 2.0, h * 0.62, fill, 3, kInk, w - 4);
}

// A hand-drawn rule: thick in the middle, tapering to the ends.
void rule(cairo_t* cr, int w, int h, bool vertical, std::uint32_t seed) {
  // The wobble hangs on a seed fixed by the caller. The pixels have to repeat from run to run, or
  // the sheet's stored fingerprint could not match.
  Rng rng(seed);
  // The rule is laid out along x in both cases and turned a quarter for a vertical one, so length
  // and thickness swap their source. A 90 x 4 frame gives len 88 and thick 3, with a pixel spare
  // at each end.
  const double len = (vertical ? h : w) - 2, thick = (vertical ? w : h) - 1;
  const double wob = rng.range(-0.4, 0.4);
  cairo_save(cr);
  if (vertical) {
    cairo_translate(cr, w / 2.0, 1);
    cairo_rotate(cr, kPi / 2);
  } else {
    cairo_translate(cr, 1, h / 2.0);
  }
  cairo_move_to(cr, 0, 0);
  // Out along the upper edge, back along the lower. The wobble has opposite signs at the two
  // control points, so one half swells while the other thins: with thick 3 and wob 0.4 the control
  // points lie 2.2 apart at 0.3 and 3.8 apart at 0.7. The curve itself reaches three quarters of
  // the control offsets at mid-length, 2.25 pixels in all.
  cairo_curve_to(cr, len * 0.3, -thick / 2 + wob, len * 0.7, -thick / 2 - wob, len, 0);
  cairo_curve_to(cr, len * 0.7, thick / 2 + wob, len * 0.3, thick / 2 - wob, 0, 0);
  cairo_close_path(cr);
  setColour(cr, kInk);
  cairo_fill(cr);
  cairo_restore(cr);
}

void warningSign(cairo_t* cr, int w, int h, const Rgb& fill, bool explosive) {
  // The corners stand 4 pixels inside the frame because half of the 8-pixel outline falls outside
  // the path; the rounded joins then just touch the frame's edge.
  cairo_move_to(cr, w / 2.0, 4);
  cairo_line_to(cr, w - 4, h - 5);
  cairo_line_to(cr, 4, h - 5);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 8);
  // Ink first, fill second: the fill covers the inner half of the stroke and leaves a 4-pixel rim.
  // The path is preserved so both use the same triangle.
  cairo_stroke_preserve(cr);
  setColour(cr, fill);
  cairo_fill(cr);
  if (explosive) {
    outlinedCircle(cr, w / 2.0, h * 0.64, 12, kInk, kInk, 0);
    // The fuse leaves the bomb at its upper right and ends at w / 2 + 13, where the spark star is
    // set one pixel above its end.
    cairo_move_to(cr, w / 2.0 + 6, h * 0.64 - 10);
    cairo_curve_to(cr, w / 2.0 + 10, h * 0.64 - 18, w / 2.0 + 14, h * 0.64 - 14, w / 2.0 + 13,
                   h * 0.64 - 22);
    setColour(cr, kInk);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    starPath(cr, w / 2.0 + 13, h * 0.64 - 23, 5, 2, 5, 0);
    setColour(cr, hex(0xFFF2A8));
    cairo_fill(cr);
    highlight(cr, w / 2.0 - 4, h * 0.64 - 4, 4, 2.5, 0.5);
  } else {
    // The bar of the exclamation mark; at h = 72 it ends at 46.1 and the dot below starts at 50.2,
    // so a gap of about 4 pixels parts them.
    roundedRectPath(cr, w / 2.0 - 4, h * 0.32, 8, h * 0.32, 4);
    setColour(cr, kInk);
    cairo_fill(cr);
    outlinedCircle(cr, w / 2.0, h * 0.76, 4.5, kInk, kInk, 0);
  }
}

// An arrow pointing right (the game turns it to the hazard's direction).
void warnArrow(cairo_t* cr, int w, int h, const Rgb& fill) {
  // The outline runs round the shaft's upper edge, the head and back along the lower edge. The
  // shaft takes the middle 36 percent of the height and the head begins at half the width; the
  // 3-pixel inset makes room for the outline.
  cairo_move_to(cr, 3, h * 0.32);
  cairo_line_to(cr, w * 0.5, h * 0.32);
  cairo_line_to(cr, w * 0.5, 3);
  cairo_line_to(cr, w - 3, h / 2.0);
  cairo_line_to(cr, w * 0.5, h - 3);
  cairo_line_to(cr, w * 0.5, h * 0.68);
  cairo_line_to(cr, 3, h * 0.68);
  cairo_close_path(cr);
  fillAndOutline(cr, fill, kInk, 2.5);
}

// The value is printed over the star, so `points` is a caption here and does not set the number of
// star points, which stays 5.
void pickupStar(cairo_t* cr, double size, const Rgb& fill, int points) {
  const double c = size / 2;
  starPath(cr, c, c + 1, c - 3, c * 0.5, 5, 0);
  fillAndOutline(cr, fill, kInk, 3);
  highlight(cr, c - 4, c - 5, 5, 2.5, 0.55);
  label(cr, std::to_string(points), c, c + 2, size * 0.32, kWhite, 1.5);
}

// The sparkle round a star: four rays turning and growing over three frames.
void pickupFlash(cairo_t* cr, double size, int frame) {
  const double c = size / 2;
  // `frame` counts from 0. With c = 28 the rays reach 15.4, 21 and 26.6 pixels, turned by 0, 22.5
  // and 45 degrees, while the opacity falls from 0.95 to 0.65. A fourth step would reach past the
  // frame.
  starPath(cr, c, c, c * (0.55 + 0.2 * frame), c * 0.12, 4, 22.5 * frame);
  setColour(cr, hex(0xFFF6C8, 0.95 - 0.15 * frame));
  cairo_fill(cr);
}

// A soap bubble; frames 3..5 pop it.
void bubble(cairo_t* cr, double size, int frame) {
  // `frame` counts from 1. Frame 1 is a true circle and frame 2 a slightly flattened one, so
  // alternating them makes the bubble wobble. At 72 pixels r is 32; the wide radius 33.9 plus half
  // the 3-pixel outline still fits in the 36 available.
  const double c = size / 2, r = c - 4;
  if (frame <= 2) {
    const double sx = frame == 1 ? 1.0 : 1.06, sy = frame == 1 ? 1.0 : 0.94;
    ellipsePath(cr, c, c, r * sx, r * sy);
    setColour(cr, hex(0xBDE7FF, 0.45));
    cairo_fill_preserve(cr);
    setColour(cr, hex(0x4FA8E0));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    highlight(cr, c - r * 0.35, c - r * 0.45, r * 0.3, r * 0.14, 0.85);
    outlinedCircle(cr, c + r * 0.45, c + r * 0.4, 3, {1, 1, 1, 0.7}, kInk, 0);
    return;
  }
  // Popping: the skin breaks into arcs flying outwards and fading.
  const int k = frame - 2;
  setColour(cr, hex(0x4FA8E0, 1.0 - 0.28 * k));
  cairo_set_line_width(cr, 3.5 - 0.7 * k);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 8; ++i) {
    const double a = i * kPi / 4 + 0.2 * k;
    // Without a new sub-path cairo would join each arc to the end of the one before with a
    // straight line. Each arc spans 0.45 of the 0.785 radians between starts, which leaves the
    // gaps in the skin.
    cairo_new_sub_path(cr);
    cairo_arc(cr, c, c, r * (0.9 + 0.08 * k), a, a + 0.45);
  }
  cairo_stroke(cr);
}

// A cross-shaped slash flash: grows, holds, then fades.
void impactX(cairo_t* cr, double size, int frame) {
  static const double scale[] = {0.5, 1.05, 1.0, 0.9, 0.7};
  static const double alpha[] = {1, 1, 1, 0.6, 0.3};
  // Both tables are indexed from zero while `frame` counts from 1, so only 1..5 are valid. At 110
  // pixels the arms grow from 26.1 to 54.9, then shrink to 36.6.
  const double c = size / 2, len = c * 0.95 * scale[frame - 1];
  for (double a : {kPi / 4, -kPi / 4}) {
    cairo_save(cr);
    cairo_translate(cr, c, c);
    cairo_rotate(cr, a);
    cairo_move_to(cr, -len, 0);
    cairo_line_to(cr, 0, -len * 0.13);
    cairo_line_to(cr, len, 0);
    cairo_line_to(cr, 0, len * 0.13);
    cairo_close_path(cr);
    // Cairo does not save the current path with the rest of its state, so the rotated points
    // survive the restore and are painted by the call below. The arrow buttons and the pointers of
    // `select` rely on the same thing.
    cairo_restore(cr);
    fillAndOutline(cr, hex(0xFFFFFF, alpha[frame - 1]), hex(0xF26B4F, alpha[frame - 1]), 3);
  }
}

void sparkle(cairo_t* cr, double size, int frame) {
  const double c = size / 2;
  // Frame 1 is the large upright star, frame 2 a smaller one turned by 45 degrees, so the rays
  // seem to jump as they alternate.
  starPath(cr, c, c, frame == 1 ? c - 1 : c * 0.6, c * 0.18, 4, frame == 1 ? 0 : 45);
  fillAndOutline(cr, hex(0xFFF9D6), hex(0xF6C945), 1.2);
}

// A splat still for the share picture (white: it takes the character's juice colour).
void splatStill(cairo_t* cr, int w, int h, std::uint32_t seed) {
  Rng rng(seed);
  blobPath(cr, w / 2.0, h / 2.0, h * 0.3, 9, 0.35, seed);
  setColour(cr, kWhite);
  cairo_fill(cr);
  for (int i = 0; i < 7; ++i) {
    // Angle, distance and then radius come from one random stream, so reordering or adding a draw
    // changes every later droplet and with it the picture.
    const double a = rng.range(0, 2 * kPi), d = rng.range(h * 0.38, h * 0.48);
    // The horizontal offset is stretched by w / h, so the droplets lie on an ellipse shaped like
    // the frame instead of a circle.
    cairo_arc(cr, w / 2.0 + std::cos(a) * d * w / h, h / 2.0 + std::sin(a) * d,
              rng.range(2, 6), 0, 2 * kPi);
    cairo_fill(cr);
  }
}

void panel(cairo_t* cr, int w, int h) {
  // The same box in a darker shade, 3 pixels lower and drawn first, shows as a thick lower edge
  // under the panel.
  outlinedRoundedRect(cr, 3, 5, w - 6, h - 8, 18, darker(hex(0xF4F4EB), 0.3));
  outlinedRoundedRect(cr, 3, 2, w - 6, h - 8, 18, hex(0xF4F4EB));
}

}  // namespace

// Nothing is drawn here: each entry holds a frame's name, its size at 1x and a closure that paints
// it later. The closures outlive this function, so they hold locals by value and refer only to
// static tables. Frame names must be unique across all sheets, or generateSheets rejects the
// sheet. A change of name, size or drawing is picked up by the fingerprint.
SheetSpec ui02Sheet() {
  SheetSpec s;
  const Rgb blue = hex(0x4FA8E0), purple = hex(0x9B6FD0),
            yellow = hex(0xF6C945), cream = hex(0xF4F4EB), orange = hex(0xF39C33);

  addButton(s, "buttonAchievements", 54, 54, {yellow, false, true}, [](cairo_t* cr, double x, double y) {
    // A trophy cup.
    cairo_move_to(cr, x - 11, y - 12);
    cairo_line_to(cr, x + 11, y - 12);
    cairo_curve_to(cr, x + 11, y + 2, x + 5, y + 5, x, y + 5);
    cairo_curve_to(cr, x - 5, y + 5, x - 11, y + 2, x - 11, y - 12);
    cairo_close_path(cr);
    fillAndOutline(cr, kWhite, kInk, 2.5);
    outlinedRoundedRect(cr, x - 8, y + 8, 16, 6, 2, kWhite, kInk, 2.5);
    // The stem bridges the 3 pixels between bowl and foot; it is drawn last so that it joins both
    // outlines.
    cairo_move_to(cr, x, y + 5);
    cairo_line_to(cr, x, y + 8);
    setColour(cr, kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  });
  addButton(s, "buttonGamecenter", 54, 54, {blue, false, true}, [](cairo_t* cr, double x, double y) {
    // Leaderboard bars.
    const double heights[] = {14, 24, 18};
    for (int i = 0; i < 3; ++i)
      outlinedRoundedRect(cr, x - 14 + i * 10, y + 12 - heights[i], 8, heights[i], 2, kWhite,
                          kInk, 2.5);
  });
  struct Arrow {
    const char* name;
    double angle;
  };
  // One triangle pointing right serves all three buttons. Cairo's y axis runs downwards, so a turn
  // of -kPi / 2 points it up.
  for (Arrow a : {Arrow{"buttonArrowLeft", kPi}, Arrow{"buttonArrowRight", 0},
                  Arrow{"buttonArrowUp", -kPi / 2}}) {
    addButton(s, a.name, 42, 42, {orange, false, true}, [angle = a.angle](cairo_t* cr, double x, double y) {
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_rotate(cr, angle);
      cairo_move_to(cr, -7, -10);
      cairo_line_to(cr, 9, 0);
      cairo_line_to(cr, -7, 10);
      cairo_close_path(cr);
      cairo_restore(cr);
      fillAndOutline(cr, kWhite, kInk, 2.5);
    });
  }
  addButton(s, "buttonMystery", 48, 48, {purple, false, true}, [](cairo_t* cr, double x, double y) {
    label(cr, "?", x, y, 26, kWhite, 2.5);
  });
  addButton(s, "buttonBlankLarge", 112, 112, {cream, false, true}, nullptr);
  // The flash backdrop that blinks behind the large button: a darker face with a soft rim
  // reaching a little beyond the button's edge.
  s.push_back({"buttonBlankLargeUpDark", 124, 124, [](cairo_t* cr) {
                 // The shade is even out to radius 48 and fades to nothing at 62, half the frame's
                 // width. Beyond that the last, fully clear stop continues, so painting the whole
                 // frame leaves the corners empty.
                 cairo_pattern_t* rim = cairo_pattern_create_radial(62, 60, 48, 62, 60, 62);
                 cairo_pattern_add_color_stop_rgba(rim, 0, 0.22, 0.21, 0.19, 0.6);
                 cairo_pattern_add_color_stop_rgba(rim, 1, 0.22, 0.21, 0.19, 0);
                 cairo_set_source(cr, rim);
                 cairo_paint(cr);
                 // The context holds its own reference to the pattern as its source; this gives up
                 // ours.
                 cairo_pattern_destroy(rim);
                 // Centres the 112-pixel button in the 124-pixel frame, 6 pixels in on each side.
                 cairo_translate(cr, 6, 6);
                 buttonBody(cr, 112, 112, {darker(hex(0xF4F4EB), 0.25), false, true});
               }});
  // The Today / All time switch, lettered in English; the blank pair carries no words, for the
  // game to write another language's over it (the halves are centred at x = 39 and 111).
  for (int f = 1; f <= 2; ++f) {
    // Shared by the lettered and the blank frame, so the two line up exactly. Both closures keep
    // their own copy, as this one ends with the loop pass.
    auto pill = [f](cairo_t* cr) {
      outlinedRoundedRect(cr, 2, 2, 146, 32, 16, hex(0xF4F4EB));
      // The lit half is 71 wide, from 4 to 75 in frame 1 and from 75 to 146 in frame 2, so the
      // halves meet without overlapping.
      roundedRectPath(cr, f == 1 ? 4 : 75, 4, 71, 28, 14);
      fillAndOutline(cr, hex(0x4FA8E0), kInk, 2);
    };
    s.push_back({"buttonScopeToggleFrame0" + std::to_string(f), 150, 36, [f, pill](cairo_t* cr) {
                   pill(cr);
                   label(cr, "TODAY", 39, 18, 12, f == 1 ? kWhite : kInk);
                   label(cr, "ALL TIME", 111, 18, 12, f == 2 ? kWhite : kInk);
                 }});
    s.push_back({"buttonScopeToggleBlankFrame0" + std::to_string(f), 150, 36, pill});
  }
  for (bool checked : {true, false})
    s.push_back({checked ? "checkBoxSmallChecked" : "checkBoxSmallUnChecked", 24, 24,
                 [checked](cairo_t* cr) {
                   outlinedRoundedRect(cr, 2.5, 2.5, 19, 19, 5, hex(0xF4F4EB), kInk, 2.5);
                   if (checked) iconTick(cr, 12, 12, 6, hex(0x7DC242));
                 }});

  // Frame 1 passes shine 0 and is the plain medal; frames 2 to 5 pass 1 to 4 for the moving band.
  // Capturing m by reference works because it names an entry of the static table.
  for (const MedalColours& m : kMedals)
    for (int f = 1; f <= 5; ++f)
      s.push_back({std::string("medal") + m.name + "Frame0" + std::to_string(f), 48, 48,
                   [&m, f](cairo_t* cr) { medal(cr, 48, m, f - 1); }});
  for (const MedalColours& m : kMedals)
    s.push_back({std::string("medalSmall") + m.name, 22, 22,
                 [&m](cairo_t* cr) {
                   outlinedCircle(cr, 11, 11, 9, m.rim, kInk, 2);
                   outlinedCircle(cr, 11, 11, 5.5, m.face, kInk, 0);
                 }});
  s.push_back({"medalTextBronze", 220, 30,
               [](cairo_t* cr) { textBanner(cr, 220, 30, "BRONZE MEDAL!", kMedals[0].face); }});
  s.push_back({"medalTextGold", 220, 30,
               [](cairo_t* cr) { textBanner(cr, 220, 30, "GOLD MEDAL!", kMedals[2].face); }});
  s.push_back({"medalTextPlatinum", 220, 30,
               [](cairo_t* cr) { textBanner(cr, 220, 30, "PLATINUM MEDAL!", kMedals[3].face); }});
  s.push_back({"medalHolder", 48, 48, [](cairo_t* cr) {
                 cairo_arc(cr, 24, 24, 20, 0, 2 * kPi);
                 setColour(cr, hex(0x383530, 0.12));
                 cairo_fill_preserve(cr);
                 // One dash and gap measure 9 and the circle about 125.7 round, close to 14 whole
                 // repeats, so the seam hardly shows.
                 const double dash[] = {5, 4};
                 cairo_set_dash(cr, dash, 2, 0);
                 setColour(cr, kInk);
                 cairo_set_line_width(cr, 2.5);
                 cairo_stroke(cr);
               }});
  s.push_back({"dailyMedals", 230, 40, [](cairo_t* cr) {
                 textBanner(cr, 230, 40, "DAILY MEDALS", hex(0xFFD447));
               }});

  s.push_back({"scaleArrow", 16, 12, [](cairo_t* cr) {
                 cairo_move_to(cr, 2, 2);
                 cairo_line_to(cr, 14, 2);
                 cairo_line_to(cr, 8, 10);
                 cairo_close_path(cr);
                 setColour(cr, kInk);
                 cairo_fill(cr);
               }});
  s.push_back({"scaleMarker01", 4, 24, [](cairo_t* cr) {
                 outlinedRoundedRect(cr, 0, 0, 4, 24, 2, kInk, kInk, 0);
               }});
  s.push_back({"scaleMarker02", 3, 12, [](cairo_t* cr) {
                 outlinedRoundedRect(cr, 0, 0, 3, 12, 1.5, kInk, kInk, 0);
               }});
  s.push_back({"characterMarker", 24, 30, [](cairo_t* cr) {
                 // A map pin with a star: where the character's best lies on the scale.
                 cairo_move_to(cr, 12, 28);
                 // The left side rises from the tip to (2, 11), where the arc begins. Going from
                 // kPi to 0, cairo adds a full turn to the end angle, so the arc passes over the
                 // top to (22, 11); the last curve mirrors the first.
                 cairo_curve_to(cr, 2, 16, 2, 12, 2, 11);
                 cairo_arc(cr, 12, 11, 10, kPi, 0);
                 cairo_curve_to(cr, 22, 12, 22, 16, 12, 28);
                 cairo_close_path(cr);
                 fillAndOutline(cr, hex(0xF26B4F), kInk, 2.5);
                 starPath(cr, 12, 11, 5.5, 2.5, 5, 0);
                 setColour(cr, kWhite);
                 cairo_fill(cr);
               }});

  struct Line {
    const char* name;
    int w, h;
  };
  const Line lines[] = {{"line01", 90, 4},  {"line02", 130, 4}, {"line03", 150, 4},
                        {"line04", 300, 3}, {"line05", 120, 4}, {"line06", 280, 3}};
  // The lines take seeds 11 to 16 in table order. A new entry in the middle shifts the seeds after
  // it and so reshapes those lines; adding at the end leaves the others alone.
  std::uint32_t seed = 11;
  for (const Line& l : lines)
    s.push_back({l.name, l.w, l.h, [l, seed = seed++](cairo_t* cr) { rule(cr, l.w, l.h, false, seed); }});
  // Seeds 41 and 42 lie apart from those of the horizontal lines.
  for (int f = 1; f <= 2; ++f)
    s.push_back({"lineDown0" + std::to_string(f), 4, 76,
                 [f](cairo_t* cr) { rule(cr, 4, 76, true, 40 + f); }});

  s.push_back({"deathScoreSign", 230, 92, [](cairo_t* cr) {
                 // A wooden board on two posts; the score is written on its right half.
                 outlinedRoundedRect(cr, 40, 70, 10, 20, 2, hex(0x8A5A3B));
                 outlinedRoundedRect(cr, 180, 70, 10, 20, 2, hex(0x8A5A3B));
                 outlinedRoundedRect(cr, 3, 5, 224, 70, 12, hex(0xE8B77A));
                 cairo_move_to(cr, 12, 30);
                 cairo_line_to(cr, 218, 28);
                 cairo_move_to(cr, 12, 52);
                 cairo_line_to(cr, 218, 54);
                 setColour(cr, hex(0xC98F55));
                 cairo_set_line_width(cr, 2);
                 cairo_stroke(cr);
                 starPath(cr, 40, 40, 22, 10, 5, 0);
                 fillAndOutline(cr, hex(0xFFD447), kInk, 3);
               }});

  s.push_back({"warning", 80, 72, [](cairo_t* cr) { warningSign(cr, 80, 72, hex(0xF6C945), false); }});
  s.push_back({"warningExplosive", 80, 72,
               [](cairo_t* cr) { warningSign(cr, 80, 72, hex(0xF39C33), true); }});
  s.push_back({"warningArrow01", 28, 24, [](cairo_t* cr) { warnArrow(cr, 28, 24, hex(0xF6C945)); }});
  s.push_back({"warningArrow02", 28, 24, [](cairo_t* cr) { warnArrow(cr, 28, 24, hex(0x9AA3AB)); }});
  s.push_back({"warningArrowExplosive", 28, 24,
               [](cairo_t* cr) { warnArrow(cr, 28, 24, hex(0xF26B4F)); }});

  // A local table, so each closure takes a copy of its colour; the index is the point value less
  // one.
  const Rgb starColours[] = {hex(0xFFD447), hex(0xF39C33), hex(0xE8577E)};
  for (int p = 1; p <= 3; ++p)
    s.push_back({"pickup" + std::to_string(p) + "pts", 42, 42,
                 [c = starColours[p - 1], p](cairo_t* cr) { pickupStar(cr, 42, c, p); }});
  // pickupFlash counts frames from 0, hence f - 1; bubble, impactX and sparkle take f as it is.
  for (int f = 1; f <= 3; ++f)
    s.push_back({"pickupFlashFrame0" + std::to_string(f), 56, 56,
                 [f](cairo_t* cr) { pickupFlash(cr, 56, f - 1); }});
  for (int f = 1; f <= 5; ++f)
    s.push_back({"powerUpFrame0" + std::to_string(f), 72, 72, [f](cairo_t* cr) { bubble(cr, 72, f); }});
  s.push_back({"multiplierSpot", 10, 10, [](cairo_t* cr) { outlinedCircle(cr, 5, 5, 4.5, kWhite, kWhite, 0); }});
  for (int f = 1; f <= 5; ++f)
    s.push_back({"impactXFrame0" + std::to_string(f), 110, 110, [f](cairo_t* cr) { impactX(cr, 110, f); }});
  for (int f = 1; f <= 2; ++f)
    s.push_back({"sparkleFrame0" + std::to_string(f), 22, 22, [f](cairo_t* cr) { sparkle(cr, 22, f); }});

  s.push_back({"shinyLayer01", 100, 100, [](cairo_t* cr) {
                 // Sun rays behind a secret character's icon (white: the game tints it).
                 for (int i = 0; i < 12; ++i) {
                   // Twelve steps of 30 degrees, each with a wedge of 15, make rays and gaps
                   // equally wide. The wedges gather in one path that is filled once after the
                   // loop.
                   const double a = i * kPi / 6;
                   cairo_move_to(cr, 50, 50);
                   cairo_arc(cr, 50, 50, 49, a, a + kPi / 12);
                   cairo_close_path(cr);
                 }
                 setColour(cr, kWhite);
                 cairo_fill(cr);
                 outlinedCircle(cr, 50, 50, 30, kWhite, kWhite, 0);
               }});
  for (int f = 1; f <= 5; ++f)
    s.push_back({"shinyLayer02Frame0" + std::to_string(f), 100, 100, [f](cairo_t* cr) {
                   if (f == 1) return;  // the long rest between sweeps shows nothing
                   cairo_arc(cr, 50, 50, 34, 0, 2 * kPi);
                   cairo_clip(cr);
                   // Frames 2 to 5 put the band's centre at x = 10, 37, 64 and 91. The clipped
                   // disc runs from 16 to 84, so the tilted band shows at one rim first and leaves
                   // at the other.
                   cairo_translate(cr, 10 + (f - 2) * 27, 50);
                   cairo_rotate(cr, 0.6);
                   cairo_rectangle(cr, -7, -60, 14, 120);
                   setColour(cr, {1, 1, 1, 0.8});
                   cairo_fill(cr);
                 }});
  // The seeds are 713, 726, 739 and 752, one shape for each still.
  for (int f = 1; f <= 4; ++f)
    s.push_back({"shareSplat" + two(f), 130, 110,
                 [f](cairo_t* cr) { splatStill(cr, 130, 110, 700 + f * 13); }});

  s.push_back({"newMulpableContainer", 290, 130, [](cairo_t* cr) {
                 // A ribbon frame around the reveal text; its middle stays clear.
                 roundedRectPath(cr, 6, 10, 278, 110, 22);
                 setColour(cr, kInk);
                 cairo_set_line_width(cr, 9);
                 cairo_stroke_preserve(cr);
                 setColour(cr, hex(0xF6C945));
                 cairo_set_line_width(cr, 5);
                 cairo_stroke(cr);
                 for (double x : {20.0, 270.0})
                   for (double y : {18.0, 112.0}) {
                     starPath(cr, x, y, 12, 5, 5, 0);
                     fillAndOutline(cr, hex(0xFFD447), kInk, 2.5);
                   }
               }});
  s.push_back({"newMulpableUnlocked", 240, 30, [](cairo_t* cr) {
                 textBanner(cr, 240, 30, "NEW MULPABLE UNLOCKED!", hex(0x7DC242));
               }});
  s.push_back({"select", 88, 88, [](cairo_t* cr) {
                 // A dashed ring with four pointers round the chosen icon.
                 cairo_arc(cr, 44, 44, 34, 0, 2 * kPi);
                 const double dash[] = {9, 5};
                 cairo_set_dash(cr, dash, 2, 0);
                 setColour(cr, kInk);
                 cairo_set_line_width(cr, 3.5);
                 cairo_stroke(cr);
                 // Back to a solid line, or the outlines of the pointers would come out dashed
                 // too.
                 cairo_set_dash(cr, nullptr, 0, 0);
                 for (int i = 0; i < 4; ++i) {
                   cairo_save(cr);
                   cairo_translate(cr, 44, 44);
                   cairo_rotate(cr, i * kPi / 2);
                   // The pointer's tip lies at 33, just inside the ring of radius 34, and its base
                   // at 41, so all four point inwards as the loop turns them by quarter circles.
                   cairo_move_to(cr, 33, 0);
                   cairo_line_to(cr, 41, -5);
                   cairo_line_to(cr, 41, 5);
                   cairo_close_path(cr);
                   cairo_restore(cr);
                   fillAndOutline(cr, hex(0xF26B4F), kInk, 1.5);
                 }
               }});
  s.push_back({"loader", 214, 22, [](cairo_t* cr) {
                 // The frame round the 202 x 10 loading bar the game grows inside it.
                 outlinedRoundedRect(cr, 2, 2, 210, 18, 9, hex(0xF4F4EB, 0.6), kInk, 3);
               }});
  s.push_back({"textContainer", 270, 120, [](cairo_t* cr) { panel(cr, 270, 120); }});
  s.push_back({"firework", 16, 46, [](cairo_t* cr) {
                 // A rocket, nose up; the game hangs it from its top edge.
                 cairo_move_to(cr, 8, 2);
                 cairo_curve_to(cr, 14, 8, 13, 12, 13, 14);
                 cairo_line_to(cr, 3, 14);
                 cairo_curve_to(cr, 3, 12, 2, 8, 8, 2);
                 cairo_close_path(cr);
                 fillAndOutline(cr, hex(0xF26B4F), kInk, 2);
                 // The body starts at y = 14 where the nose ends, and its outline covers the seam.
                 // It ends at 32, where the stick begins.
                 outlinedRoundedRect(cr, 3, 14, 10, 18, 1.5, hex(0xF4F4EB), kInk, 2);
                 outlinedRoundedRect(cr, 3, 20, 10, 4, 0, hex(0x4FA8E0), kInk, 1);
                 cairo_move_to(cr, 8, 32);
                 cairo_line_to(cr, 8, 44);
                 setColour(cr, hex(0x8A5A3B));
                 cairo_set_line_width(cr, 2);
                 cairo_stroke(cr);
               }});
  return s;
}

}  // namespace assetgen::sheets
