/*
 * Produces a sheet's description, its pixels and its cache hash from one frame table and one 1x
 * layout. Entry i of the table is paired with entry i of the layout throughout, so both must come
 * from the same table in the same order. Description and drawing multiply the same 1x numbers by
 * the scale, which keeps the described rectangles on the drawn pixels.
 */
#include "tools/assetgen/SheetWriter.h"

#include <cassert>

namespace assetgen {

namespace {

// FNV-1a, 64 bit: stable across runs and machines, plenty for a cache key.
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  // The terminating zero is hashed too, so "ab" then "c" differs from "a" then "bc".
  void add(const std::string& s) { add(s.data(), s.size() + 1); }
  void add(int v) { add(&v, sizeof v); }
};

}  // namespace

std::string scaleSuffix(int scale) {
  assert(scale == 1 || scale == 2 || scale == 4);
  return scale == 1 ? "" : "@" + std::to_string(scale) + "x";
}

nlohmann::json describeSheet(const SheetSpec& frames, const SheetLayout& layout, int scale) {
  assert(frames.size() == layout.frames.size());
  nlohmann::json list = nlohmann::json::array();
  nlohmann::json index = nlohmann::json::object();
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameRect& r = layout.frames[i];
    list.push_back({{"x", r.x * scale},
                    {"y", r.y * scale},
                    {"width", r.width * scale},
                    {"height", r.height * scale}});
    // Names must be unique: a repeated one would keep only its last index.
    index[frames[i].name] = static_cast<int>(i + 1);
  }
  return {{"frames", list},
          {"sheetContentWidth", layout.width * scale},
          {"sheetContentHeight", layout.height * scale},
          {"frameIndex", index}};
}

CairoSurface renderSheet(const SheetSpec& frames, const SheetLayout& layout, int scale) {
  CairoSurface surface = makeImage(layout.width * scale, layout.height * scale);
  CairoContext cr = makeContext(surface.get());
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameRect& r = layout.frames[i];
    cairo_save(cr.get());
    // Scaling comes before translating so that r.x stays in 1x units: at scale 2, x = 34 lands on
    // pixel 68.
    cairo_scale(cr.get(), scale, scale);
    cairo_translate(cr.get(), r.x, r.y);
    // The clip keeps every drawer inside its own rectangle, whatever it draws.
    cairo_rectangle(cr.get(), 0, 0, r.width, r.height);
    cairo_clip(cr.get());
    cairo_new_path(cr.get());
    // A frame without a drawer still keeps its place in the sheet.
    if (frames[i].draw) frames[i].draw(cr.get());
    cairo_restore(cr.get());
  }
  cairo_surface_flush(surface.get());
  return surface;
}

std::uint64_t sheetFingerprint(const SheetSpec& frames, const SheetLayout& layout,
                               cairo_surface_t* image1x) {
  Fnv fnv;
  // Hashing the version makes a bump change the fingerprint even when the 1x pixels stay the same.
  fnv.add(std::string(kSpriteGeneratorVersion));
  for (const FrameSpec& f : frames) {
    fnv.add(f.name);
    fnv.add(f.width);
    fnv.add(f.height);
  }
  fnv.add(layout.width);
  fnv.add(layout.height);
  // Cairo must finish pending drawing before the pixel memory is read directly.
  cairo_surface_flush(image1x);
  const unsigned char* data = cairo_image_surface_get_data(image1x);
  const int stride = cairo_image_surface_get_stride(image1x);
  const int height = cairo_image_surface_get_height(image1x);
  if (data) fnv.add(data, static_cast<size_t>(stride) * height);
  return fnv.h;
}

}  // namespace assetgen
