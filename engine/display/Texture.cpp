#include "engine/display/Texture.h"

namespace qv {

Texture::Texture(SDL_Texture* texture, std::weak_ptr<void> rendererAlive)
    : texture_(texture), rendererAlive_(std::move(rendererAlive)) {
  if (texture_) SDL_QueryTexture(texture_, nullptr, nullptr, &width_, &height_);
}

Texture::~Texture() {
  if (texture_ && !rendererAlive_.expired()) SDL_DestroyTexture(texture_);
}

}  // namespace qv
