#pragma once
// A rectangle of a width and height in content units, placed by its anchor.

#include <memory>
#include <vector>

#include <SDL.h>

#include "engine/display/Shape.h"

namespace qv {

class Texture;

class RectShape : public Shape {
 public:
  RectShape(double width, double height) : width_(width), height_(height) {}
  double width() const { return width_; }
  double height() const { return height_; }
  void setSize(double w, double h) { width_ = w; height_ = h; }
  // For a rectangle that only runs further down (a drip's column) in an accumulating picture:
  // a redraw over what the picture kept draws only the part below where it ended last time,
  // which gives the same pixels as drawing it whole while it is upright, opaque, of one colour,
  // and keeps its top, sides and colour. Any other change, or a cleared picture, draws it whole.
  // Meant for shapes nothing of another colour is drawn over inside the picture.
  void setGrowsInPlace(bool on) { growsInPlace_ = on; }
  bool growsInPlace() const { return growsInPlace_; }

  Rect localBounds() const override;
  void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const override;
  bool paintsOverShown(const RenderContext& ctx, const Affine& toPixels, float alpha) const override;
  bool coversOpaquely(const Affine& toPixels, float alpha, int w, int h) const override;

 private:
  // On the software renderer an upright gradient (the sky) is a column of its colours
  // stretched across, copied without blending when opaque: far cheaper than the rasteriser's
  // colour interpolation over the whole screen. False when it is not such a fill.
  bool drawGradientAsCopy(RenderContext& ctx, const Affine& toPixels, float alpha, const Rect& b) const;
  // An opaque gradient covering all the target shows turned (the sky in a turned picture):
  // its pixels written once into a picture the target's size, kept while the colours and the
  // placement stay, and copied over the whole target without blending. False when it is not
  // such a fill.
  bool opaqueGradientCover(const RenderContext& ctx, const Affine& toPixels, float alpha, const Rect& b) const;
  bool drawGradientCover(RenderContext& ctx, const Affine& toPixels, const Rect& b) const;

  // Draws only what grew since the last draw into this picture; false when it must be drawn
  // whole. Remembers this draw either way.
  bool drawGrowth(RenderContext& ctx, const Affine& toPixels, float alpha, const Rect& b) const;

  double width_, height_;
  bool growsInPlace_ = false;
  // Where the fill was last drawn, in target pixels, and into which target with what colour.
  struct Drawn {
    bool valid = false;
    const void* target = nullptr;
    float left = 0, right = 0, top = 0, bottom = 0;
    SDL_Color color{};
  };
  mutable Drawn drawn_;
  mutable std::shared_ptr<Texture> column_;  // the gradient's colours, one texel a pixel row
  mutable std::vector<Color> columnKey_;     // top and bottom it was made for
  mutable std::shared_ptr<Texture> cover_;   // the turned gradient over the whole target
  mutable std::vector<double> coverKey_;     // colours, placement, target size and format
};

std::shared_ptr<RectShape> newRect(double width, double height);

}  // namespace qv
