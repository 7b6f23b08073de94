#pragma once
// A circle of a radius in content units, centred on its position (the anchor places its box).

#include <memory>

#include "engine/display/Shape.h"

namespace qv {

class CircleShape : public Shape {
 public:
  explicit CircleShape(double radius) : radius_(radius) {}
  double radius() const { return radius_; }
  void setRadius(double r) { radius_ = r; }

  Rect localBounds() const override;
  bool hitTest(Vec2 contentPoint) const override;
  void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const override;

 private:
  double radius_;
};

std::shared_ptr<CircleShape> newCircle(double radius);

}  // namespace qv
