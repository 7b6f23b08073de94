// The `splats` sheet: three juice splat animations of 19 frames each ("shareSplat01_00000" ..
// "shareSplat03_00018"). Each bursts out over the first frames, then its drips run down and its
// specks settle. Drawn white: the game tints every splat with the character's juice.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Sheets.h"

namespace assetgen::sheets {

namespace {

using namespace draw;
constexpr double kPi = std::numbers::pi;
constexpr int kFrames = 19;
constexpr int kSize = 128;

struct Drip {
  double x, startY, length, width;
};
struct Speck {
  double angle, distance, radius;
};

// What one variant is made of; every frame draws a stage of the same splat.
struct SplatPlan {
  std::uint32_t seed;
  double radius;
  std::vector<Drip> drips;
  std::vector<Speck> specks;
};

SplatPlan plan(int variant) {
  SplatPlan p;
  p.seed = 900 + variant * 37;
  Rng rng(p.seed);
  p.radius = kSize * rng.range(0.2, 0.25);
  const int drips = 3 + variant;
  for (int i = 0; i < drips; ++i) {
    const double x = kSize / 2.0 + rng.range(-0.8, 0.8) * p.radius;
    p.drips.push_back({x, kSize / 2.0 + p.radius * 0.5, rng.range(14, 40), rng.range(3, 6)});
  }
  for (int i = 0; i < 10 + variant * 2; ++i)
    p.specks.push_back({rng.range(0, 2 * kPi), rng.range(1.25, 1.9), rng.range(1.5, 4.5)});
  return p;
}

double easeOut(double t) { return 1 - (1 - t) * (1 - t); }

void drawSplat(cairo_t* cr, const SplatPlan& p, int frame) {
  const double c = kSize / 2.0;
  // Burst: the body grows over the first six frames; drips run over the rest.
  const double burst = easeOut(std::min(1.0, (frame + 1) / 6.0));
  const double run = std::clamp((frame - 4) / 14.0, 0.0, 1.0);
  setColour(cr, kWhite);
  blobPath(cr, c, c, p.radius * (0.35 + 0.65 * burst), 10, 0.35, p.seed);
  cairo_fill(cr);
  for (const Speck& s : p.specks) {
    const double d = p.radius * s.distance * (0.4 + 0.6 * burst);
    const double fall = run * 6;
    const double r = s.radius * (0.5 + 0.5 * burst);
    // A speck thrown far, or one that has run down, stops a pixel short of the frame's edge.
    const double lo = r + 1, hi = kSize - r - 1;
    cairo_new_sub_path(cr);
    cairo_arc(cr, std::clamp(c + std::cos(s.angle) * d, lo, hi),
              std::clamp(c + std::sin(s.angle) * d + fall, lo, hi), r, 0, 2 * kPi);
  }
  cairo_fill(cr);
  if (run <= 0) return;
  for (const Drip& d : p.drips) {
    const double len = d.length * easeOut(run);
    const double bottom = std::min(d.startY + len, kSize - d.width - 1.0);
    cairo_move_to(cr, d.x - d.width / 2, d.startY - 4);
    cairo_line_to(cr, d.x - d.width / 2, bottom);
    cairo_arc_negative(cr, d.x, bottom, d.width / 2, kPi, 0);
    cairo_line_to(cr, d.x + d.width / 2, d.startY - 4);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, d.x, bottom + 0.5, d.width * 0.7, 0, 2 * kPi);  // the bead at the tip
    cairo_fill(cr);
  }
}

}  // namespace

SheetSpec splatsSheet() {
  SheetSpec s;
  for (int variant = 1; variant <= 3; ++variant) {
    const SplatPlan p = plan(variant);
    for (int f = 0; f < kFrames; ++f) {
      const std::string number = (f < 10 ? "0" : "") + std::to_string(f);
      s.push_back({"shareSplat0" + std::to_string(variant) + "_000" + number, kSize, kSize,
                   [p, f](cairo_t* cr) { drawSplat(cr, p, f); }});
    }
  }
  return s;
}

}  // namespace assetgen::sheets
