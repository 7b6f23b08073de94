#pragma once
// A picture from an image sheet: one frame, or a frame animation that plays a list of frames
// over a time per pass, a number of passes (0: forever). Its size is the frame's size in 1x
// sheet pixels, which are content units, whatever image variant the sheet was loaded from.
//
// The animation runs on the game clock handed to advance(): play() starts it at the next
// advance, pause() freezes it where it is, setFrame() shows a frame and pauses.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace qv {

class ImageSheet;

struct AnimationOptions {
  std::vector<int> frames;  // sheet frame indices from 1, in play order
  double timeMs = 1000;     // one pass through all frames
  int loopCount = 0;        // passes before it stops; 0 repeats without end
};

class Sprite : public DisplayObject {
 public:
  // A still sprite: frame is a sheet index from 1. Does not own the sheet alone: shares it.
  Sprite(std::shared_ptr<const ImageSheet> sheet, int frame);
  // An animation, not yet playing.
  Sprite(std::shared_ptr<const ImageSheet> sheet, AnimationOptions options);

  const std::shared_ptr<const ImageSheet>& sheet() const { return sheet_; }
  // The sheet index shown now, and its name ("" when the frame has none).
  int sheetFrame() const;
  std::string frameName() const;
  // The place in the frame list, from 1.
  int frame() const { return current_ + 1; }
  int numFrames() const { return static_cast<int>(options_.frames.size()); }

  void play();
  void pause();
  bool isPlaying() const { return playing_; }
  // Shows the frame at this place of the list (from 1, clamped) and pauses.
  void setFrame(int index);

  // Runs once when the last pass ends (never for loopCount 0). May remove the sprite.
  using EndCallback = std::function<void(Sprite&)>;
  void setOnEnd(EndCallback cb) { onEnd_ = std::move(cb); }

  void advance(double nowMs) override;
  Rect localBounds() const override;
  void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const override;

 private:
  std::shared_ptr<const ImageSheet> sheet_;
  AnimationOptions options_;
  int current_ = 0;          // place in options_.frames
  bool playing_ = false;
  bool needsStart_ = false;  // play() was called; the clock is read at the next advance
  double startMs_ = 0.0;     // game time at which the current frame's pass position is 0
  double elapsedMs_ = 0.0;   // time into the animation, kept across pause
  EndCallback onEnd_;
};

std::shared_ptr<Sprite> newSprite(std::shared_ptr<const ImageSheet> sheet, int frame);
// A sprite by frame name; null when the sheet has no such frame.
std::shared_ptr<Sprite> newSprite(std::shared_ptr<const ImageSheet> sheet, const std::string& frame);
std::shared_ptr<Sprite> newAnimation(std::shared_ptr<const ImageSheet> sheet, AnimationOptions options);

}  // namespace qv
