#pragma once
// What the plain shapes share: a fill (the tint colour, or a vertical gradient from top to
// bottom) and an optional stroke along the outline.

#include <optional>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace qv {

struct VerticalGradient {
  Color top, bottom;
};

class Shape : public DisplayObject {
 public:
  // The fill is the tint; a gradient replaces it until cleared. Opacities still multiply.
  void setFillColor(const Color& c) { setTint(c); gradient_.reset(); }
  void setFillColor(float r, float g, float b, float a = 1.f) { setFillColor(Color{r, g, b, a}); }
  void setGradient(const Color& top, const Color& bottom) { gradient_ = VerticalGradient{top, bottom}; }
  const std::optional<VerticalGradient>& gradient() const { return gradient_; }
  bool hasFill() const { return fill_; }
  void setHasFill(bool on) { fill_ = on; }

  // Stroke width in content units (0: none), centred on the outline.
  void setStroke(double width, const Color& c) { strokeWidth_ = width < 0 ? 0 : width; strokeColor_ = c; }
  double strokeWidth() const { return strokeWidth_; }
  const Color& strokeColor() const { return strokeColor_; }

 protected:
  // The fill colour at a local y, for a box from top to bottom (local units).
  Color fillAt(double y, double top, double bottom) const;
  // Queues a filled polygon, a fan around its first point (convex outlines only).
  void fillConvex(RenderContext& ctx, const Affine& toPixels, float alpha,
                  const std::vector<Vec2>& local, double top, double bottom) const;
  // Queues a closed or open polyline of the stroke width.
  void strokePath(RenderContext& ctx, const Affine& toPixels, float alpha,
                  const std::vector<Vec2>& local, bool closed) const;

 private:
  std::optional<VerticalGradient> gradient_;
  bool fill_ = true;
  double strokeWidth_ = 0.0;
  Color strokeColor_{0.f, 0.f, 0.f, 1.f};
};

}  // namespace qv
