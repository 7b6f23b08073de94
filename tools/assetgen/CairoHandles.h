#pragma once
// Single owners for Cairo's surfaces and contexts; copying is deleted, moving hands over.

#include <cairo.h>

#include <memory>

namespace assetgen {

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextDeleter>;

// A transparent ARGB32 image of w x h pixels.
inline CairoSurface makeImage(int w, int h) {
  return CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
}
inline CairoContext makeContext(cairo_surface_t* surface) {
  return CairoContext(cairo_create(surface));
}

}  // namespace assetgen
