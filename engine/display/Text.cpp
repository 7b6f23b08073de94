/*
 * Keeps one string rasterised as white glyphs and draws it as a single tinted quad. The setters
 * only mark the raster stale; measuring and drawing both go through ensureRaster, which does the
 * work when the text, its options or the pixel scale have changed. Measuring needs fonts but no
 * renderer, so the glyphs wait in a surface until draw first needs them and turns them into a
 * texture.
 */
#include "engine/display/Text.h"

#include <SDL_ttf.h>

#include <cmath>

#include "engine/display/FontCache.h"
#include "engine/display/RenderContext.h"
#include "engine/display/Texture.h"

namespace qv {

Text::Text(TextOptions options, std::weak_ptr<FontCache> fonts)
    : options_(std::move(options)), fonts_(std::move(fonts)) {
  setTint(options_.color);
}

Text::~Text() = default;

void Text::setText(std::string t) {
  if (t == options_.text) return;
  options_.text = std::move(t);
  invalidate();
}

void Text::setFont(std::string name) {
  if (name == options_.font) return;
  options_.font = std::move(name);
  invalidate();
}

void Text::setFontSize(double size) {
  if (size == options_.fontSize) return;
  options_.fontSize = size;
  invalidate();
}

void Text::setWrapWidth(double width) {
  if (width == options_.width) return;
  options_.width = width;
  invalidate();
}

bool Text::ensureRaster(FontCache& fonts, double pixelScale) const {
  // A failed attempt is cached as well: with no font or with empty text this keeps answering
  // false, without trying again, until a setter or a new scale makes it stale.
  if (!dirty_ && rasterScale_ == pixelScale) return surface_ || texture_;
  dirty_ = false;
  rasterScale_ = pixelScale;
  surface_.reset();
  texture_.reset();
  contentW_ = contentH_ = 0;
  // Fonts are opened at whole pixel sizes: 15 units at scale 1.5 is 22.5, rounded to 23.
  TTF_Font* font = fonts.get(options_.font, static_cast<int>(std::lround(options_.fontSize * pixelScale)));
  if (!font) return false;
  // Set before the empty check, so empty text still measures one line high, with width 0.
  contentH_ = TTF_FontLineSkip(font) / pixelScale;
  if (options_.text.empty()) return false;
  const SDL_Color white{255, 255, 255, 255};
  const int wrapPx = options_.width > 0 ? static_cast<int>(options_.width * pixelScale) : 0;
  TTF_SetFontWrappedAlign(font, options_.align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                : options_.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                     : TTF_WRAPPED_ALIGN_LEFT);
  // The wrapped form also honours line breaks; wrap length 0 breaks only at them.
  surface_.reset(TTF_RenderUTF8_Blended_Wrapped(font, options_.text.c_str(), white, wrapPx));
  ++rasterCount_;
  if (!surface_) return false;
  contentW_ = surface_->w / pixelScale;
  contentH_ = surface_->h / pixelScale;
  return true;
}

double Text::width() const {
  // Measures at the scale of the last raster, so asking for the size between draws does not throw
  // that raster away. Once the font cache is gone, the last known size is answered.
  if (auto f = fonts_.lock()) ensureRaster(*f, rasterScale_ > 0 ? rasterScale_ : f->pixelScale());
  return options_.width > 0 ? options_.width : contentW_;
}

double Text::height() const {
  if (auto f = fonts_.lock()) ensureRaster(*f, rasterScale_ > 0 ? rasterScale_ : f->pixelScale());
  return contentH_;
}

Rect Text::localBounds() const {
  const double w = width(), h = height();
  return {-anchorX() * w, -anchorY() * h, w, h};
}

void Text::draw(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  if (!ensureRaster(ctx.fonts(), ctx.pixelScale())) return;
  if (texture_ && !texture_->belongsTo(ctx.rendererToken())) {
    dirty_ = true;  // made by another renderer: raster again for this one
    if (!ensureRaster(ctx.fonts(), ctx.pixelScale())) return;
  }
  const double boxW = options_.width > 0 ? options_.width : contentW_;
  const Rect box{-anchorX() * boxW, -anchorY() * contentH_, boxW, contentH_};
  // Tested before the upload below, so text off the target never costs a texture.
  if (!ctx.onTarget(toPixels, box)) return;
  if (!texture_ && surface_) {
    texture_ = std::make_shared<Texture>(SDL_CreateTextureFromSurface(ctx.renderer(), surface_.get()),
                                         ctx.rendererToken());
    surface_.reset();  // the texture holds the pixels now
  }
  if (!texture_ || !texture_->get()) return;
  double x = box.x;
  // A raster narrower than the wrap box is placed inside it: 120 units in a box of 200 start 40
  // further right when centred, 80 when right-aligned.
  if (options_.align == TextAlign::Center) x += (boxW - contentW_) / 2;
  else if (options_.align == TextAlign::Right) x += boxW - contentW_;
  const Rect r{x, box.y, contentW_, contentH_};
  // Clockwise from the top left, the same order as kUv; each corner is transformed by itself, so
  // rotated text stays right.
  const Vec2 px[4] = {toPixels.apply({r.x, r.y}), toPixels.apply({r.x + r.w, r.y}),
                      toPixels.apply({r.x + r.w, r.y + r.h}), toPixels.apply({r.x, r.y + r.h})};
  static constexpr SDL_FPoint kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const SDL_Color c = toSdlColor(tint(), alpha);
  const SDL_Color colors[4] = {c, c, c, c};
  ctx.addQuad(texture_->get(), blendMode(), px, kUv, colors);
  ++ctx.stats().objectsDrawn;
}

std::shared_ptr<Text> newText(TextOptions options, std::weak_ptr<FontCache> fonts) {
  return std::make_shared<Text>(std::move(options), std::move(fonts));
}

}  // namespace qv
