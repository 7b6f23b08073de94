/*
 * Queues a whole texture as one tinted quad: Picture checks its texture and its anchored box, then
 * drawTexturedBox settles the blend mode and vertex colour.
 */
#include "engine/display/Picture.h"

#include "engine/display/RenderContext.h"
#include "engine/display/Texture.h"

namespace qv {

void drawTexturedBox(RenderContext& ctx, const Affine& toPixels, SDL_Texture* texture,
                     const Rect& b, const Color& tint, float alpha, bool premultiplied,
                     BlendMode blend) {
  const Vec2 px[4] = {toPixels.apply({b.x, b.y}), toPixels.apply({b.x + b.w, b.y}),
                      toPixels.apply({b.x + b.w, b.y + b.h}), toPixels.apply({b.x, b.y + b.h})};
  static constexpr SDL_FPoint kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SDL_Color c = toSdlColor(tint, alpha);
  SDL_BlendMode mode = sdlBlendMode(blend);
  if (premultiplied && blend == BlendMode::Normal) {
    // The renderer refuses custom modes (the software one does): plain blending is the
    // nearest it has, a little darker at soft edges.
    if (SDL_SetTextureBlendMode(texture, premultipliedBlendMode()) == 0) {
      // The call above serves as the support test; flush sets the texture's mode again from the
      // batch, so addQuad must get this mode too.
      mode = premultipliedBlendMode();
      // This blend adds the source colour unscaled, so the tint must carry the opacity itself: red
      // 200 at alpha 128 becomes 200 * 128 / 255 = 100.
      c.r = static_cast<Uint8>(c.r * c.a / 255);
      c.g = static_cast<Uint8>(c.g * c.a / 255);
      c.b = static_cast<Uint8>(c.b * c.a / 255);
    }
  }
  const SDL_Color colors[4] = {c, c, c, c};
  ctx.addQuad(texture, mode, px, kUv, colors);
}

Picture::Picture(std::shared_ptr<Texture> texture, double width, double height, bool premultiplied)
    : texture_(std::move(texture)), width_(width), height_(height), premultiplied_(premultiplied) {}

Rect Picture::localBounds() const {
  // The anchor lies at local (0, 0): anchors of 0.5 on a 100 by 40 picture give {-50, -20, 100,
  // 40}.
  return {-anchorX() * width_, -anchorY() * height_, width_, height_};
}

void Picture::draw(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  // An SDL texture works only with the renderer that made it.
  if (!texture_ || !texture_->get() || !texture_->belongsTo(ctx.rendererToken())) return;
  const Rect b = localBounds();
  if (!ctx.onTarget(toPixels, b)) return;
  drawTexturedBox(ctx, toPixels, texture_->get(), b, tint(), alpha, premultiplied_, blendMode());
  ++ctx.stats().objectsDrawn;
}

}  // namespace qv
