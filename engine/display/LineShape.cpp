/*
 * Turns a polyline into one untextured quad for each segment that has length, queued on the render
 * context after a bounds check that skips lines wholly off the target.
 */
#include "engine/display/LineShape.h"

#include <algorithm>
#include <cmath>
#include "engine/display/RenderContext.h"

namespace qv {

Rect LineShape::localBounds() const {
  double x0 = points_[0].x, x1 = x0, y0 = points_[0].y, y1 = y0;
  for (const Vec2& p : points_) {
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  const double h = width_ / 2;
  // Half the width pads every side, whatever the slope: (0, 0) to (10, 0) at width 4 gives {-2,
  // -2, 14, 4}.
  return {x0 - h, y0 - h, x1 - x0 + width_, y1 - y0 + width_};
}

void LineShape::draw(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  if (width_ <= 0 || !ctx.onTarget(toPixels, localBounds())) return;
  const SDL_Color c = toSdlColor(tint(), alpha);
  const SDL_Color colors[4] = {c, c, c, c};
  static constexpr SDL_FPoint kNoUv[4] = {};
  const double half = width_ / 2;
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    const Vec2 a = points_[i], b = points_[i + 1], d = b - a;
    const double len = std::hypot(d.x, d.y);
    // Repeated points give a zero length, which the next step would divide by.
    if (len <= 0) continue;
    // The direction turned a quarter and scaled to half the width: d (10, 0) at width 4 gives (0,
    // 2).
    const Vec2 n{-d.y / len * half, d.x / len * half};
    const Vec2 px[4] = {toPixels.apply(a + n), toPixels.apply(b + n), toPixels.apply(b - n),
                        toPixels.apply(a - n)};
    ctx.addQuad(nullptr, blendMode(), px, kNoUv, colors);
  }
  ++ctx.stats().objectsDrawn;
}

std::shared_ptr<LineShape> newLine(double x1, double y1, double x2, double y2) {
  return std::make_shared<LineShape>(Vec2{x1, y1}, Vec2{x2, y2});
}

}  // namespace qv
