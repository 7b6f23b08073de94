/*
 * Collects the wanted frames, sizes a grid image to hold them, draws each one scaled into its cell
 * with its name below, and writes the PNG. The frames are borrowed by pointer from the jobs, which
 * therefore have to stay unchanged during the call.
 */
#include "tools/assetgen/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "tools/assetgen/Draw.h"

namespace assetgen {

namespace {
constexpr int kCell = 150;     // cell size in pixels
constexpr int kLabel = 16;     // room for the name under the picture
constexpr int kColumns = 10;
}  // namespace

bool writeContactSheet(const std::vector<SheetJob>& jobs, const std::string& onlySheet,
                       const std::filesystem::path& file) {
  std::vector<const FrameSpec*> frames;
  for (const SheetJob& job : jobs)
    if (onlySheet.empty() || job.name == onlySheet)
      for (const FrameSpec& f : job.frames) frames.push_back(&f);
  if (frames.empty()) {
    std::cerr << "assetgen: no frames for sheet '" << onlySheet << "'\n";
    return false;
  }
  // Rounds up, so 23 frames take (23 + 9) / 10 = 3 rows.
  const int rows = static_cast<int>((frames.size() + kColumns - 1) / kColumns);
  CairoSurface surface = makeImage(kColumns * kCell, rows * (kCell + kLabel));
  CairoContext context = makeContext(surface.get());
  cairo_t* cr = context.get();
  // The menus' cream background, so light art stays visible; a grey check shows transparency.
  cairo_set_source_rgb(cr, 0.957, 0.957, 0.922);
  cairo_paint(cr);
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameSpec& f = *frames[i];
    const double x0 = static_cast<double>(i % kColumns) * kCell;
    const double y0 = static_cast<double>(i / kColumns) * (kCell + kLabel);
    const double inner = kCell - 10;
    // The tighter side decides: a 100 x 50 frame gets min(2, 1.4, 2.8) = 1.4, while a 30 x 26 one
    // stops at 2.
    const double s = std::min({2.0, inner / f.width, inner / f.height});
    const double ox = x0 + (kCell - f.width * s) / 2, oy = y0 + (kCell - f.height * s) / 2;
    cairo_save(cr);
    cairo_rectangle(cr, ox, oy, f.width * s, f.height * s);
    cairo_set_source_rgba(cr, 0.6, 0.65, 0.7, 0.35);
    cairo_fill(cr);
    cairo_translate(cr, ox, oy);
    cairo_scale(cr, s, s);
    cairo_rectangle(cr, 0, 0, f.width, f.height);
    // Clipping keeps a drawer from spilling into neighbouring cells. The restore below lifts the
    // clip and the scale, so the label is placed in sheet pixels.
    cairo_clip(cr);
    if (f.draw) f.draw(cr);
    cairo_restore(cr);
    draw::label(cr, f.name, x0 + kCell / 2.0, y0 + kCell + kLabel / 2.0 - 2, 10, draw::kInk);
  }
  cairo_surface_flush(surface.get());
  if (cairo_surface_write_to_png(surface.get(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::cerr << "assetgen: cannot write " << file << "\n";
    return false;
  }
  return true;
}

}  // namespace assetgen
