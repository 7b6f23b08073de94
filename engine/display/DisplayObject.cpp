#include "engine/display/DisplayObject.h"

#include <algorithm>

#include "engine/display/Group.h"
#include "engine/display/RenderContext.h"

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
  // Each leaf culls itself against the target; here only what cannot show is skipped.
  const DrawFilter filter = ctx.filter();
  for (auto& c : children_) {
    if (!c->wouldDraw()) continue;
    // A container drawing live over its picture leaves out what the picture holds; redrawing
    // the picture, it leaves out what is drawn live.
    if (filter == DrawFilter::LiveOnly && c->baked_) continue;
    if (filter == DrawFilter::BakedOnly && !c->baked_ && !c->asGroup()) continue;
    c->draw(ctx, toPixels * c->localTransform(), alpha * static_cast<float>(c->alpha()));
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
