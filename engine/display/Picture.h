#pragma once
// A display object showing a texture of its own (a screen capture), sized in content units.

#include <SDL.h>

#include <memory>

#include "engine/display/DisplayObject.h"

namespace qv {

class Texture;

class Picture : public DisplayObject {
 public:
  // width/height: content units; premultiplied: the texture's colours carry their opacity.
  Picture(std::shared_ptr<Texture> texture, double width, double height, bool premultiplied);

  double width() const { return width_; }
  double height() const { return height_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  Rect localBounds() const override;
  void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const override;

 private:
  std::shared_ptr<Texture> texture_;
  double width_, height_;
  bool premultiplied_;
};

// Queues a textured box in local units (shared by pictures and render-to-image containers).
void drawTexturedBox(RenderContext& ctx, const Affine& toPixels, SDL_Texture* texture,
                     const Rect& box, const Color& tint, float alpha, bool premultiplied,
                     BlendMode blend);

}  // namespace qv
