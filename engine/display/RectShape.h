#pragma once
// A rectangle of a width and height in content units, placed by its anchor.

#include <memory>

#include "engine/display/Shape.h"

namespace qv {

class RectShape : public Shape {
 public:
  RectShape(double width, double height) : width_(width), height_(height) {}
  double width() const { return width_; }
  double height() const { return height_; }
  void setSize(double w, double h) { width_ = w; height_ = h; }

  Rect localBounds() const override;
  void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const override;

 private:
  double width_, height_;
};

std::shared_ptr<RectShape> newRect(double width, double height);

}  // namespace qv
