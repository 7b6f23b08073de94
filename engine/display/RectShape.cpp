#include "engine/display/RectShape.h"
#include "engine/display/RenderContext.h"

namespace qv {

Rect RectShape::localBounds() const {
  return {-anchorX() * width_, -anchorY() * height_, width_, height_};
}

void RectShape::draw(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  const Rect b = localBounds();
  const double h = strokeWidth() / 2;
  if (!ctx.onTarget(toPixels, {b.x - h, b.y - h, b.w + 2 * h, b.h + 2 * h})) return;
  const std::vector<Vec2> outline = {{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
  if (hasFill()) fillConvex(ctx, toPixels, alpha, outline, b.y, b.y + b.h);
  strokePath(ctx, toPixels, alpha, outline, true);
  ++ctx.stats().objectsDrawn;
}

std::shared_ptr<RectShape> newRect(double width, double height) {
  return std::make_shared<RectShape>(width, height);
}

}  // namespace qv
