#pragma once
// The software renderer's kept stretches of smoothed sprites. SDL draws a smoothed (linear)
// picture at another size by stretching the texels into a fresh picture of that size, every
// time, and copying that over the target. A sprite drawn at the same size frame after frame (a
// laser, a splat between two frames of its animation) is stretched once here, by SDL in the
// same way, and copied from the kept picture: the very same pixels. What a frame did not use is
// dropped when the next one begins, so the pictures kept are only those of the last frame.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

class Texture;

class StretchCache {
 public:
  StretchCache() = default;
  StretchCache(const StretchCache&) = delete;
  StretchCache& operator=(const StretchCache&) = delete;

  // Off, nothing is kept and every stretch is SDL's own.
  void setEnabled(bool on);
  bool enabled() const { return enabled_; }

  // Begins a frame: the stretches the last frame did not draw are let go.
  void newFrame();

  // The texels `src` of `texture` stretched to w x h pixels, kept or made now (drawn through
  // `renderer`, whose target and clip are put back); null when it cannot be kept (too large,
  // too many, or a step failed): the caller draws as it would without.
  SDL_Texture* stretched(SDL_Renderer* renderer, const std::shared_ptr<void>& rendererToken,
                         SDL_Texture* texture, const SDL_Rect& src, int w, int h);

  std::size_t kept() const { return entries_.size(); }
  int made() const { return made_; }  // stretches drawn since the start

  // Past these the stretch is left to SDL: a kept picture for each of a frame's large
  // smoothed sprites, no more than about four screens of pixels in all.
  static constexpr std::size_t kMaxKept = 12;
  static constexpr std::int64_t kMaxPixels = 4 * 640 * 1138;

 private:
  struct Entry {
    SDL_Texture* texture;
    SDL_Rect src;
    int w, h;
    std::shared_ptr<Texture> picture;
    std::uint64_t usedIn;  // the frame that last drew it
  };
  std::vector<Entry> entries_;
  std::uint64_t frame_ = 0;
  std::int64_t pixels_ = 0;
  int made_ = 0;
  bool enabled_ = true;
};

}  // namespace qv
