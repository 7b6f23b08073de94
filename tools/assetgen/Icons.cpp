#include "tools/assetgen/Icons.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "tools/assetgen/Draw.h"

namespace assetgen {

namespace {

using draw::hex;

// Drawn on a 64 by 64 canvas; the context is scaled to the icon's pixels.
void drawFace(cairo_t* cr, double outline) {
  // Leaf and stem behind the fruit.
  cairo_save(cr);
  cairo_translate(cr, 38, 11);
  cairo_rotate(cr, -0.5);
  draw::ellipsePath(cr, 0, 0, 9, 4.2);
  draw::fillAndOutline(cr, hex(0x6cc24a), draw::kInk, outline);
  cairo_restore(cr);
  draw::outlinedRoundedRect(cr, 29.5, 6, 5, 9, 2, hex(0x8a5a2b), draw::kInk, outline);

  // The body: a round orange with its soft shine.
  draw::ellipsePath(cr, 32, 36, 25, 24);
  draw::fillVertical(cr, hex(0xffb347), hex(0xf07f1a), 12, 60);
  draw::ellipsePath(cr, 32, 36, 25, 24);
  cairo_set_line_width(cr, outline);
  draw::setColour(cr, draw::kInk);
  cairo_stroke(cr);
  draw::highlight(cr, 22, 24, 8, 5, 0.5);

  // Eyes: white with big dark pupils looking up, a glint in each.
  for (double x : {23.0, 41.0}) {
    draw::ellipsePath(cr, x, 34, 5.5, 6.5);
    draw::fillAndOutline(cr, draw::kWhite, draw::kInk, outline * 0.7);
    draw::ellipsePath(cr, x + 0.8, 33, 3.2, 3.8);
    draw::setColour(cr, draw::kInk);
    cairo_fill(cr);
    draw::ellipsePath(cr, x + 1.8, 31.6, 1.1, 1.1);
    draw::setColour(cr, draw::kWhite);
    cairo_fill(cr);
  }
  // Rosy cheeks.
  for (double x : {15.0, 49.0}) {
    draw::ellipsePath(cr, x, 43, 4, 2.5);
    draw::setColour(cr, hex(0xe8505b, 0.45));
    cairo_fill(cr);
  }
  // An open smile.
  cairo_new_path(cr);
  cairo_move_to(cr, 24, 44);
  cairo_curve_to(cr, 27, 53, 37, 53, 40, 44);
  cairo_close_path(cr);
  draw::fillAndOutline(cr, hex(0x7a2430), draw::kInk, outline * 0.8);
}

bool writeIcon(const std::filesystem::path& file, int size) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, size / 64.0, size / 64.0);
  // Small icons keep their outline at least a pixel wide, so the face still reads.
  const double outline = std::max(draw::kOutline, 64.0 / size);
  drawFace(cr, outline);
  cairo_destroy(cr);
  const cairo_status_t st = cairo_surface_write_to_png(s, file.string().c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    std::cerr << "assetgen: icons: cannot write " << file << ": " << cairo_status_to_string(st)
              << "\n";
    return false;
  }
  return true;
}

}  // namespace

bool writeIcons(const std::filesystem::path& shareDir) {
  const auto dir = shareDir / "icons";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  bool ok = true;
  for (int size : kIconSizes)
    ok = writeIcon(dir / ("quorvel-" + std::to_string(size) + ".png"), size) && ok;
  std::cout << "assetgen: icons: " << std::size(kIconSizes) << " sizes written\n";
  return ok;
}

}  // namespace assetgen
