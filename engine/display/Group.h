#pragma once
// A group owns its children and draws them in order, back to front. Its origin is its
// position; the anchor does not apply to groups.

#include <memory>
#include <vector>

#include "engine/display/DisplayObject.h"

struct SDL_Texture;
struct SDL_Rect;

namespace qv {

class Group : public DisplayObject {
 public:
  Group() = default;
  // Children that outlive their group (someone else holds them) are left without a parent,
  // never with a pointer to a destroyed group.
  ~Group() override;

  // Appends on top; an object that has a parent is moved here.
  void insert(std::shared_ptr<DisplayObject> child);
  // Inserts at a position counted from the back (0 = bottom), clamped to the child count.
  void insert(std::size_t index, std::shared_ptr<DisplayObject> child);
  // Detaches a child without marking it removed (for re-parenting). Returns it.
  std::shared_ptr<DisplayObject> detach(DisplayObject* child);

  std::size_t numChildren() const { return children_.size(); }
  const std::shared_ptr<DisplayObject>& child(std::size_t i) const { return children_[i]; }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  // Depth-first search by name through the subtree (this group included).
  std::shared_ptr<DisplayObject> findByName(const std::string& n);

  Rect localBounds() const override;
  bool hitTest(Vec2) const override { return false; }  // groups take touches only as listeners
  void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const override;
  void advance(double nowMs) override;

  Group* asGroup() override { return this; }
  const Group* asGroup() const override { return this; }

  // A group drawn inside another object (a render-to-image container's contents) places its
  // origin through the host: content space from the group's parent space. Not owned.
  void setHost(const DisplayObject* host) { host_ = host; }
  const DisplayObject* host() const { return host_; }

  // On SDL's software renderer, while `turned` (one of this group's children) is turned, the
  // children are drawn upright into a picture in the turned child's frame, and the picture is
  // drawn turned once: the rasteriser draws turned sprites pixel by pixel, many times slower
  // than the copies an upright frame allows. The caller promises that the children cover the
  // screen with opaque pixels (a sky under a turned playfield), since the picture replaces
  // what lies below. Other renderers draw as usual. Null turns it off.
  void setDrawsTurnAsPicture(const std::shared_ptr<DisplayObject>& turned) { turned_ = turned; }
  // How many frames went through the turned picture (tests and benchmarks).
  int turnedPictureDraws() const { return turnedDraws_; }

 private:
  friend class DisplayObject;
  // Before the list changes during advance(): keeps it as the walk found it.
  void keepWalkedList();
  // The children before `until` (when given) are drawn through underToPixels instead.
  void drawChildren(RenderContext& ctx, const Affine& toPixels, float alpha,
                    const DisplayObject* until = nullptr, const Affine* underToPixels = nullptr) const;
  // False when the frame cannot go through the picture (then the children are drawn as usual).
  bool drawTurnedAsPicture(RenderContext& ctx, const Affine& toPixels, float alpha) const;
  // Turns the picture onto the target: each target pixel takes the picture's pixel under its
  // middle, turned back (read back once, written into a picture the target's size and copied
  // without blending). False when that cannot be done (then the picture goes as triangles).
  // `previous` is the target to go back to, `clip` its clip rectangle (null: none).
  bool copyTurnedPicture(RenderContext& ctx, SDL_Texture* previous, const SDL_Rect* clip,
                         const Affine& targetToPicture, int bw, int bh) const;
  // Whether the first child drawn below `until` paints over all of the picture that is seen.
  bool underPaintsOver(const RenderContext& ctx, const DisplayObject* until, const Affine& under,
                       float alpha) const;
  const DisplayObject* host_ = nullptr;
  std::weak_ptr<DisplayObject> turned_;
  mutable std::shared_ptr<class Texture> turnedPicture_;
  mutable std::shared_ptr<class Texture> turnedCopy_;  // the picture turned, the target's size
  mutable std::vector<std::uint32_t> turnedPixels_;           // the picture read back
  mutable int turnedDraws_ = 0;
  bool walking_ = false;
  std::unique_ptr<std::vector<std::shared_ptr<DisplayObject>>> walked_;
  std::vector<std::shared_ptr<DisplayObject>> children_;
};

}  // namespace qv
