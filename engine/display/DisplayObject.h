#pragma once
// The node of the display tree. Objects are shared (std::shared_ptr); a parent group owns its
// children, delayed work holds std::weak_ptr and does nothing once the object is gone.
//
// Placement is in the parent's space: position in content units, rotation in degrees
// (clockwise on screen), scale, an anchor point in [0, 1] of the object's own size.
// Setters mark the cached local matrix dirty and bump transformVersion(), which lets the
// physics layer tell a move by code from its own write-back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Geometry.h"
#include "engine/display/BlendMode.h"
#include "engine/input/TouchEvent.h"

namespace qv {

class Group;
class RenderContext;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject() = default;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;
  virtual ~DisplayObject() = default;

  std::string name;  // free label: find-by-name in tests, the runner and logs

  // --- placement (parent space) ---
  double x() const { return x_; }
  double y() const { return y_; }
  Vec2 position() const { return {x_, y_}; }
  void setX(double v) { x_ = v; touchTransform(); }
  void setY(double v) { y_ = v; touchTransform(); }
  void setPosition(double px, double py) { x_ = px; y_ = py; touchTransform(); }
  void translate(double dx, double dy) { setPosition(x_ + dx, y_ + dy); }
  double rotation() const { return rotation_; }  // degrees, clockwise
  void setRotation(double deg) { rotation_ = deg; touchTransform(); }
  void rotate(double deg) { setRotation(rotation_ + deg); }
  double xScale() const { return xScale_; }
  double yScale() const { return yScale_; }
  void setXScale(double s) { xScale_ = s; touchTransform(); }
  void setYScale(double s) { yScale_ = s; touchTransform(); }
  void setScale(double sx, double sy) { xScale_ = sx; yScale_ = sy; touchTransform(); }
  void setScale(double s) { setScale(s, s); }
  double anchorX() const { return anchorX_; }
  double anchorY() const { return anchorY_; }
  void setAnchor(double ax, double ay) { anchorX_ = ax; anchorY_ = ay; touchTransform(); }

  // Physics write-back of a body's pose: moves the object without counting as a move by code.
  void setPoseFromPhysics(double px, double py, double deg);

  // Parent space from local space: translate, rotate, scale. Cached.
  const Affine& localTransform() const;
  // Content space from local space, through every ancestor.
  Affine contentTransform() const;
  Vec2 localToContent(Vec2 p) const { return contentTransform().apply(p); }
  Vec2 contentToLocal(Vec2 p) const { return contentTransform().inverse().apply(p); }
  std::uint64_t transformVersion() const { return transformVersion_; }

  // The object's own box in local space, anchor applied (a group answers its children's union).
  virtual Rect localBounds() const { return {}; }
  // The box in content space (axis-aligned around the transformed local box).
  Rect contentBounds() const;

  // --- appearance ---
  double alpha() const { return alpha_; }
  void setAlpha(double a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
  bool isVisible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  // Sprites and text multiply their pixels by it; shapes use it as their fill colour.
  const Color& tint() const { return tint_; }
  void setTint(float r, float g, float b, float a = 1.f) { tint_ = {r, g, b, a}; }
  void setTint(const Color& c) { tint_ = c; }
  // Additive blending brightens what lies below (flashes); normal is alpha blending.
  BlendMode blendMode() const { return blend_; }
  void setBlendMode(BlendMode m) { blend_ = m; }
  // Drawn at all: visible, and neither it nor its tint fully transparent.
  bool wouldDraw() const { return visible_ && alpha_ > 0.0 && tint_.a > 0.f; }
  // Drawn once into the picture of the render-to-image container it belongs to (see
  // Snapshot::bake), and no longer drawn live over it.
  bool isBaked() const { return baked_; }

  // --- tree ---
  Group* parent() const { return parent_; }  // not owned; null at the root or once removed
  // Detaches from the parent and marks this object and everything under it removed. The
  // memory lives on while someone holds a shared_ptr, but delayed work must treat it as gone.
  void removeSelf();
  bool isRemoved() const { return removed_; }
  void toFront();
  void toBack();

  // --- touch ---
  using TouchHandler = std::function<bool(TouchEvent&)>;  // true: handled, stop delivery
  void setTouchHandler(TouchHandler h) { touchHandler_ = std::move(h); }
  bool hasTouchHandler() const { return static_cast<bool>(touchHandler_); }
  bool handleTouch(TouchEvent& e) { return touchHandler_ ? touchHandler_(e) : false; }
  // Invisible objects take touches only when hit-testable.
  bool hitTestable = false;
  // Whether a content-space point lies on this object (its local box by default).
  virtual bool hitTest(Vec2 contentPoint) const;

  // --- drawing (implemented by the renderer side of each kind) ---
  // toPixels maps this object's local space to window pixels; alpha is the product of the
  // ancestors' opacities.
  virtual void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const;
  // Whether drawing this object paints every pixel of the target that will be seen with opaque
  // colours (a sky under everything), on the software path: what lay there before needs no
  // clearing.
  virtual bool paintsOverShown(const RenderContext& ctx, const Affine& toPixels, float alpha) const {
    (void)ctx, (void)toPixels, (void)alpha;
    return false;
  }
  // Whether drawing it as it stands replaces every pixel of a target of w x h pixels with
  // opaque colour (a page's background): what lies below it need not be drawn at all.
  virtual bool coversOpaquely(const Affine& toPixels, float alpha, int w, int h) const {
    (void)toPixels, (void)alpha, (void)w, (void)h;
    return false;
  }

  // Advances time-driven looks (frame animations) to game time nowMs (ms). A group forwards
  // to its children; callbacks run from here may change the tree.
  virtual void advance(double nowMs) { (void)nowMs; }
  // Content space from the space of contents drawn inside this object (see Group::setHost).
  virtual Affine hostedContentTransform() const { return contentTransform(); }

  // A group answers itself; used by the tree walkers without dynamic_cast.
  virtual Group* asGroup() { return nullptr; }
  virtual const Group* asGroup() const { return nullptr; }

 protected:
  void touchTransform() { localDirty_ = true; ++transformVersion_; }
  // The local point under a content point for hit tests; none while the object is flattened
  // (a scale of 0 on either axis): it covers no area, so it must not take touches anywhere.
  std::optional<Vec2> localPointUnder(Vec2 contentPoint) const;
  virtual void onRemoved() {}

 private:
  friend class Group;
  friend class Snapshot;
  void markRemoved();

  double x_ = 0.0, y_ = 0.0, rotation_ = 0.0, xScale_ = 1.0, yScale_ = 1.0;
  double anchorX_ = 0.5, anchorY_ = 0.5;
  double alpha_ = 1.0;
  bool visible_ = true;
  bool removed_ = false;
  bool baked_ = false;
  Color tint_;
  BlendMode blend_ = BlendMode::Normal;
  Group* parent_ = nullptr;
  std::uint64_t transformVersion_ = 0;
  mutable Affine local_;
  mutable bool localDirty_ = true;
  TouchHandler touchHandler_;
};

// Delayed work uses this: the object still exists and has not been removed.
inline bool alive(const std::weak_ptr<DisplayObject>& w) {
  auto p = w.lock();
  return p && !p->isRemoved();
}
template <class T>
bool alive(const std::shared_ptr<T>& p) {
  return p && !p->isRemoved();
}

}  // namespace qv
