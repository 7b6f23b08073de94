// The `game` sheet: hazards (anvil, bomb, rocket, laser parts), the mulper (saw disc, teeth,
// buffing cloth, juice stains, arms and launcher), flies, face parts, the Christmas hat,
// clouds and snow, juice and particles. Drawn white because the game tints them: the saw disc
// ("text"), its stains (juice), clouds, snow, juice blobs, particles and the big eye backing.
// Art that turns with its object points right at rotation 0 (rocket, emitter, beam); arms
// reach left from their hub end at the right edge.

#include <cmath>
#include <numbers>

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Sheets.h"

namespace assetgen::sheets {

namespace {

using namespace draw;
constexpr double kPi = std::numbers::pi;

const Rgb kSteel = hex(0xB8C2CC), kDarkSteel = hex(0x6E7A86), kFlame = hex(0xF39C33),
          kLaser = {0.965, 0.831, 0.161, 1};

void bolt(cairo_t* cr, double x, double y, double r) {
  outlinedCircle(cr, x, y, r, kSteel, kInk, 1.5);
}

// The rocket, nose to the right; `flame` 1..3 flickers the exhaust.
void missile(cairo_t* cr, int w, int h, int flame) {
  const double cy = h / 2.0;
  // flame indexes this table from 1, so it must be 1, 2 or 3. The tip of the exhaust lands at x =
  // 10, 4 or 13.
  const double len[] = {12, 18, 9};
  cairo_move_to(cr, 22, cy - 5);
  cairo_line_to(cr, 22 - len[flame - 1], cy);
  cairo_line_to(cr, 22, cy + 5);
  cairo_close_path(cr);
  fillAndOutline(cr, kFlame, hex(0xF26B4F), 1.5);
  // Parts are painted back to front: the fins cover the base of the flame, and the body then
  // covers the middle of the fins.
  cairo_move_to(cr, 26, cy - 7);
  cairo_line_to(cr, 20, cy - 12);
  cairo_line_to(cr, 20, cy + 12);
  cairo_line_to(cr, 26, cy + 7);
  cairo_close_path(cr);
  fillAndOutline(cr, hex(0xF26B4F), kInk, 2);
  cairo_move_to(cr, 24, cy - 7);
  cairo_line_to(cr, w - 18, cy - 7);
  // Both curves meet at (w - 3, cy) with vertical tangents, which rounds the nose. The 3 px margin
  // leaves room for half of the 2.5 px outline.
  cairo_curve_to(cr, w - 8, cy - 7, w - 3, cy - 2, w - 3, cy);
  cairo_curve_to(cr, w - 3, cy + 2, w - 8, cy + 7, w - 18, cy + 7);
  cairo_line_to(cr, 24, cy + 7);
  cairo_close_path(cr);
  fillAndOutline(cr, hex(0xF4F4EB), kInk, 2.5);
  cairo_rectangle(cr, w - 30, cy - 6, 5, 12);
  setColour(cr, hex(0xF26B4F));
  cairo_fill(cr);
  highlight(cr, w / 2.0, cy - 3.5, 12, 1.5, 0.8);
}

void bomb(cairo_t* cr, int w, int h, int frame) {
  // The ball sits left of and below the middle to make room for cap and fuse. In a 60 x 72 frame
  // its centre is (27, 42), and the fuse ends at (51, 6), where the spark is drawn.
  const double cx = w / 2.0 - 3, cy = h / 2.0 + 6, r = 22;
  // Drawn before the ball, which then hides the lower part of the cap.
  outlinedRoundedRect(cr, cx + 8, cy - r - 4, 12, 9, 2, kDarkSteel, kInk, 2.5);
  cairo_move_to(cr, cx + 14, cy - r - 4);
  cairo_curve_to(cr, cx + 16, cy - r - 12, cx + 22, cy - r - 10, cx + 24, cy - r - 14);
  setColour(cr, hex(0x8A5A3B));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  outlinedCircle(cr, cx, cy, r, hex(0x3D3F4A));
  highlight(cr, cx - 8, cy - 9, 7, 4, 0.35);
  // The two frames differ in the spark's size, number of points and rotation: 6 points turned by
  // 17 degrees, then 5 points turned by 34.
  starPath(cr, cx + 24, cy - r - 14, frame == 1 ? 7 : 5, 2.5, frame == 1 ? 6 : 5, frame * 17);
  fillAndOutline(cr, hex(0xFFE979), kFlame, 1.5);
}

// The saw disc: plain white (tinted with the ink colour), spokes cut out, a hub.
void sawDisc(cairo_t* cr, double size) {
  const double c = size / 2;
  cairo_arc(cr, c, c, c - 2, 0, 2 * kPi);
  setColour(cr, kWhite);
  cairo_fill(cr);
  cairo_arc(cr, c, c, c - 14, 0, 2 * kPi);
  setColour(cr, hex(0xDDDDDD));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // CLEAR erases what is already painted, so the disc and ring must come first. The operator has
  // to go back to OVER before the hub, or the hub would be erased as well.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  for (int i = 0; i < 5; ++i) {
    const double a = i * 2 * kPi / 5;
    // The five holes are separate sub-paths, 72 degrees apart, and one fill cuts them all. At size
    // 168 each has a radius of about 10.9 and lies 42 from the centre.
    cairo_new_sub_path(cr);
    cairo_arc(cr, c + std::cos(a) * c * 0.5, c + std::sin(a) * c * 0.5, c * 0.13, 0, 2 * kPi);
  }
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  outlinedCircle(cr, c, c, c * 0.18, hex(0xCCCCCC), hex(0x999999), 3);
}

// Teeth round the disc's rim: `hooked` for the second pattern.
void sawTeeth(cairo_t* cr, double size, bool hooked) {
  // At size 188 the teeth run from radius 75.2 to 91. Half of the 3 px outline brings that to
  // 92.5, still inside the frame's 94.
  const double c = size / 2, inner = c * 0.8, outer = c - 3;
  const int teeth = hooked ? 16 : 24;
  cairo_new_sub_path(cr);
  for (int i = 0; i < teeth; ++i) {
    const double a0 = i * 2 * kPi / teeth, a1 = (i + 1) * 2 * kPi / teeth;
    // Each tooth starts on the inner circle at a0, climbs to the outer circle at a1 and drops
    // straight back along the radius. With 24 teeth one step is 15 degrees, with 16 it is 22.5.
    cairo_line_to(cr, c + std::cos(a0) * inner, c + std::sin(a0) * inner);
    if (hooked) {
      // Both control points lie on the outer circle, so the back of the tooth bulges outwards but
      // cannot pass that radius.
      cairo_curve_to(cr, c + std::cos(a0 + 0.05) * outer, c + std::sin(a0 + 0.05) * outer,
                     c + std::cos(a1 - 0.1) * outer, c + std::sin(a1 - 0.1) * outer,
                     c + std::cos(a1) * outer, c + std::sin(a1) * outer);
    } else {
      cairo_line_to(cr, c + std::cos(a1) * outer, c + std::sin(a1) * outer);
    }
    cairo_line_to(cr, c + std::cos(a1) * inner, c + std::sin(a1) * inner);
  }
  cairo_close_path(cr);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, c, c, inner - 6, 2 * kPi, 0);
  // Even-odd filling turns the inner circle into a hole, so a ring with teeth is left and the disc
  // can show through. The default winding rule is put back straight after.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  fillAndOutline(cr, kSteel, kInk, 3);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // A glint on the upper left, on radius inner - 3, midway between the hole's edge and the foot of
  // the teeth.
  cairo_arc(cr, c, c, inner - 3, -2.6, -1.6);
  setColour(cr, {1, 1, 1, 0.6});
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

// The buffing wheel: rings of soft cloth round a small hub.
void ragWheel(cairo_t* cr, double size) {
  const double c = size / 2;
  // At size 196 the radius is 89 and a bump reaches at most 89 * 1.08 = 96.1, which with half of
  // the 3 px outline still fits inside 98. The smaller rings go on top, each with its own lobes
  // and seed.
  blobPath(cr, c, c, c - 9, 14, 0.08, 5);
  fillAndOutline(cr, hex(0x9FD3F0));
  blobPath(cr, c, c, c * 0.68, 12, 0.08, 9);
  fillAndOutline(cr, hex(0xBFE3F7), kInk, 2);
  blobPath(cr, c, c, c * 0.42, 10, 0.08, 13);
  fillAndOutline(cr, hex(0xDFF1FB), kInk, 2);
  outlinedCircle(cr, c, c, c * 0.14, kSteel);
  highlight(cr, c - c * 0.4, c - c * 0.5, c * 0.25, c * 0.1, 0.5);
}

// Juice on the blade (white: tinted with the character's juice).
void stain(cairo_t* cr, double size, int level) {
  // The seed depends on the level alone, so each level has its own scatter and it comes out the
  // same in every run. Adding or reordering the draws below would move the drops.
  Rng rng(level * 31 + 7);
  const double c = size / 2;
  setColour(cr, kWhite);
  const int drops = level == 1 ? 6 : 14;
  for (int i = 0; i < drops; ++i) {
    const double a = rng.range(0, 2 * kPi), d = rng.range(c * 0.35, c * 0.85);
    const double r = rng.range(5, level == 1 ? 10 : 18);
    // A blob reaches 1.4 times its radius: drops near the rim are pulled in to stay on the disc.
    const double reach = std::min(d, c - 1 - r * 1.4);
    // With size 168 and r = 18, reach is at most 84 - 1 - 25.2 = 57.8, although d can be up to
    // 71.4. The shape seeds run from 150 to 155 for level 1 and from 200 to 213 for level 2, so no
    // two drops share one.
    blobPath(cr, c + std::cos(a) * reach, c + std::sin(a) * reach, r, 6, 0.4,
             100 + i + level * 50);
    cairo_fill(cr);
  }
  // The heavier level also gets a 10 px band round the disc, from radius 62.2 to 72.2 at size 168.
  if (level == 2) {
    cairo_arc(cr, c, c, c * 0.8, 0, 2 * kPi);
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
  }
}

// A mechanical arm: mount at the left, hub joint at the right end.
void arm(cairo_t* cr, int w, int h) {
  // The 2 px left on each side hold the outline. The corner radius t / 2 makes both ends of the
  // arm half circles.
  const double t = h - 4;
  outlinedRoundedRect(cr, 2, 2, w - 4, t, t / 2, kDarkSteel);
  // A lighter stripe along the upper part gives the metal its shine; the outline width 0 leaves it
  // without a rim.
  outlinedRoundedRect(cr, 6, 2 + t * 0.25, w - 12, t * 0.22, t * 0.1, kSteel, kInk, 0);
  const double r = t * 0.28;
  // Bolts are at least 40 px apart, further on a thick arm. For 179 x 36, t is 32 and they fall at
  // x = 18, 82 and 146; for 494 x 18, t is 14 and they run from 9 to 449 in steps of 40.
  for (double x = 2 + t / 2; x < w - t; x += std::max(40.0, t * 2)) bolt(cr, x, h / 2.0, r);
  // The joint bolt is a fifth larger and sits at the centre of the rounded right end.
  bolt(cr, w - 2 - t / 2, h / 2.0, r * 1.2);
}

void launcher(cairo_t* cr, int w, int h) {
  // The arm to the housing, then a tube whose mouth is the right end.
  outlinedRoundedRect(cr, 2, h / 2.0 - 9, 70, 18, 9, kDarkSteel);
  // Overlaps the arm, which reaches x = 72, so no gap shows where the two meet.
  outlinedRoundedRect(cr, 56, 12, 70, h - 24, 12, hex(0x7DC242));
  cairo_rectangle(cr, 62, 22, 58, 8);
  setColour(cr, hex(0xF6C945));
  cairo_fill(cr);
  // These two slanted marks are left on the path without a stroke of their own. The outline of the
  // tube below strokes them in ink, so a call in between that clears the path would lose them.
  for (double y : {22.0, 26.0}) {
    cairo_move_to(cr, 64 + (y - 22) * 3, y + 8);
    cairo_line_to(cr, 72 + (y - 22) * 3, y);
  }
  outlinedRoundedRect(cr, 110, h / 2.0 - 18, w - 112, 36, 6, kSteel);
  // The rim of the mouth is 44 high against the tube's 36 and is drawn over its end.
  outlinedRoundedRect(cr, w - 12, h / 2.0 - 22, 10, 44, 3, kDarkSteel);
  bolt(cr, 70, h - 20, 4);
  bolt(cr, 112, h - 20, 4);
}

void laserEmitter(cairo_t* cr, int w, int h) {
  const double cy = h / 2.0;
  outlinedRoundedRect(cr, 4, 6, 70, h - 12, 10, hex(0x5C6670));
  // The barrel starts 4 px inside the housing and is painted after it, which hides the joint. The
  // muzzle overlaps the barrel in the same way.
  outlinedRoundedRect(cr, 70, cy - 12, w - 82, 24, 4, kSteel);
  outlinedRoundedRect(cr, w - 16, cy - 16, 12, 32, 4, kDarkSteel);
  outlinedCircle(cr, 30, cy, 10, hex(0xF26B4F));
  highlight(cr, 27, cy - 4, 4, 2, 0.6);
  // The three ring lines are collected in one path and stroked together after the loop.
  for (double x : {82.0, 92.0, 102.0}) {
    cairo_move_to(cr, x, cy - 12);
    cairo_line_to(cr, x, cy + 12);
  }
  setColour(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void glow(cairo_t* cr, double size, double strength) {
  const double c = size / 2;
  // The gradient ends with alpha 0 at the frame's half width. Cairo extends that last stop
  // outwards, so painting the whole frame leaves the corners transparent.
  cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, c);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, strength);
  cairo_pattern_add_color_stop_rgba(p, 0.3, kLaser.r, kLaser.g, kLaser.b, strength);
  cairo_pattern_add_color_stop_rgba(p, 1, kLaser.r, kLaser.g, kLaser.b, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

// One beam piece (anchored at its left end); the frames ripple differently.
void beam(cairo_t* cr, int w, int h, int frame) {
  const double cy = h / 2.0;
  // Builds one closed band: the upper edge from left to right, then the lower edge back. The edges
  // use different wave lengths and frame shifts, so the thickness changes from frame to frame. The
  // upper edge ends exactly at w just when w is a multiple of 4, as 200 is.
  auto edge = [&](double amp, double phase, double half) {
    cairo_move_to(cr, 0, cy - half);
    for (int x = 0; x <= w; x += 4)
      cairo_line_to(cr, x, cy - half - amp * std::sin(x * 0.12 + phase + frame * 2.1));
    for (int x = w; x >= 0; x -= 4)
      cairo_line_to(cr, x, cy + half + amp * std::sin(x * 0.1 + phase * 1.7 + frame * 1.3));
    cairo_close_path(cr);
  };
  // The layers go from widest to narrowest: a translucent glow, the solid colour, a white core. At
  // h = 34 the glow reaches 11.56 + 2.5 = 14.06 from the middle, within the 17 available.
  edge(2.5, 0, h * 0.34);
  setColour(cr, {kLaser.r, kLaser.g, kLaser.b, 0.55});
  cairo_fill(cr);
  edge(1.5, 1, h * 0.2);
  setColour(cr, kLaser);
  cairo_fill(cr);
  edge(0.8, 2, h * 0.08);
  setColour(cr, kWhite);
  cairo_fill(cr);
}

void fly(cairo_t* cr, int w, int h, int frame) {
  const double cx = w / 2.0, cy = h / 2.0 + 3;
  // Frames 1 and 2 are the wing beat, raised and lowered; frame 3 has no body.
  if (frame != 3) {
    const double lift = frame == 1 ? -7 : -2;
    for (double side : {-1.0, 1.0}) {
      // The wings come before the body, which then covers their roots.
      ellipsePath(cr, cx + side * 6, cy + lift, 6, 4);
      fillAndOutline(cr, hex(0xDDEEFF, 0.8), kInk, 1.5);
    }
    ellipsePath(cr, cx, cy, 7, 5.5);
    fillAndOutline(cr, hex(0x3D3F4A), kInk, 1.5);
    outlinedCircle(cr, cx + 6, cy - 1, 3, hex(0xE04A3C), kInk, 1.2);
  } else {
    // The wing flash: bright wings only, shown over the fly when it changes direction.
    for (double side : {-1.0, 1.0}) {
      ellipsePath(cr, cx + side * 7, cy - 5, 7, 4.5);
      fillAndOutline(cr, kWhite, hex(0xBBCCDD), 1);
    }
  }
}

void eye(cairo_t* cr, double size, const std::string& state) {
  const double c = size / 2, r = c - 2;
  // Handled first and left early, because a shut eye has no eyeball. With y pointing down, the arc
  // from 0.2 to pi - 0.2 is the lower part of the circle, so the lid line sags.
  if (state == "shut") {
    cairo_arc(cr, c, c, r * 0.7, 0.2, kPi - 0.2);
    setColour(cr, kInk);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    return;
  }
  // A state that matches none of the names, such as "open", gets this plain eyeball and nothing
  // more. At size 24 the radius is 10 and the outline reaches 11.25, inside the frame's 12.
  outlinedCircle(cr, c, c, r, kWhite, kInk, 2.5);
  if (state == "blink") {
    // The lid comes half down.
    cairo_arc(cr, c, c, r - 1, kPi, 2 * kPi);
    // Closing the half circle draws the straight lower edge of the lid through the middle of the
    // eye.
    cairo_close_path(cr);
    fillAndOutline(cr, hex(0xE8DCC8), kInk, 2);
  } else if (state == "dead") {
    // The arms of the cross have a fixed length of 5 px each way and do not grow with size.
    cairo_move_to(cr, c - 5, c - 5);
    cairo_line_to(cr, c + 5, c + 5);
    cairo_move_to(cr, c + 5, c - 5);
    cairo_line_to(cr, c - 5, c + 5);
    setColour(cr, kInk);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
}

void mouth(cairo_t* cr, int w, int h, const std::string& kind) {
  const double cx = w / 2.0, cy = h / 2.0;
  // These settings serve the kinds drawn as a bare line, closed and sad; the filled kinds set
  // their own colour and width.
  setColour(cr, kInk);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 3);
  if (kind == "closed") {
    cairo_move_to(cr, cx - 8, cy - 1);
    cairo_curve_to(cr, cx - 3, cy + 3, cx + 3, cy + 3, cx + 8, cy - 1);
    cairo_stroke(cr);
  } else if (kind == "happy") {
    cairo_move_to(cr, cx - 11, cy - 5);
    cairo_curve_to(cr, cx - 8, cy + 9, cx + 8, cy + 9, cx + 11, cy - 5);
    cairo_close_path(cr);
    fillAndOutline(cr, hex(0x8C2F2B), kInk, 2.5);
    // The tongue is painted after the mouth's fill and outline, so it lies on top of both.
    ellipsePath(cr, cx, cy + 3, 5, 2);
    setColour(cr, hex(0xF28B8B));
    cairo_fill(cr);
  } else if (kind == "sad") {
    cairo_move_to(cr, cx - 9, cy + 4);
    // The ends lie below the middle and the control points above it, which turns the corners down.
    cairo_curve_to(cr, cx - 4, cy - 4, cx + 4, cy - 4, cx + 9, cy + 4);
    cairo_stroke(cr);
  } else if (kind == "shocked") {
    ellipsePath(cr, cx, cy, 6, 7);
    fillAndOutline(cr, hex(0x8C2F2B), kInk, 2.5);
  } else {  // pain: clenched teeth
    outlinedRoundedRect(cr, cx - 12, cy - 5, 24, 10, 4, kWhite, kInk, 2.5);
    // One line across and three down split the 24 x 10 box into two rows of four teeth, each 6 px
    // wide.
    cairo_move_to(cr, cx - 12, cy);
    cairo_line_to(cr, cx + 12, cy);
    for (double x : {-6.0, 0.0, 6.0}) {
      cairo_move_to(cr, cx + x, cy - 5);
      cairo_line_to(cr, cx + x, cy + 5);
    }
    setColour(cr, kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
}

// A cloud from a few puffs (white with a soft grey belly; the sky colour tints it).
void cloud(cairo_t* cr, int w, int h, std::uint32_t seed) {
  Rng rng(seed);
  // unit() stays below 1, so the cast gives 0, 1 or 2 and a cloud has 4 to 6 puffs.
  const int puffs = 4 + static_cast<int>(rng.unit() * 3);
  cairo_new_path(cr);
  for (int i = 0; i < puffs; ++i) {
    // Puffs sit at the middle of equal slices of the width, and the sine makes the central ones
    // larger. With 4 puffs the outer radius is about 0.26 h and the inner one about 0.34 h, before
    // the random factor of 0.9 to 1.15.
    const double t = (i + 0.5) / puffs;
    const double r = h * (0.2 + 0.15 * std::sin(t * kPi)) * rng.range(0.9, 1.15);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w * (0.14 + 0.72 * t), h * 0.58 - r * 0.3, r, 0, 2 * kPi);
  }
  // The base joins the puffs in one path and is filled with them. All the shapes run in the same
  // direction, so under the winding rule their overlaps stay solid.
  roundedRectPath(cr, w * 0.08, h * 0.5, w * 0.84, h * 0.42, h * 0.21);
  setColour(cr, kWhite);
  cairo_fill(cr);
  // The belly is a narrower bar painted over the lower part of the white base.
  roundedRectPath(cr, w * 0.12, h * 0.76, w * 0.76, h * 0.14, h * 0.07);
  setColour(cr, hex(0xE6E6E6));
  cairo_fill(cr);
}

void snowPile(cairo_t* cr, int w, int h, bool left) {
  cairo_save(cr);
  if (!left) {
    // Mirrors the left pile: together the two calls map x to w - x, so the tall side stands at the
    // right edge of the frame.
    cairo_translate(cr, w, 0);
    cairo_scale(cr, -1, 1);
  }
  cairo_move_to(cr, 0, 4);
  cairo_curve_to(cr, w * 0.35, 2, w * 0.6, h * 0.45, w - 2, h - 2);
  cairo_line_to(cr, 0, h - 2);
  cairo_close_path(cr);
  fillVertical(cr, kWhite, hex(0xDCEBF4), 0, h);
  // fillVertical has consumed the path, so the slope is traced again. It is left open here, which
  // keeps the line off the side and the bottom.
  cairo_move_to(cr, 0, 4);
  cairo_curve_to(cr, w * 0.35, 2, w * 0.6, h * 0.45, w - 2, h - 2);
  setColour(cr, hex(0xB7CFDD));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

// Lists the frames without drawing anything: each lambda runs later, so it captures its numbers by
// value. A frame's size appears both in the entry and in the drawer's arguments, and the two have
// to change together.
SheetSpec gameSheet() {
  SheetSpec s;
  s.push_back({"anvil", 112, 80, [](cairo_t* cr) {
                 // The outline runs clockwise from the top left: the flat face, the right end, in
                 // to the waist at y = 48, out to the foot, and back up into the curved horn on
                 // the left.
                 cairo_move_to(cr, 4, 10);
                 cairo_line_to(cr, 96, 10);
                 cairo_curve_to(cr, 108, 10, 110, 16, 108, 20);
                 cairo_line_to(cr, 80, 30);
                 cairo_line_to(cr, 72, 48);
                 cairo_line_to(cr, 92, 64);
                 cairo_line_to(cr, 92, 76);
                 cairo_line_to(cr, 18, 76);
                 cairo_line_to(cr, 18, 64);
                 cairo_line_to(cr, 38, 48);
                 cairo_line_to(cr, 30, 30);
                 cairo_curve_to(cr, 14, 28, 4, 22, 4, 10);
                 cairo_close_path(cr);
                 fillAndOutline(cr, hex(0x4A4E57));
                 // A pale line just below the top edge suggests light on the face.
                 cairo_move_to(cr, 10, 13);
                 cairo_line_to(cr, 94, 13);
                 setColour(cr, {1, 1, 1, 0.35});
                 cairo_set_line_width(cr, 3);
                 cairo_stroke(cr);
                 label(cr, "10T", 55, 62, 12, hex(0xB8C2CC));
               }});
  // Frame numbers start at 1 because the drawers test for those values. The fixed "0" in the name
  // suits single digits.
  for (int f = 1; f <= 2; ++f)
    s.push_back({"bombFrame0" + std::to_string(f), 60, 72, [f](cairo_t* cr) { bomb(cr, 60, 72, f); }});
  for (int f = 1; f <= 3; ++f)
    s.push_back({"missileFrame0" + std::to_string(f), 84, 30,
                 [f](cairo_t* cr) { missile(cr, 84, 30, f); }});
  s.push_back({"laserEmitter", 130, 56, [](cairo_t* cr) { laserEmitter(cr, 130, 56); }});
  s.push_back({"laserStage1", 40, 40, [](cairo_t* cr) { glow(cr, 40, 0.7); }});
  // The second stage is twice as wide as the first and at full strength.
  s.push_back({"laserStage2", 80, 80, [](cairo_t* cr) { glow(cr, 80, 1.0); }});
  for (int f = 1; f <= 3; ++f)
    s.push_back({"laserBeamFrame0" + std::to_string(f), 200, 34,
                 [f](cairo_t* cr) { beam(cr, 200, 34, f); }});

  // Arm sizes are the ones the blades are laid out with.
  s.push_back({"mulperArm", 179, 36, [](cairo_t* cr) { arm(cr, 179, 36); }});
  s.push_back({"mulperArmLong", 494, 18, [](cairo_t* cr) { arm(cr, 494, 18); }});
  s.push_back({"mulperLauncher", 188, 89, [](cairo_t* cr) { launcher(cr, 188, 89); }});
  // A sequence blade's body is a circle of radius 85 and a buffing wheel's 95 (at scale 1):
  // the teeth reach just past the first, the cloth just to the second.
  s.push_back({"mulperLayer01", 168, 168, [](cairo_t* cr) { sawDisc(cr, 168); }});
  s.push_back({"mulperLayer02", 188, 188, [](cairo_t* cr) { sawTeeth(cr, 188, false); }});
  // Same size and radii as the first pattern, so the two can stand in for each other on the disc.
  s.push_back({"mulperLayer02V2", 188, 188, [](cairo_t* cr) { sawTeeth(cr, 188, true); }});
  s.push_back({"mulperLayer02Rag", 196, 196, [](cairo_t* cr) { ragWheel(cr, 196); }});
  // The stains share the disc's 168 px frame, so the two line up when laid over each other.
  s.push_back({"mulperLayer03Level01", 168, 168, [](cairo_t* cr) { stain(cr, 168, 1); }});
  s.push_back({"mulperLayer03Level02", 168, 168, [](cairo_t* cr) { stain(cr, 168, 2); }});

  for (int f = 1; f <= 3; ++f)
    s.push_back({"flyFrame0" + std::to_string(f), 30, 26, [f](cairo_t* cr) { fly(cr, 30, 26, f); }});

  // The strings have to match those that eye() compares; "open" is not among them and falls
  // through to the bare eyeball.
  s.push_back({"eye", 24, 24, [](cairo_t* cr) { eye(cr, 24, "open"); }});
  s.push_back({"eyeBlink", 24, 24, [](cairo_t* cr) { eye(cr, 24, "blink"); }});
  s.push_back({"eyeShut", 24, 24, [](cairo_t* cr) { eye(cr, 24, "shut"); }});
  s.push_back({"eyeDead", 24, 24, [](cairo_t* cr) { eye(cr, 24, "dead"); }});
  s.push_back({"eyeBrow", 22, 8, [](cairo_t* cr) {
                 cairo_move_to(cr, 3, 6);
                 cairo_curve_to(cr, 8, 1, 14, 1, 19, 4);
                 setColour(cr, kInk);
                 cairo_set_line_width(cr, 3.5);
                 cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                 cairo_stroke(cr);
               }});
  s.push_back({"eyePupil", 10, 10, [](cairo_t* cr) {
                 // Width 0 turns the rim off, so the outline colour passed here has no effect. The
                 // small white dot up and to the left is the glint.
                 outlinedCircle(cr, 5, 5, 4.5, kInk, kInk, 0);
                 outlinedCircle(cr, 3.6, 3.6, 1.3, kWhite, kWhite, 0);
               }});
  s.push_back({"eyeBig", 100, 100, [](cairo_t* cr) {
                 // Also the round backing of a plain character icon, tinted by the scheme.
                 outlinedCircle(cr, 50, 50, 47, kWhite, hex(0xD8D8D8), 3);
               }});
  s.push_back({"eyeBigPupil", 14, 14, [](cairo_t* cr) {
                 // Doubles as a smoke and debris dot.
                 outlinedCircle(cr, 7, 7, 6.5, hex(0x4A4A4A), kInk, 0);
               }});
  for (const char* kind : {"Closed", "Happy", "Sad", "Shocked", "Pain"}) {
    std::string lower = kind;
    // Lowers the first letter by its ASCII offset, so "Closed" becomes "closed" as mouth()
    // expects. The name keeps the capital: mouthClosed. "pain" is not compared there and is drawn
    // by the final branch.
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    s.push_back({std::string("mouth") + kind, 32, 20,
                 [lower](cairo_t* cr) { mouth(cr, 32, 20, lower); }});
  }
  s.push_back({"christmasHat", 58, 52, [](cairo_t* cr) {
                 cairo_move_to(cr, 8, 40);
                 cairo_curve_to(cr, 14, 20, 28, 6, 46, 8);
                 cairo_curve_to(cr, 40, 18, 44, 30, 50, 40);
                 cairo_close_path(cr);
                 fillAndOutline(cr, hex(0xE0403A));
                 highlight(cr, 26, 20, 6, 3, 0.3);
                 // The brim spans y = 37..49 and is painted after the cone, hiding its lower edge
                 // at 40. The bobble then covers the tip in the same way.
                 outlinedRoundedRect(cr, 4, 37, 50, 12, 6, kWhite);
                 outlinedCircle(cr, 47, 9, 6, kWhite);
               }});

  const int cloudSizes[][2] = {{150, 62}, {200, 80}, {120, 52}, {230, 90}, {170, 70}, {100, 44}};
  // The limit has to match the rows of cloudSizes. Width and height are copied into the lambda
  // because the table is gone once this function returns.
  for (int i = 0; i < 6; ++i)
    s.push_back({"cloud0" + std::to_string(i + 1), cloudSizes[i][0], cloudSizes[i][1],
                 [i, w = cloudSizes[i][0], h = cloudSizes[i][1]](cairo_t* cr) {
                   // Seeds 300, 317 and so on up to 385 give each cloud its own puffs.
                   cloud(cr, w, h, 300 + i * 17);
                 }});
  s.push_back({"snowFlake", 18, 18, [](cairo_t* cr) {
                 setColour(cr, kWhite);
                 cairo_set_line_width(cr, 2.2);
                 cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                 for (int i = 0; i < 3; ++i) {
                   // Three lines through the centre, 60 degrees apart, make six arms. Each reaches
                   // 7.5 plus 1.1 for the round cap, inside the frame's 9.
                   const double a = i * kPi / 3;
                   cairo_move_to(cr, 9 - std::cos(a) * 7.5, 9 - std::sin(a) * 7.5);
                   cairo_line_to(cr, 9 + std::cos(a) * 7.5, 9 + std::sin(a) * 7.5);
                 }
                 cairo_stroke(cr);
                 outlinedCircle(cr, 9, 9, 2.5, kWhite, kWhite, 0);
               }});
  s.push_back({"snowPileLeft", 150, 52, [](cairo_t* cr) { snowPile(cr, 150, 52, true); }});
  s.push_back({"snowPileRight", 150, 52, [](cairo_t* cr) { snowPile(cr, 150, 52, false); }});

  s.push_back({"splodge", 72, 72, [](cairo_t* cr) {
                 // Bumps reach at most 24 * 1.35 = 32.4 from the centre, so they stay inside the
                 // frame's 36. A larger radius or roughness needs a larger frame.
                 blobPath(cr, 36, 36, 24, 9, 0.35, 77);
                 setColour(cr, kWhite);
                 cairo_fill(cr);
               }});
  s.push_back({"splodgeSmall", 24, 24, [](cairo_t* cr) {
                 // Here the limit is 9 * 1.15 = 10.35 of the 12 available.
                 blobPath(cr, 12, 12, 9, 6, 0.15, 5);
                 setColour(cr, kWhite);
                 cairo_fill(cr);
               }});
  s.push_back({"spec01", 10, 10, [](cairo_t* cr) { outlinedCircle(cr, 5, 5, 4, kWhite, kWhite, 0); }});
  s.push_back({"spec02", 8, 8, [](cairo_t* cr) {
                 // Bumps end at 2.8 * 1.3 = 3.64 of the 4 available.
                 blobPath(cr, 4, 4, 2.8, 4, 0.3, 3);
                 setColour(cr, kWhite);
                 cairo_fill(cr);
               }});
  s.push_back({"particle", 20, 20, [](cairo_t* cr) {
                 // A juice drop, its tail to the left (it is turned to its flight direction).
                 cairo_move_to(cr, 2, 10);
                 cairo_curve_to(cr, 8, 5, 11, 3, 14, 3);
                 // The round front of the drop: a half circle from (13, 3) through (20, 10), on
                 // the frame's right edge, to (13, 17).
                 cairo_arc(cr, 13, 10, 7, -kPi / 2, kPi / 2);
                 cairo_curve_to(cr, 11, 17, 8, 15, 2, 10);
                 cairo_close_path(cr);
                 setColour(cr, kWhite);
                 cairo_fill(cr);
               }});
  s.push_back({"shareParticles", 240, 240, [](cairo_t* cr) {
                 // Juice drops scattered round the share picture.
                 Rng rng(55);
                 setColour(cr, kWhite);
                 for (int i = 0; i < 40; ++i) {
                   // A drop lies at most 112 from the centre and has a radius below 7, so it ends
                   // within the frame's 120. The smallest distance of 60 keeps a circle of radius
                   // 53 in the middle free.
                   const double a = rng.range(0, 2 * kPi), d = rng.range(60, 112);
                   cairo_new_sub_path(cr);
                   cairo_arc(cr, 120 + std::cos(a) * d, 120 + std::sin(a) * d, rng.range(2, 7), 0,
                             2 * kPi);
                 }
                 // One fill paints all 40 drops; they run in the same direction, so overlapping
                 // ones stay solid.
                 cairo_fill(cr);
               }});
  return s;
}

}  // namespace assetgen::sheets
