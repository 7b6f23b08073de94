#include "engine/display/DisplayObject.h"

#include <algorithm>
#include <cmath>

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
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  {
    RenderContext upright(r, ctx.rendererToken(), ctx.fonts(), ctx.stats(), ctx.pixelScale(), bw, bh);
    upright.setWhiteTexture(ctx.whiteTexture());
    upright.setFilter(ctx.filter());
    // What lies below the turned child (the sky) is drawn stretched two pixels past the
    // screen's edges: turned back, its edges are rounded by the rasteriser, and the rim it
    // might leave uncovered would show at the screen's edges once the picture is turned.
    const double cx = sw / 2.0, cy = sh / 2.0;
    const Affine stretch = Affine::translate(cx, cy) * Affine::scale((sw + 4.0) / sw, (sh + 4.0) / sh) *
                           Affine::translate(-cx, -cy);
    const Affine under = Affine::translate(-bx, -by) * turnBack * stretch * toPixels;
    drawChildren(upright, frame, alpha, turned.get(), &under);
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
