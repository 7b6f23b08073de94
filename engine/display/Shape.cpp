#include "engine/display/Shape.h"

#include <algorithm>
#include <cmath>

#include "engine/display/RenderContext.h"

namespace qv {

Color Shape::fillAt(double y, double top, double bottom) const {
  if (!gradient_) return tint();
  const double span = bottom - top;
  const float t = span > 0 ? static_cast<float>(std::clamp((y - top) / span, 0.0, 1.0)) : 0.f;
  const Color& a = gradient_->top;
  const Color& b = gradient_->bottom;
  // The tint's alpha still fades a gradient shape as a whole.
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          (a.a + (b.a - a.a) * t) * tint().a};
}

void Shape::fillConvex(RenderContext& ctx, const Affine& toPixels, float alpha,
                       const std::vector<Vec2>& local, double top, double bottom) const {
  if (local.size() < 3) return;
  std::vector<SDL_Vertex> verts(local.size());
  for (std::size_t i = 0; i < local.size(); ++i) {
    Vec2 p = toPixels.apply(local[i]);
    verts[i] = {{static_cast<float>(p.x), static_cast<float>(p.y)},
                toSdlColor(fillAt(local[i].y, top, bottom), alpha), {0.f, 0.f}};
  }
  std::vector<int> idx;
  idx.reserve((local.size() - 2) * 3);
  for (int i = 1; i + 1 < static_cast<int>(local.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
  // An opaque fill (the sky, a page's background) replaces what lies below: on a GPU renderer
  // it is written without blending, so the driver does not read the pixels it covers.
  const bool opaque = !ctx.softwareRaster() && blendMode() == BlendMode::Normal &&
                      std::all_of(verts.begin(), verts.end(), [](const SDL_Vertex& v) { return v.color.a == 255; });
  ctx.addTriangles(nullptr, opaque ? SDL_BLENDMODE_NONE : sdlBlendMode(blendMode()), verts.data(),
                   static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
}

void Shape::strokePath(RenderContext& ctx, const Affine& toPixels, float alpha,
                       const std::vector<Vec2>& local, bool closed) const {
  if (strokeWidth_ <= 0 || local.size() < 2) return;
  const SDL_Color c = toSdlColor(strokeColor_, alpha * tint().a);
  const SDL_Color colors[4] = {c, c, c, c};
  static constexpr SDL_FPoint kNoUv[4] = {};
  const double half = strokeWidth_ / 2;
  const std::size_t n = local.size(), segments = closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    Vec2 a = local[i], b = local[(i + 1) % n];
    Vec2 d = b - a;
    double len = std::hypot(d.x, d.y);
    if (len <= 0) continue;
    // Extended by half the width at both ends, so corners close without joins.
    Vec2 u = d * (1.0 / len), nrm{-u.y * half, u.x * half};
    a = a - u * half;
    b = b + u * half;
    const Vec2 px[4] = {toPixels.apply(a + nrm), toPixels.apply(b + nrm), toPixels.apply(b - nrm),
                        toPixels.apply(a - nrm)};
    ctx.addQuad(nullptr, blendMode(), px, kNoUv, colors);
  }
}

}  // namespace qv
