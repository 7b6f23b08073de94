/*
 * Measures, hit-tests and draws a circle. All three place it by the box from localBounds(), whose
 * corner plus the radius is the centre, so a change of anchor moves them together.
 */
#include "engine/display/CircleShape.h"

#include <algorithm>
#include <cmath>
#include "engine/display/RenderContext.h"

namespace qv {

Rect CircleShape::localBounds() const {
  const double d = 2 * radius_;
  return {-anchorX() * d, -anchorY() * d, d, d};
}

bool CircleShape::hitTest(Vec2 contentPoint) const {
  const Rect b = localBounds();
  const auto p = localPointUnder(contentPoint);
  // Without a local point there is nothing to compare, and a radius of zero or less is never hit.
  if (!p || radius_ <= 0) return false;
  const double dx = p->x - (b.x + radius_), dy = p->y - (b.y + radius_);
  return dx * dx + dy * dy <= radius_ * radius_;
}

void CircleShape::draw(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  if (radius_ <= 0) return;
  const Rect b = localBounds();
  const double h = strokeWidth() / 2;
  // The box grows by half the stroke width on each side, so a circle whose stroke alone reaches
  // the target is still drawn.
  if (!ctx.onTarget(toPixels, {b.x - h, b.y - h, b.w + 2 * h, b.h + 2 * h})) return;
  // Enough segments that an edge is about three pixels long, whatever the scale.
  const double pxRadius = radius_ * std::sqrt(std::abs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
  // A radius of 50 pixels gives 104 segments; the limits keep tiny circles round and bound the
  // work for huge ones.
  const int segments = std::clamp(static_cast<int>(2 * M_PI * pxRadius / 3), 12, 256);
  const Vec2 centre{b.x + radius_, b.y + radius_};
  std::vector<Vec2> outline(segments);
  for (int i = 0; i < segments; ++i) {
    const double t = 2 * M_PI * i / segments;
    outline[i] = {centre.x + radius_ * std::cos(t), centre.y + radius_ * std::sin(t)};
  }
  if (hasFill()) fillConvex(ctx, toPixels, alpha, outline, b.y, b.y + b.h);
  strokePath(ctx, toPixels, alpha, outline, true);
  ++ctx.stats().objectsDrawn;
}

std::shared_ptr<CircleShape> newCircle(double radius) { return std::make_shared<CircleShape>(radius); }

}  // namespace qv
