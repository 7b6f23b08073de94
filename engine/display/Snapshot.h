#pragma once
// A render-to-image container: its contents (a group whose origin is the container's centre)
// are drawn into a picture of the container's size, and the picture is what shows. While
// invalidateEveryFrame is set the picture is redrawn on each frame; otherwise it stays frozen
// until invalidate() asks for one more redraw. The first draw always fills it.

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/display/Group.h"

namespace qv {

class Texture;

class Snapshot : public DisplayObject {
 public:
  Snapshot(double width, double height);  // content units
  ~Snapshot() override;

  // What is drawn into the picture; coordinates relative to the container's centre.
  Group& group() { return *group_; }
  const std::shared_ptr<Group>& groupPtr() const { return group_; }

  void invalidate() { redraw_ = true; }
  void setInvalidateEveryFrame(bool on) { everyFrame_ = on; }
  bool invalidateEveryFrame() const { return everyFrame_; }
  int redrawCount() const { return redraws_; }  // how often the picture was drawn

  double width() const { return width_; }
  double height() const { return height_; }

  Rect localBounds() const override;
  void advance(double nowMs) override { group_->advance(nowMs); }
  Affine hostedContentTransform() const override;
  void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const override;

 private:
  void onRemoved() override;
  bool redrawInto(RenderContext& ctx) const;
  // For renderers without a premultiplied blend mode: a copy with the opacity taken out.
  void straightenCopy(RenderContext& ctx) const;

  std::shared_ptr<Group> group_;
  double width_, height_;
  bool everyFrame_ = false;
  mutable bool redraw_ = true;
  mutable int redraws_ = 0;
  mutable std::shared_ptr<Texture> texture_;   // the render target
  mutable std::shared_ptr<Texture> straight_;  // what is shown when the target cannot be
  mutable std::vector<Uint32> pixels_;
};

std::shared_ptr<Snapshot> newSnapshot(double width, double height);

}  // namespace qv
