#pragma once
// The one owner of an SDL_Texture. The renderer frees every texture of its own when it is
// destroyed, so each texture watches the renderer's life token and never frees twice.

#include <SDL.h>

#include <memory>

namespace qv {

class Texture {
 public:
  // Takes ownership of `texture`; `rendererAlive` expires when its renderer is destroyed.
  Texture(SDL_Texture* texture, std::weak_ptr<void> rendererAlive);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Null once the renderer is gone.
  SDL_Texture* get() const { return rendererAlive_.expired() ? nullptr : texture_; }
  int width() const { return width_; }    // pixels
  int height() const { return height_; }  // pixels
  // Whether this texture was made by the renderer that owns `token`.
  bool belongsTo(const std::shared_ptr<void>& token) const {
    return !rendererAlive_.owner_before(token) && !token.owner_before(rendererAlive_);
  }

 private:
  SDL_Texture* texture_ = nullptr;
  std::weak_ptr<void> rendererAlive_;
  int width_ = 0, height_ = 0;
};

}  // namespace qv
