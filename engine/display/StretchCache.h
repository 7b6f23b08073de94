#pragma once
// The software renderer's kept stretches of smoothed sprites. SDL draws a smoothed (linear)
// picture at another size by stretching the texels into a fresh picture of that size, every
// time, and copying that over the target. A sprite drawn at the same size frame after frame (a
// laser, a splat between two frames of its animation) is stretched once here, by SDL in the
// same way, and copied from the kept picture: the very same pixels. What a frame did not use is
// dropped when the next one begins, so the pictures kept are only those of the last frame.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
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

  // How a kept stretch is made: in the texture's own pixel format (UNKNOWN) or another one,
  // and mirrored left to right and top to bottom as flagged, after the stretch. SDL's own
  // turned and mirrored copies stretch the texels into a 32-bit ARGB picture first and mirror
  // that; a kept picture made the same way gives them the very same pixels.
  struct Made {
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    bool flipX = false, flipY = false;
    bool keepPixels = false;  // ARGB8888 only: its pixels are kept too (pixelsOf)
  };
  // The texels `src` of `texture` stretched to w x h pixels (with the texture's scale mode),
  // kept or made now (drawn through `renderer`, whose target and clip are put back); null when
  // it cannot be kept (too large, too many, or a step failed): the caller draws as it would
  // without. A mirrored one is made in ARGB8888 only.
  SDL_Texture* stretched(SDL_Renderer* renderer, const std::shared_ptr<void>& rendererToken,
                         SDL_Texture* texture, const SDL_Rect& src, int w, int h, const Made& how);
  SDL_Texture* stretched(SDL_Renderer* renderer, const std::shared_ptr<void>& rendererToken,
                         SDL_Texture* texture, const SDL_Rect& src, int w, int h) {
    return stretched(renderer, rendererToken, texture, src, w, h, Made{});
  }

  // Which kSize-pixel squares of a picture, row by row from its top-left corner, hold a pixel
  // that is not wholly clear. A copy blended normally or added leaves the target exactly as it
  // is under a clear pixel (tinted or not), so the clear squares need not be copied at all.
  struct Blocks {
    static constexpr int kSize = 16;
    int cols = 0, rows = 0;
    std::vector<bool> used;
    bool all = false;  // every square in use
    // From 32-bit ARGB pixels, w x h, `pitch` pixels a row.
    void fromPixels(const Uint32* argb, int w, int h, int pitch);
  };
  // The squares in use of a picture this cache returned from stretched() (null for another).
  // Valid until the next call that makes or drops a stretch.
  const Blocks* blocksOf(SDL_Texture* picture) const;
  // The ARGB pixels, row by row, of a picture made with keepPixels; null for another.
  const std::vector<Uint32>* pixelsOf(SDL_Texture* picture) const;
  // A streaming ARGB8888 texture of at least w x h pixels, kept for drawing through at once
  // (its pixels are anyone's after the copies from it have run); null when it cannot be made.
  SDL_Texture* scratchAtLeast(SDL_Renderer* renderer, const std::shared_ptr<void>& rendererToken, int w, int h);
  // The squares in use of the texels `src` of `texture`, from their top-left corner, read
  // back once (through `renderer`, whose target and clip are put back) and kept while the
  // texture lives; null when they cannot be read or the texture is not marked fixed.
  // Marks a texture whose texels never change once made (an image sheet's): only those have
  // their squares read by texelBlocks.
  void markFixedTexels(SDL_Texture* texture);
  const Blocks* texelBlocks(SDL_Renderer* renderer, const std::shared_ptr<void>& rendererToken,
                            SDL_Texture* texture, const SDL_Rect& src);
  std::size_t blockMaps() const { return maps_.size(); }

  std::size_t kept() const { return entries_.size(); }
  int made() const { return made_; }  // stretches drawn since the start

  // Past these the stretch is left to SDL: a kept picture for each of a frame's large
  // smoothed sprites, no more than about four screens of pixels in all.
  static constexpr std::size_t kMaxKept = 24;
  static constexpr std::int64_t kMaxPixels = 4 * 640 * 1138;

 private:
  struct Entry {
    SDL_Texture* texture;
    SDL_Rect src;
    int w, h;
    Uint32 format;
    bool flipX, flipY;
    SDL_ScaleMode scaleMode;
    std::shared_ptr<Texture> picture;
    std::uint64_t usedIn;  // the frame that last drew it
    Blocks blocks;
    std::vector<Uint32> pixels;  // kept when asked
  };
  // Forgets what is kept of a texture that went (or was never marked), then marks it.
  void forgetUnmarked(SDL_Texture* texture);
  using Key = std::tuple<SDL_Texture*, int, int, int, int>;
  std::map<Key, Blocks> maps_;
  std::set<SDL_Texture*> fixed_;  // marked by markFixedTexels
  static constexpr std::size_t kMaxMaps = 1024;
  std::shared_ptr<Texture> scratch_;  // texelBlocks' target
  std::shared_ptr<Texture> streaming_;  // scratchAtLeast's
  std::vector<Entry> entries_;
  std::vector<Uint32> readBack_;  // a stretch's or a frame's pixels, read back
  std::uint64_t frame_ = 0;
  std::int64_t pixels_ = 0;
  int made_ = 0;
  bool enabled_ = true;
};

}  // namespace qv
