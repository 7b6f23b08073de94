#pragma once
// A polyline through points in local content units, drawn with the stroke width and the
// tint as its colour. Position moves the whole line; the anchor does not apply.

#include <memory>
#include <vector>

#include "engine/display/Shape.h"

namespace qv {

class LineShape : public Shape {
 public:
  LineShape(Vec2 from, Vec2 to) : points_{from, to} {}
  void append(Vec2 p) { points_.push_back(p); }
  const std::vector<Vec2>& points() const { return points_; }
  double width() const { return width_; }
  void setWidth(double w) { width_ = w < 0 ? 0 : w; }  // content units

  Rect localBounds() const override;
  void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const override;

 private:
  std::vector<Vec2> points_;
  double width_ = 1.0;
};

std::shared_ptr<LineShape> newLine(double x1, double y1, double x2, double y2);

}  // namespace qv
