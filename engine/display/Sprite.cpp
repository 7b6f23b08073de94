#include "engine/display/Sprite.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/display/ImageSheet.h"
#include "engine/display/Texture.h"
#include "engine/display/RenderContext.h"

namespace qv {

Sprite::Sprite(std::shared_ptr<const ImageSheet> sheet, int frame)
    : Sprite(std::move(sheet), AnimationOptions{{frame}, 1000, 0}) {}

Sprite::Sprite(std::shared_ptr<const ImageSheet> sheet, AnimationOptions options)
    : sheet_(std::move(sheet)), options_(std::move(options)) {
  assert(sheet_ && "a sprite needs a sheet");
  if (options_.frames.empty()) options_.frames.push_back(1);
  if (options_.loopCount < 0) options_.loopCount = 0;
}

int Sprite::sheetFrame() const { return options_.frames[current_]; }

std::string Sprite::frameName() const { return sheet_->frameName(sheetFrame()); }

void Sprite::play() {
  if (playing_) return;
  // A finished animation starts again from its first frame.
  const double total = options_.timeMs * options_.loopCount;
  if (options_.loopCount > 0 && elapsedMs_ >= total) elapsedMs_ = 0;
  playing_ = true;
  needsStart_ = true;
}

void Sprite::pause() {
  playing_ = false;
  needsStart_ = false;
}

void Sprite::setFrame(int index) {
  current_ = std::clamp(index, 1, numFrames()) - 1;
  const double perFrame = options_.timeMs / numFrames();
  elapsedMs_ = current_ * perFrame;  // a later play() goes on from this frame
  pause();
}

void Sprite::advance(double nowMs) {
  if (!playing_) return;
  if (needsStart_) {
    startMs_ = nowMs - elapsedMs_;
    needsStart_ = false;
  }
  elapsedMs_ = std::max(0.0, nowMs - startMs_);
  const int n = numFrames();
  const double pass = options_.timeMs > 0 ? options_.timeMs : 1.0;
  if (options_.loopCount > 0 && elapsedMs_ >= pass * options_.loopCount) {
    elapsedMs_ = pass * options_.loopCount;
    current_ = n - 1;  // the last pass ends on the last frame
    playing_ = false;
    if (onEnd_) {
      auto keep = shared_from_this();  // the callback may remove us
      auto cb = onEnd_;
      cb(*this);
    }
    return;
  }
  const double intoPass = std::fmod(elapsedMs_, pass);
  current_ = std::clamp(static_cast<int>(intoPass / (pass / n)), 0, n - 1);
}

Rect Sprite::localBounds() const {
  const SheetFrame* f = sheet_->frame(sheetFrame());
  if (!f) return {};
  return {-anchorX() * f->width, -anchorY() * f->height, static_cast<double>(f->width),
          static_cast<double>(f->height)};
}

namespace {

// Whether a texel of alpha 0 leaves the target as it is under this blend mode, whatever its
// colour: then a frame's transparent margins need not be sent.
bool transparentTexelsDrawNothing(BlendMode mode) {
  switch (mode) {
    case BlendMode::Normal:  // src * srcA + dst * (1 - srcA)
    case BlendMode::Add:     // src * srcA + dst
      return true;
  }
  return false;
}

// SDL's software renderer stretches a copy with steps of its own that follow the copy's size
// and place, and rasterises a turned quad from its corners: a smaller quad there could read
// other texels at the box's edges. It is cropped only where both the whole frame and the box
// land upright on whole pixels, so the copy is the same texel for texel.
bool cropsExactlyInSoftware(const Affine& m, const Rect& whole, const Rect& cropped) {
  if (m.b != 0 || m.c != 0) return false;
  auto onWholePixels = [&m](const Rect& r) {
    constexpr double kEps = 1e-4;
    for (const Vec2 p : {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y + r.h})})
      if (std::fabs(p.x - std::round(p.x)) > kEps || std::fabs(p.y - std::round(p.y)) > kEps) return false;
    return true;
  };
  return onWholePixels(whole) && onWholePixels(cropped);
}

// A texture cut from a larger one: the coordinates are worked out with the larger texture's
// numbers, the same steps in the same precision as a sprite of that sheet takes, then moved by
// the cut's corner. The cut texture's sides are powers of two, so the move and the renderer's
// own product with the size are exact: every texel is reached where it is on the larger one.
void moveCutCoordinates(const ImageSheet& sheet, const SheetFrame& f, const CutFrom& cut, const TexelBox* cropped,
                        float& u0, float& v0, float& u1, float& v1) {
  const float tw = static_cast<float>(cut.width), th = static_cast<float>(cut.height);
  const float sx = static_cast<float>(sheet.texelScaleX()), sy = static_cast<float>(sheet.texelScaleY());
  float a0, b0, a1, b1;  // on the larger texture
  if (cropped) {
    a0 = (cropped->x0 + cut.texelX) / tw, a1 = (cropped->x1 + cut.texelX) / tw;
    b0 = (cropped->y0 + cut.texelY) / th, b1 = (cropped->y1 + cut.texelY) / th;
  } else {
    const int x = f.x + cut.contentX, y = f.y + cut.contentY;
    a0 = x * sx / tw, b0 = y * sy / th;
    a1 = (x + f.width) * sx / tw, b1 = (y + f.height) * sy / th;
  }
  const float ow = static_cast<float>(sheet.texture()->width()), oh = static_cast<float>(sheet.texture()->height());
  auto moveX = [&](float a) { return (a * tw - static_cast<float>(cut.texelX)) / ow; };
  auto moveY = [&](float b) { return (b * th - static_cast<float>(cut.texelY)) / oh; };
  u0 = moveX(a0), u1 = moveX(a1), v0 = moveY(b0), v1 = moveY(b1);
}

}  // namespace

void Sprite::draw(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  const SheetFrame* f = sheet_->frame(sheetFrame());
  if (!f || !sheet_->texture()) return;
  Rect b = localBounds();
  // Off the target first: a texture made on first use is made when it is first seen.
  if (!ctx.onTarget(toPixels, b)) return;
  SDL_Texture* tex = sheet_->texture()->get();
  if (!tex || !sheet_->texture()->belongsTo(ctx.rendererToken())) return;
  const float tw = static_cast<float>(sheet_->texture()->width());
  const float th = static_cast<float>(sheet_->texture()->height());
  const float sx = static_cast<float>(sheet_->texelScaleX()), sy = static_cast<float>(sheet_->texelScaleY());
  float u0 = f->x * sx / tw, v0 = f->y * sy / th;
  float u1 = (f->x + f->width) * sx / tw, v1 = (f->y + f->height) * sy / th;
  const TexelBox* cropped = nullptr;  // the drawn box sent instead of the whole frame
  // Only the part of the frame that is not fully transparent is sent: its corners and its
  // texture coordinates shrink together, so every pixel drawn is as it was. The frame's size
  // (bounds, hit tests, layout) stays the whole frame's.
  if (const TexelBox* box = sheet_->drawnBox(sheetFrame()); box && transparentTexelsDrawNothing(blendMode())) {
    if (box->empty()) return;
    const TexelBox whole = frameTexels(*f, sheet_->description(), sheet_->texture()->width(),
                                       sheet_->texture()->height());
    if (!(*box == whole)) {
      // The same map from texels to local units as the whole frame's (exact for whole texels).
      const double fx = f->x * sheet_->texelScaleX(), fy = f->y * sheet_->texelScaleY();
      const double kx = b.w / (f->width * sheet_->texelScaleX()), ky = b.h / (f->height * sheet_->texelScaleY());
      const Rect croppedRect{b.x + (box->x0 - fx) * kx, b.y + (box->y0 - fy) * ky, (box->x1 - box->x0) * kx,
                             (box->y1 - box->y0) * ky};
      if (!ctx.softwareRaster() || cropsExactlyInSoftware(toPixels, b, croppedRect)) {
        b = croppedRect;
        u0 = box->x0 / tw, u1 = box->x1 / tw, v0 = box->y0 / th, v1 = box->y1 / th;
        cropped = box;
      }
    }
  }
  if (const CutFrom* cut = sheet_->cutFrom()) moveCutCoordinates(*sheet_, *f, *cut, cropped, u0, v0, u1, v1);
  const Vec2 px[4] = {toPixels.apply({b.x, b.y}), toPixels.apply({b.x + b.w, b.y}),
                      toPixels.apply({b.x + b.w, b.y + b.h}), toPixels.apply({b.x, b.y + b.h})};
  const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  const SDL_Color c = toSdlColor(tint(), alpha);
  const SDL_Color colors[4] = {c, c, c, c};
  ctx.addQuad(tex, blendMode(), px, uv, colors);
  ++ctx.stats().objectsDrawn;
}

std::shared_ptr<Sprite> newSprite(std::shared_ptr<const ImageSheet> sheet, int frame) {
  return std::make_shared<Sprite>(std::move(sheet), frame);
}

std::shared_ptr<Sprite> newSprite(std::shared_ptr<const ImageSheet> sheet, const std::string& frame) {
  if (!sheet) return nullptr;
  auto index = sheet->frameIndex(frame);
  if (!index) return nullptr;
  return std::make_shared<Sprite>(std::move(sheet), *index);
}

std::shared_ptr<Sprite> newAnimation(std::shared_ptr<const ImageSheet> sheet, AnimationOptions options) {
  return std::make_shared<Sprite>(std::move(sheet), std::move(options));
}

}  // namespace qv
