#include "engine/display/Snapshot.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Picture.h"
#include "engine/display/RenderContext.h"
#include "engine/display/Texture.h"

namespace qv {

Snapshot::Snapshot(double width, double height)
    : group_(std::make_shared<Group>()), width_(width), height_(height) {
  group_->setHost(this);
}

Snapshot::~Snapshot() { group_->setHost(nullptr); }  // the contents may be held elsewhere

Affine Snapshot::hostedContentTransform() const {
  const Rect b = localBounds();  // the contents' origin is the box's centre
  return contentTransform() * Affine::translate(b.x + b.w / 2, b.y + b.h / 2);
}

Rect Snapshot::localBounds() const {
  return {-anchorX() * width_, -anchorY() * height_, width_, height_};
}

void Snapshot::onRemoved() {
  // The contents go with the container, so delayed work on them stops too.
  group_->removeSelf();
}

bool Snapshot::redrawInto(RenderContext& ctx) const {
  const int tw = std::max(1, static_cast<int>(std::ceil(width_ * ctx.pixelScale())));
  const int th = std::max(1, static_cast<int>(std::ceil(height_ * ctx.pixelScale())));
  if (!texture_ || !texture_->get() || !texture_->belongsTo(ctx.rendererToken()) ||
      texture_->width() != tw || texture_->height() != th) {
    SDL_Texture* t = SDL_CreateTexture(ctx.renderer(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, tw, th);
    if (!t) return false;
    texture_ = std::make_shared<Texture>(t, ctx.rendererToken());
  }
  ctx.flush();
  SDL_Texture* previous = SDL_GetRenderTarget(ctx.renderer());
  // A clip of the target drawn into (the letterbox) is not kept across a change of target.
  SDL_Rect clip;
  SDL_RenderGetClipRect(ctx.renderer(), &clip);
  const bool clipped = SDL_RenderIsClipEnabled(ctx.renderer());
  if (SDL_SetRenderTarget(ctx.renderer(), texture_->get()) != 0) return false;
  SDL_SetRenderDrawBlendMode(ctx.renderer(), SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(ctx.renderer(), 0, 0, 0, 0);
  SDL_RenderClear(ctx.renderer());
  {
    RenderContext inner(ctx.renderer(), ctx.rendererToken(), ctx.fonts(), ctx.stats(),
                        ctx.pixelScale(), tw, th);
    inner.setWhiteTexture(ctx.whiteTexture());
    const Affine toTarget = Affine::translate(tw / 2.0, th / 2.0) *
                            Affine::scale(ctx.pixelScale(), ctx.pixelScale()) *
                            group_->localTransform();
    if (group_->wouldDraw()) group_->draw(inner, toTarget, static_cast<float>(group_->alpha()));
  }  // the inner context flushes into the picture here
  if (SDL_SetTextureBlendMode(texture_->get(), premultipliedBlendMode()) != 0) straightenCopy(ctx);
  else straight_.reset();
  SDL_SetRenderTarget(ctx.renderer(), previous);
  if (clipped) SDL_RenderSetClipRect(ctx.renderer(), &clip);
  ++redraws_;
  return true;
}

void Snapshot::straightenCopy(RenderContext& ctx) const {
  // The target holds colours multiplied by their opacity; drawn with plain blending they
  // would be multiplied twice and come out dark. Called with the target still bound.
  const int w = texture_->width(), h = texture_->height();
  pixels_.resize(static_cast<std::size_t>(w) * h);
  if (SDL_RenderReadPixels(ctx.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels_.data(), w * 4) != 0) {
    straight_.reset();
    return;
  }
  for (Uint32& p : pixels_) {
    const Uint32 a = p >> 24;
    if (a == 0 || a == 255) continue;
    auto un = [a](Uint32 c) { return std::min<Uint32>(255, (c * 255 + a / 2) / a); };
    p = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
  }
  if (!straight_ || !straight_->get() || !straight_->belongsTo(ctx.rendererToken()) ||
      straight_->width() != w || straight_->height() != h) {
    SDL_Texture* t = SDL_CreateTexture(ctx.renderer(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, w, h);
    straight_.reset();
    if (!t) return;
    straight_ = std::make_shared<Texture>(t, ctx.rendererToken());
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  }
  if (SDL_UpdateTexture(straight_->get(), nullptr, pixels_.data(), w * 4) != 0) straight_.reset();
}

void Snapshot::draw(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  const Rect b = localBounds();
  if (!ctx.onTarget(toPixels, b)) return;
  if (redraw_ || everyFrame_ || !texture_ || !texture_->belongsTo(ctx.rendererToken())) {
    if (!redrawInto(ctx)) return;
    redraw_ = false;
  }
  if (straight_ && straight_->get())
    drawTexturedBox(ctx, toPixels, straight_->get(), b, tint(), alpha, false, blendMode());
  else
    drawTexturedBox(ctx, toPixels, texture_->get(), b, tint(), alpha, true, blendMode());
  ++ctx.stats().objectsDrawn;
}

std::shared_ptr<Snapshot> newSnapshot(double width, double height) {
  return std::make_shared<Snapshot>(width, height);
}

}  // namespace qv
