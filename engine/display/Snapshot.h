#pragma once
// A render-to-image container: its contents (a group whose origin is the container's centre)
// are drawn into a picture of the container's size, and the picture is what shows. While
// invalidateEveryFrame is set the picture is redrawn on each frame; otherwise it stays frozen
// until invalidate() asks for one more redraw. The first draw always fills it.
//
// Two ways to keep redraws cheap:
// - accumulating: a redraw draws the contents over the picture as it is, without clearing it
//   first (contents that only ever grow, such as drips running down); with opaque contents
//   (every pixel drawn fully opaque) the picture needs no straightening on renderers without
//   a premultiplied blend mode, so nothing is ever read back. Rectangles set to grow in place
//   draw only their part grown since the last redraw (RectShape::setGrowsInPlace).
// - drawing live: the picture holds only the objects baked into it (bake(), once each, over
//   what is there), and the other contents are drawn straight to the screen above it every
//   frame. Meant for a container at full opacity, untinted and blended normally, where drawing
//   over the picture is drawing into it. A picture with nothing baked is not drawn at all.
//
// Renderers without premultiplied blending (the software one) show a straight-alpha copy of
// the picture; a bake composites into that copy only the pixels of the baked object.
//
// Every picture keeps a map of the square tiles drawn into (by a bake, or by a redraw within
// the contents' box; the straight copy's from its pixels), and only those tiles are drawn onto
// the screen: the parts where nothing was drawn cost no fill at all. The software renderer
// copies them as runs of rectangles with the pixels one copy of the whole picture would give.

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/RenderContext.h"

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
  int redrawCount() const { return redraws_; }  // how often the whole picture was drawn

  void setAccumulates(bool on) { accumulates_ = on; }
  void setOpaqueContents(bool on) { opaque_ = on; }

  void setDrawsLive(bool on) { live_ = on; }
  bool drawsLive() const { return live_; }
  // While the live contents would cover the target more than `screens` times over (a burst of
  // large splats all animating at once), they are drawn into a picture of `scale` of the
  // target's resolution, cleared each frame, which is then stretched over the target: a
  // fraction of the fill, for art that is itself magnified on screen. On renderers without
  // premultiplied blending this holds only for contents of one colour (white art tinted
  // alike): the picture is cleared to that colour and keeps it straight. Off: scale 1.
  void setLiveReduced(double scale, double screens) { reducedScale_ = scale; reducedScreens_ = screens; }
  int reducedLiveDraws() const { return reducedDraws_; }  // frames drawn through that picture
  // Draws the object (inside the contents) into the picture at the next draw, over what is
  // there, and leaves it out of the live drawing from then on. Only while drawing live. On
  // renderers without premultiplied blending two are baked a draw; the others wait, shown as
  // they stand (over the picture, under the live objects) until their turn.
  void bake(const std::shared_ptr<DisplayObject>& object);
  int bakeCount() const { return bakes_; }  // objects drawn into the picture one by one
  // Whether the picture's pixels exist. A picture drawing live is made at its first bake:
  // until something is baked into it, it holds nothing and costs no memory.
  bool pictureMade() const { return texture_ != nullptr; }
  // The picture is drawn by its tiles holding something (on the software renderer with the
  // very pixels of one copy of the whole); off, it is always drawn whole.
  void setTiledCopies(bool on) { tiledCopies_ = on; }
  // The picture's tiles (kTile pixels square) drawn onto the screen, and how many there are.
  static constexpr int kTile = 128;
  int tilesInUse() const;
  int tileCount() const { return static_cast<int>(tiles_.size()); }

  double width() const { return width_; }
  double height() const { return height_; }

  Rect localBounds() const override;
  void advance(double nowMs) override { group_->advance(nowMs); }
  Affine hostedContentTransform() const override;
  void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const override;

 private:
  void onRemoved() override;
  // The picture's pixel size for this context; false when the target cannot be made.
  bool ensureTarget(RenderContext& ctx, int& tw, int& th) const;
  bool redrawInto(RenderContext& ctx) const;
  // A picture just made for its first bakes starts cleared, with nothing to redraw.
  void startCleared(RenderContext& ctx) const;
  void bakePending(RenderContext& ctx) const;
  // Draws into the bound target with the given filter, contents mapped by toTarget.
  void drawContents(RenderContext& ctx, const Affine& toTarget, DrawFilter filter, int tw, int th,
                    bool overKept) const;
  // For renderers without a premultiplied blend mode: a copy with the opacity taken out.
  void straightenCopy(RenderContext& ctx) const;
  // The object's transform and opacity from the contents' space; false when it is not inside
  // them or would not show.
  bool placeInContents(const DisplayObject& o, Affine& m, float& alpha) const;
  // Marks the tiles a box of target pixels touches.
  void markTiles(const Rect& box) const;
  // Marks the tiles under the box of each object below `o` that would draw (toTarget: o's
  // own frame to the picture's pixels).
  void markDrawnTiles(const DisplayObject& o, const Affine& toTarget) const;
  bool drawsTiles() const { return !straightAlpha_ && !tiles_.empty(); }
  // The picture drawn as its tiles in use on the target; false (nothing drawn) when it is
  // better drawn whole.
  bool drawTiles(RenderContext& ctx, const Affine& toPixels, const Rect& b, float alpha) const;
  // The software renderer's way: the picture `t` copied by its tiles in use (with the straight
  // copy's pixels when it is that one); false (nothing drawn) when it must be drawn whole.
  bool copyTiles(RenderContext& ctx, const Affine& toPixels, const Rect& b, float alpha, SDL_Texture* t,
                 bool withPixels) const;
  // The live contents through the reduced picture; false (nothing drawn) when they are light
  // enough to draw as they are, or cannot go through it.
  // toBox: the container's centred box to pixels (boxAlpha its opacity); toContents and
  // alpha: the contents'.
  bool drawLiveReduced(RenderContext& ctx, const Affine& toBox, const Affine& toContents, float boxAlpha,
                       float alpha) const;
  // The objects whose bake still waits (renderers without premultiplied blending bake a few
  // a draw), drawn as they stand.
  void drawWaiting(RenderContext& ctx, const Affine& toBox, float alpha) const;
  // Calls visit(object, its placement in the contents, its opacity) for each bake waiting.
  template <class Visit>
  void forEachWaiting(Visit&& visit) const;

  std::shared_ptr<Group> group_;
  double width_, height_;
  bool everyFrame_ = false;
  bool accumulates_ = false, opaque_ = false, live_ = false;
  mutable bool redraw_ = true;
  bool everBaked_ = false;
  mutable bool straightAlpha_ = false;  // the renderer shows straight_, not the target
  mutable bool empty_ = true;           // nothing drawn into the picture since it was cleared
  mutable bool fresh_ = true;           // a new target, not yet cleared
  mutable int redraws_ = 0, bakes_ = 0;
  mutable std::vector<std::weak_ptr<DisplayObject>> pending_;
  mutable std::shared_ptr<Texture> texture_;   // the render target
  mutable std::shared_ptr<Texture> straight_;  // what is shown when the target cannot be
  mutable std::shared_ptr<Texture> scratch_;   // a bake's own target (straight-alpha renderers)
  mutable RenderContext::StretchScratch tileScratch_;  // copyTiles' stretched texels
  mutable std::uint64_t version_ = 0;  // changes with the straight copy's pixels and the tiles in use
  bool tiledCopies_ = true;
  mutable std::vector<Uint32> pixels_;         // straight_'s pixels
  mutable std::vector<Uint32> piece_;
  double reducedScale_ = 1, reducedScreens_ = 0;
  mutable int reducedDraws_ = 0;
  mutable std::shared_ptr<Texture> reduced_;  // the live contents at reduced resolution
  mutable bool reducedPremultiplied_ = false;  // whether the renderer blends it premultiplied
  mutable int tilesX_ = 0, tilesY_ = 0;
  mutable std::vector<bool> tiles_;  // row by row: whether anything was drawn into the tile
  mutable std::vector<SDL_Vertex> tileVerts_;  // drawTiles' mesh
  mutable std::vector<int> tileIndices_;
};

// The part of a target of w x h pixels that a picture of rw x rh stretched over all of it can
// change when only the box x0..x1, y0..y1 (target pixels) was drawn into it: in whole pixels,
// empty when nothing was. Used to stretch the reduced live picture over that part alone.
SDL_Rect reducedShownPart(double x0, double y0, double x1, double y1, int w, int h, int rw, int rh);

std::shared_ptr<Snapshot> newSnapshot(double width, double height);

}  // namespace qv
