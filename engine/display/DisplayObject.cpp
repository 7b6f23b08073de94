#include "engine/display/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <SDL.h>

#include "engine/display/Group.h"
#include "engine/display/RenderContext.h"
#include "engine/display/Texture.h"

namespace qv {

void DisplayObject::setPoseFromPhysics(double px, double py, double deg) {
  x_ = px;
  y_ = py;
  rotation_ = deg;
  localDirty_ = true;  // no version bump: this is not a move by code
}

const Affine& DisplayObject::localTransform() const {
  if (localDirty_) {
    local_ = Affine::translate(x_, y_) * Affine::rotateDegrees(rotation_) *
             Affine::scale(xScale_, yScale_);
    localDirty_ = false;
  }
  return local_;
}

Affine DisplayObject::contentTransform() const {
  Affine m = localTransform();
  const Group* top = asGroup();
  for (const Group* p = parent_; p; p = p->parent_) {
    m = p->localTransform() * m;
    top = p;
  }
  if (top && top->host_) m = top->host_->hostedContentTransform() * m;
  return m;
}

Rect DisplayObject::contentBounds() const {
  Rect b = localBounds();
  if (b.w <= 0 && b.h <= 0) return {};
  return contentTransform().applyToBox(b);
}

std::optional<Vec2> DisplayObject::localPointUnder(Vec2 contentPoint) const {
  const Affine m = contentTransform();
  if (m.a * m.d - m.b * m.c == 0.0) return std::nullopt;
  return m.inverse().apply(contentPoint);
}

bool DisplayObject::hitTest(Vec2 contentPoint) const {
  Rect b = localBounds();
  if (b.w <= 0 || b.h <= 0) return false;
  auto p = localPointUnder(contentPoint);
  return p && b.contains(*p);
}

void DisplayObject::draw(RenderContext&, const Affine&, float) const {}

void DisplayObject::markRemoved() {
  if (removed_) return;
  removed_ = true;
  onRemoved();
  if (auto* g = asGroup())
    for (auto& c : g->children_) c->markRemoved();
}

void DisplayObject::removeSelf() {
  auto keep = shared_from_this();  // the parent may hold the last reference
  if (parent_) parent_->detach(this);
  markRemoved();
}

void DisplayObject::toFront() {
  if (!parent_) return;
  Group* p = parent_;
  auto self = p->detach(this);
  p->insert(std::move(self));
}

void DisplayObject::toBack() {
  if (!parent_) return;
  Group* p = parent_;
  auto self = p->detach(this);
  p->insert(0, std::move(self));
}

// --- Group ---

Group::~Group() {
  for (auto& c : children_) c->parent_ = nullptr;
}

void Group::insert(std::shared_ptr<DisplayObject> child) {
  insert(children_.size(), std::move(child));
}

void Group::insert(std::size_t index, std::shared_ptr<DisplayObject> child) {
  if (!child || child.get() == this) return;
  if (child->parent_) child->parent_->detach(child.get());
  child->parent_ = this;
  keepWalkedList();
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

std::shared_ptr<DisplayObject> Group::detach(DisplayObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  keepWalkedList();
  auto keep = std::move(*it);
  children_.erase(it);
  keep->parent_ = nullptr;
  return keep;
}

std::shared_ptr<DisplayObject> Group::findByName(const std::string& n) {
  if (name == n) return shared_from_this();
  for (auto& c : children_) {
    if (c->name == n) return c;
    if (auto* g = c->asGroup())
      if (auto f = g->findByName(n)) return f;
  }
  return nullptr;
}

Rect Group::localBounds() const {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (auto& c : children_) {
    Rect b = c->localBounds();
    if (b.w <= 0 && b.h <= 0) continue;
    const Rect p = c->localTransform().applyToBox(b);
    if (!any) { x0 = p.x; y0 = p.y; x1 = p.x + p.w; y1 = p.y + p.h; any = true; }
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x + p.w);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y + p.h);
  }
  return any ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

void Group::draw(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  if (ctx.softwareRaster() && !turned_.expired() && drawTurnedAsPicture(ctx, toPixels, alpha)) return;
  drawChildren(ctx, toPixels, alpha);
}

bool Group::drawTurnedAsPicture(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  const auto turned = turned_.lock();
  if (!turned || turned->parent_ != this || !turned->wouldDraw() || alpha < 1.f) return false;
  // This group's own frame must be upright, and the picture's frame is the turned child's.
  const double scale = std::hypot(toPixels.a, toPixels.b);
  if (scale <= 0 || std::fabs(toPixels.b) > 1e-9 * scale || std::fabs(toPixels.c) > 1e-9 * scale) return false;
  const double deg = turned->rotation();
  const int sw = ctx.targetWidth(), sh = ctx.targetHeight();
  if (sw <= 0 || sh <= 0) return false;
  // A turn that moves no corner of the screen by a quarter of a pixel is drawn upright
  // anyway: each quad that close to upright is copied as it stands.
  if (std::fabs(deg) * M_PI / 180.0 * std::hypot(sw, sh) <= 0.25) return false;
  const Affine turnBack = Affine::rotateDegrees(-deg);
  // The picture covers the screen turned back, with a pixel to spare on each side for the
  // sampling at its edges.
  const Rect box = turnBack.applyToBox({0, 0, static_cast<double>(sw), static_cast<double>(sh)});
  const int bx = static_cast<int>(std::floor(box.x)) - 1, by = static_cast<int>(std::floor(box.y)) - 1;
  const int bw = static_cast<int>(std::ceil(box.x + box.w)) + 1 - bx;
  const int bh = static_cast<int>(std::ceil(box.y + box.h)) + 1 - by;
  const Affine frame = Affine::translate(-bx, -by) * turnBack * toPixels;
  const Affine inside = frame * turned->localTransform();
  const double s = std::hypot(inside.a, inside.b);
  if (s <= 0 || std::fabs(inside.b) > 1e-6 * s || std::fabs(inside.c) > 1e-6 * s) return false;
  // The picture takes the pixel format of what it is drawn onto: the rasteriser copies a
  // turned picture of the same format without blending texel by texel, and converts others
  // through its slow general path.
  SDL_Renderer* r = ctx.renderer();
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (previous) SDL_QueryTexture(previous, &format, nullptr, nullptr, nullptr);
  else if (SDL_Window* w = SDL_RenderGetWindow(r)) format = SDL_GetWindowPixelFormat(w);
  if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
  Uint32 pictureFormat = 0;
  if (turnedPicture_ && turnedPicture_->get())
    SDL_QueryTexture(turnedPicture_->get(), &pictureFormat, nullptr, nullptr, nullptr);
  if (!turnedPicture_ || !turnedPicture_->get() || !turnedPicture_->belongsTo(ctx.rendererToken()) ||
      turnedPicture_->width() < bw || turnedPicture_->height() < bh || pictureFormat != format) {
    turnedPicture_.reset();
    SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, bw, bh);
    if (!t) return false;
    turnedPicture_ = std::make_shared<Texture>(t, ctx.rendererToken());
  }
  ctx.flush();
  SDL_Rect clip{};
  SDL_RenderGetClipRect(r, &clip);
  const bool clipped = SDL_RenderIsClipEnabled(r);
  if (SDL_SetRenderTarget(r, turnedPicture_->get()) != 0) {
    SDL_SetRenderTarget(r, previous);
    if (clipped) SDL_RenderSetClipRect(r, &clip);
    return false;
  }
  // The screen as the picture holds it: only these pixels are seen once it is turned.
  const Affine screenToPicture = Affine::translate(-bx, -by) * turnBack;
  const Vec2 shown[4] = {screenToPicture.apply({0, 0}), screenToPicture.apply({static_cast<double>(sw), 0}),
                         screenToPicture.apply({static_cast<double>(sw), static_cast<double>(sh)}),
                         screenToPicture.apply({0, static_cast<double>(sh)})};
  {
    RenderContext upright = ctx.into(bw, bh);
    upright.setFilter(ctx.filter());
    upright.setShownQuad(shown);
    // What lies below the turned child (the sky) is drawn stretched two pixels past the
    // screen's edges: turned back, its edges are rounded by the rasteriser, and the rim it
    // might leave uncovered would show at the screen's edges once the picture is turned.
    const double cx = sw / 2.0, cy = sh / 2.0;
    const Affine stretch = Affine::translate(cx, cy) * Affine::scale((sw + 4.0) / sw, (sh + 4.0) / sh) *
                           Affine::translate(-cx, -cy);
    const Affine under = Affine::translate(-bx, -by) * turnBack * stretch * toPixels;
    // An opaque sky painting over all that is seen leaves nothing of the last frame to clear.
    if (!underPaintsOver(upright, turned.get(), under, alpha)) {
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);
    }
    drawChildren(upright, frame, alpha, turned.get(), &under);
  }
  if (copyTurnedPicture(ctx, previous, clipped ? &clip : nullptr, screenToPicture, bw, bh)) {
    ++turnedDraws_;
    return true;
  }
  SDL_SetRenderTarget(r, previous);
  if (clipped) SDL_RenderSetClipRect(r, &clip);
  // The picture, turned onto the screen, copied without blending (it is opaque).
  const Affine turn = Affine::rotateDegrees(deg);
  const double x0 = bx, y0 = by, x1 = bx + bw, y1 = by + bh;
  const Vec2 px[4] = {turn.apply({x0, y0}), turn.apply({x1, y0}), turn.apply({x1, y1}), turn.apply({x0, y1})};
  const float u = static_cast<float>(bw) / static_cast<float>(turnedPicture_->width());
  const float v = static_cast<float>(bh) / static_cast<float>(turnedPicture_->height());
  const SDL_FPoint uv[4] = {{0, 0}, {u, 0}, {u, v}, {0, v}};
  const SDL_Color white{255, 255, 255, 255};
  const SDL_Color colors[4] = {white, white, white, white};
  ctx.addQuad(turnedPicture_->get(), SDL_BLENDMODE_NONE, px, uv, colors);
  ctx.flush();
  ++turnedDraws_;
  return true;
}

bool Group::underPaintsOver(const RenderContext& ctx, const DisplayObject* until, const Affine& under,
                            float alpha) const {
  const DrawFilter filter = ctx.filter();
  for (auto& c : children_) {
    if (c.get() == until) return false;
    if (!c->wouldDraw()) continue;
    if (filter == DrawFilter::LiveOnly && c->baked_) continue;
    if (filter == DrawFilter::BakedOnly && !c->baked_ && !c->asGroup()) continue;
    return c->paintsOverShown(ctx, under * c->localTransform(), alpha * static_cast<float>(c->alpha()));
  }
  return false;
}

bool Group::copyTurnedPicture(RenderContext& ctx, SDL_Texture* previous, const SDL_Rect* clip,
                              const Affine& toPicture, int bw, int bh) const {
  SDL_Renderer* r = ctx.renderer();
  const int sw = ctx.targetWidth(), sh = ctx.targetHeight();
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  SDL_QueryTexture(turnedPicture_->get(), &format, nullptr, nullptr, nullptr);
  // The picture is still the target: read back whole (a plain copy of the same format).
  auto fail = [&] {
    if (SDL_GetRenderTarget(r) != previous) SDL_SetRenderTarget(r, previous);
    return false;
  };
  if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_INDEXED(format)) return fail();
  turnedPixels_.resize(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh));
  const SDL_Rect whole{0, 0, bw, bh};
  if (SDL_RenderReadPixels(r, &whole, format, turnedPixels_.data(), bw * 4) != 0) return fail();
  if (SDL_SetRenderTarget(r, previous) != 0) return false;
  if (clip) SDL_RenderSetClipRect(r, clip);
  Uint32 copyFormat = SDL_PIXELFORMAT_UNKNOWN;
  if (turnedCopy_ && turnedCopy_->get())
    SDL_QueryTexture(turnedCopy_->get(), &copyFormat, nullptr, nullptr, nullptr);
  if (!turnedCopy_ || !turnedCopy_->get() || !turnedCopy_->belongsTo(ctx.rendererToken()) ||
      turnedCopy_->width() != sw || turnedCopy_->height() != sh || copyFormat != format) {
    turnedCopy_.reset();
    SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, sw, sh);
    if (!t) return false;
    turnedCopy_ = std::make_shared<Texture>(t, ctx.rendererToken());
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(turnedCopy_->get(), nullptr, &pixels, &pitch) != 0) return false;
  // Nearest texel under each pixel's middle, walked in 16.16 fixed point along each row.
  const auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * 65536.0)); };
  const std::int64_t stepX = fixed(toPicture.a), stepY = fixed(toPicture.b);
  const std::uint32_t* src = turnedPixels_.data();
  for (int y = 0; y < sh; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
    const Vec2 start = toPicture.apply({0.5, y + 0.5});
    std::int64_t u = fixed(start.x), v = fixed(start.y);
    // The walk is a straight line: when both its ends lie inside the picture, all of it does
    // and the guard is left out.
    const std::int64_t uEnd = u + stepX * (sw - 1), vEnd = v + stepY * (sw - 1);
    auto inside = [](std::int64_t at, int size) { return at >= 0 && (at >> 16) < size; };
    if (inside(u, bw) && inside(uEnd, bw) && inside(v, bh) && inside(vEnd, bh)) {
      for (int x = 0; x < sw; ++x, u += stepX, v += stepY) row[x] = src[(v >> 16) * bw + (u >> 16)];
      continue;
    }
    for (int x = 0; x < sw; ++x, u += stepX, v += stepY) {
      // The picture holds the turned screen with a pixel to spare; the clamp only guards.
      const std::int64_t tx = std::clamp<std::int64_t>(u >> 16, 0, bw - 1);
      const std::int64_t ty = std::clamp<std::int64_t>(v >> 16, 0, bh - 1);
      row[x] = src[ty * bw + tx];
    }
  }
  SDL_UnlockTexture(turnedCopy_->get());
  SDL_SetTextureBlendMode(turnedCopy_->get(), SDL_BLENDMODE_NONE);
  const SDL_Rect all{0, 0, sw, sh};
  SDL_RenderCopy(r, turnedCopy_->get(), &all, &all);
  ++ctx.stats().copies;
  return true;
}

void Group::drawChildren(RenderContext& ctx, const Affine& toPixels, float alpha,
                         const DisplayObject* until, const Affine* underToPixels) const {
  // Each leaf culls itself against the target; here only what cannot show is skipped.
  const DrawFilter filter = ctx.filter();
  const Affine* frame = until && underToPixels ? underToPixels : &toPixels;
  for (auto& c : children_) {
    if (c.get() == until) frame = &toPixels;
    if (!c->wouldDraw()) continue;
    // A container drawing live over its picture leaves out what the picture holds; redrawing
    // the picture, it leaves out what is drawn live.
    if (filter == DrawFilter::LiveOnly && c->baked_) continue;
    if (filter == DrawFilter::BakedOnly && !c->baked_ && !c->asGroup()) continue;
    if (const DisplayObject* o = ctx.occluder()) {
      if (o == c.get()) {
        ctx.setOccluder(nullptr);  // from here on everything is drawn
      } else {
        bool leads = false;
        for (const DisplayObject* p = o->parent(); p && !leads; p = p->parent()) leads = p == c.get();
        if (!leads) continue;  // drawn over by the occluder
      }
    }
    c->draw(ctx, *frame * c->localTransform(), alpha * static_cast<float>(c->alpha()));
  }
}

void Group::keepWalkedList() {
  if (walking_ && !walked_) walked_ = std::make_unique<std::vector<std::shared_ptr<DisplayObject>>>(children_);
}

void Group::advance(double nowMs) {
  // The list is walked in place; an end callback that removes or adds children makes the
  // group keep the list as it was (keepWalkedList), and the walk goes on over that copy, so
  // the children are the ones there when the walk began and none is freed while it runs.
  walking_ = true;
  walked_.reset();  // (left over only if a callback threw)
  std::size_t i = 0;
  for (; i < children_.size() && !walked_; ++i) children_[i]->advance(nowMs);
  if (walked_) {
    // Child i - 1 changed the list: the rest of the walk goes over the list as it was.
    auto walk = std::move(walked_);
    walking_ = false;
    for (std::size_t k = i; k < walk->size(); ++k)
      if ((*walk)[k]->parent_ == this) (*walk)[k]->advance(nowMs);
  }
  walking_ = false;
}

}  // namespace qv
