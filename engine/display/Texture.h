#pragma once
// The one owner of an SDL_Texture. The renderer frees every texture of its own when it is
// destroyed, so each texture watches the renderer's life token and never frees twice.
// A texture may also be decoded on first use: it knows its size from the file's header and
// makes the SDL texture the first time someone asks for it (headless runs and tests seldom
// draw, and decoding every sheet was most of the cost of starting a game in a test).

#include <SDL.h>

#include <functional>
#include <memory>

namespace qv {

class Texture {
 public:
  // Makes the SDL texture on first use; null when that fails (the decoder says why).
  using Decoder = std::function<SDL_Texture*()>;

  // Takes ownership of `texture`; `rendererAlive` expires when its renderer is destroyed.
  Texture(SDL_Texture* texture, std::weak_ptr<void> rendererAlive);
  // Decoded by `decode` on the first get(); width and height (pixels) are the image's own.
  Texture(int width, int height, Decoder decode, std::weak_ptr<void> rendererAlive);
  // A view of pixels that `owner` holds (a part of a shared page): `prepare` makes them ready
  // on the first get() and answers the owner's texture. The view keeps the owner alive and
  // never frees the texture itself.
  struct View {};
  Texture(View, int width, int height, Decoder prepare, std::shared_ptr<void> owner,
          std::weak_ptr<void> rendererAlive);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Null once the renderer is gone, or when decoding on first use failed.
  SDL_Texture* get() const;
  int width() const { return width_; }    // pixels
  int height() const { return height_; }  // pixels
  // Whether the pixels are in the texture yet (always, unless decoded on first use).
  bool decoded() const { return !decode_; }
  // Whether this texture was made by the renderer that owns `token`.
  bool belongsTo(const std::shared_ptr<void>& token) const {
    return !rendererAlive_.owner_before(token) && !token.owner_before(rendererAlive_);
  }

 private:
  mutable SDL_Texture* texture_ = nullptr;
  mutable Decoder decode_;  // empty once used
  std::weak_ptr<void> rendererAlive_;
  int width_ = 0, height_ = 0;
  bool owned_ = true;
  std::shared_ptr<void> owner_;  // a view's
};

}  // namespace qv
