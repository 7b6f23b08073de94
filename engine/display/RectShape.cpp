#include "engine/display/RectShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/display/RenderContext.h"
#include "engine/display/Texture.h"

namespace qv {

Rect RectShape::localBounds() const {
  return {-anchorX() * width_, -anchorY() * height_, width_, height_};
}

void RectShape::draw(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  const Rect b = localBounds();
  const double h = strokeWidth() / 2;
  if (!ctx.onTarget(toPixels, {b.x - h, b.y - h, b.w + 2 * h, b.h + 2 * h})) return;
  const std::vector<Vec2> outline = {{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
  if (hasFill() && !drawGradientAsCopy(ctx, toPixels, alpha, b) && !drawGrowth(ctx, toPixels, alpha, b))
    fillConvex(ctx, toPixels, alpha, outline, b.y, b.y + b.h);
  strokePath(ctx, toPixels, alpha, outline, true);
  ++ctx.stats().objectsDrawn;
}

bool RectShape::drawGrowth(RenderContext& ctx, const Affine& m, float alpha, const Rect& b) const {
  if (!growsInPlace_) return false;
  const Drawn before = drawn_;
  drawn_.valid = false;
  // Only an upright, opaque, one-colour fill without a stroke is known to cover the same pixels
  // drawn in pieces as drawn whole.
  if (gradient() || strokeWidth() > 0 || blendMode() != BlendMode::Normal || m.b != 0 || m.c != 0 ||
      m.a <= 0 || m.d <= 0)
    return false;
  const SDL_Color c = toSdlColor(fillAt(b.y, b.y, b.y + b.h), alpha);
  if (c.a != 255) return false;
  // The corners exactly as fillConvex works them out.
  const Vec2 tl = m.apply({b.x, b.y}), br = m.apply({b.x + b.w, b.y + b.h});
  const Drawn now{true, SDL_GetRenderTarget(ctx.renderer()), static_cast<float>(tl.x), static_cast<float>(br.x),
                  static_cast<float>(tl.y), static_cast<float>(br.y), c};
  drawn_ = now;
  if (!ctx.accumulates() || !before.valid || before.target != now.target || before.left != now.left ||
      before.right != now.right || before.top != now.top || now.bottom < before.bottom ||
      before.color.r != c.r || before.color.g != c.g || before.color.b != c.b)
    return false;
  if (now.bottom == before.bottom) return true;  // the picture holds it all already
  // From a pixel above the old end, so the rows about the seam are covered however the
  // rasteriser rounds it; the bottom corners are the whole rectangle's own.
  const double from = std::max(b.y, b.y + (static_cast<double>(before.bottom) - 1 - tl.y) / m.d);
  const std::vector<Vec2> part = {{b.x, from}, {b.x + b.w, from}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
  fillConvex(ctx, m, alpha, part, b.y, b.y + b.h);
  return true;
}

bool RectShape::paintsOverShown(const RenderContext& ctx, const Affine& m, float alpha) const {
  return hasFill() && strokeWidth() <= 0 && opaqueGradientCover(ctx, m, alpha, localBounds());
}

bool RectShape::opaqueGradientCover(const RenderContext& ctx, const Affine& m, float alpha, const Rect& b) const {
  if (!ctx.softwareRaster() || !gradient() || !wouldDraw() || blendMode() != BlendMode::Normal) return false;
  const VerticalGradient& g = *gradient();
  if (g.top.a < 1.f || g.bottom.a < 1.f || alpha * tint().a < 1.f) return false;
  const Uint32 format = ctx.targetFormat();
  if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_INDEXED(format)) return false;
  return ctx.coversShown(m, b);
}

bool RectShape::drawGradientCover(RenderContext& ctx, const Affine& m, const Rect& b) const {
  const int w = ctx.targetWidth(), h = ctx.targetHeight();
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  const Uint32 format = ctx.targetFormat();
  const VerticalGradient& g = *gradient();
  const Affine toLocal = m.inverse();
  // The local y of a pixel's middle is toLocal.b * x + toLocal.d * y + toLocal.ty.
  const std::vector<double> key = {g.top.r, g.top.g, g.top.b, g.bottom.r, g.bottom.g, g.bottom.b,
                                   toLocal.b, toLocal.d, toLocal.ty, b.y, b.h,
                                   static_cast<double>(w), static_cast<double>(h), static_cast<double>(format)};
  Uint32 coverFormat = SDL_PIXELFORMAT_UNKNOWN;
  if (cover_ && cover_->get()) SDL_QueryTexture(cover_->get(), &coverFormat, nullptr, nullptr, nullptr);
  // Kept at the largest size asked for: the turned playfield's picture changes size with the
  // camera's turn and zoom, frame after frame.
  if (!cover_ || !cover_->get() || !cover_->belongsTo(ctx.rendererToken()) || cover_->width() < w ||
      cover_->height() < h || coverFormat != format) {
    const bool usable = cover_ && cover_->get() && cover_->belongsTo(ctx.rendererToken()) && coverFormat == format;
    const int cw = std::max(w, usable ? cover_->width() : 0), ch = std::max(h, usable ? cover_->height() : 0);
    coverKey_.clear();
    cover_.reset();
    SDL_Texture* t = SDL_CreateTexture(ctx.renderer(), format, SDL_TEXTUREACCESS_STREAMING, cw, ch);
    if (!t) return false;
    cover_ = std::make_shared<Texture>(t, ctx.rendererToken());
  }
  if (coverKey_ != key) {
    SDL_PixelFormat* pf = SDL_AllocFormat(format);
    if (!pf) return false;
    // The colour at each step of the way down the box: the corners' colours in whole steps,
    // mixed and cut down as the rasteriser shades a gradient triangle.
    constexpr int kSteps = 4096;
    std::vector<Uint32> steps(kSteps);
    auto byte = [](float v) { return static_cast<float>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    for (int i = 0; i < kSteps; ++i) {
      const float t01 = (i + 0.5f) / kSteps;
      auto mix = [&](float a0, float a1) {
        const float lo = byte(a0), hi = byte(a1);
        return static_cast<Uint8>(std::clamp(lo + (hi - lo) * t01, 0.f, 255.f));
      };
      steps[static_cast<std::size_t>(i)] = SDL_MapRGBA(pf, mix(g.top.r, g.bottom.r), mix(g.top.g, g.bottom.g),
                                                       mix(g.top.b, g.bottom.b), 255);
    }
    SDL_FreeFormat(pf);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(cover_->get(), nullptr, &pixels, &pitch) != 0) return false;
    // The step of a pixel in 16.16 fixed point, one add per pixel along a row; beyond the box's
    // top and bottom (pixels never seen) the end colours go on.
    const double perY = kSteps / b.h;
    const auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * 65536.0)); };
    const std::int64_t dx = fixed(toLocal.b * perY);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
      std::int64_t at = fixed((toLocal.b * 0.5 + toLocal.d * (y + 0.5) + toLocal.ty - b.y) * perY);
      if (dx == 0) {  // upright: one colour along the row
        std::fill(row, row + w, steps[static_cast<std::size_t>(std::clamp<std::int64_t>(at >> 16, 0, kSteps - 1))]);
        continue;
      }
      for (int x = 0; x < w; ++x, at += dx) {
        const std::int64_t k = std::clamp<std::int64_t>(at >> 16, 0, kSteps - 1);
        row[x] = steps[static_cast<std::size_t>(k)];
      }
    }
    SDL_UnlockTexture(cover_->get());
    coverKey_ = key;
  }
  ctx.flush();
  SDL_SetTextureBlendMode(cover_->get(), SDL_BLENDMODE_NONE);
  const SDL_Rect all{0, 0, w, h};
  SDL_RenderCopy(ctx.renderer(), cover_->get(), &all, &all);
  ++ctx.stats().copies;
  return true;
}

bool RectShape::coversOpaquely(const Affine& m, float alpha, int w, int h) const {
  if (!hasFill() || blendMode() != BlendMode::Normal || m.b != 0 || m.c != 0) return false;
  const Rect b = localBounds();
  if (toSdlColor(fillAt(b.y, b.y, b.y + b.h), alpha).a != 255 ||
      toSdlColor(fillAt(b.y + b.h, b.y, b.y + b.h), alpha).a != 255)
    return false;
  const Rect px = m.applyToBox(b);
  return px.x <= 0 && px.y <= 0 && px.x + px.w >= w && px.y + px.h >= h;
}

bool RectShape::drawGradientAsCopy(RenderContext& ctx, const Affine& m, float alpha, const Rect& b) const {
  if (opaqueGradientCover(ctx, m, alpha, b) &&
      drawGradientCover(ctx, m, b))
    return true;
  if (!ctx.softwareRaster() || !gradient() || m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0) return false;
  // One texel a pixel row, each the gradient's colour at the row's middle, as the rasteriser
  // would shade it there.
  const int rows = static_cast<int>(std::lround(b.h * m.d));
  if (rows <= 0 || rows > 16384) return false;
  const VerticalGradient& g = *gradient();
  const std::vector<Color> key = {g.top, g.bottom, Color{static_cast<float>(rows), 0, 0, 0}};
  if (!column_ || !column_->get() || !column_->belongsTo(ctx.rendererToken()) || columnKey_ != key) {
    SDL_Texture* t = SDL_CreateTexture(ctx.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, rows);
    if (!t) return false;
    column_ = std::make_shared<Texture>(t, ctx.rendererToken());
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    std::vector<Uint32> texels(static_cast<std::size_t>(rows));
    // The corners' colours in whole steps, mixed and cut down as the rasteriser does.
    auto byte = [](float v) { return static_cast<float>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    for (int i = 0; i < rows; ++i) {
      const float t01 = (i + 0.5f) / rows;
      auto mix = [&](float a0, float a1) {
        const float lo = byte(a0), hi = byte(a1);
        return static_cast<Uint32>(std::clamp(lo + (hi - lo) * t01, 0.f, 255.f));
      };
      texels[static_cast<std::size_t>(i)] = (mix(g.top.a, g.bottom.a) << 24) | (mix(g.top.r, g.bottom.r) << 16) |
                                            (mix(g.top.g, g.bottom.g) << 8) | mix(g.top.b, g.bottom.b);
    }
    SDL_UpdateTexture(t, nullptr, texels.data(), 4);
    columnKey_ = key;
  }
  const float opacity = alpha * tint().a;
  const bool opaque = g.top.a >= 1.f && g.bottom.a >= 1.f && opacity >= 1.f && blendMode() == BlendMode::Normal;
  const Vec2 px[4] = {m.apply({b.x, b.y}), m.apply({b.x + b.w, b.y}), m.apply({b.x + b.w, b.y + b.h}),
                      m.apply({b.x, b.y + b.h})};
  static constexpr SDL_FPoint kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const SDL_Color c = toSdlColor({1, 1, 1, 1}, opacity);
  const SDL_Color colors[4] = {c, c, c, c};
  ctx.addQuad(column_->get(), opaque ? SDL_BLENDMODE_NONE : sdlBlendMode(blendMode()), px, kUv, colors);
  return true;
}

std::shared_ptr<RectShape> newRect(double width, double height) {
  return std::make_shared<RectShape>(width, height);
}

}  // namespace qv
