/*
 * Frees an SDL texture only while its renderer lives, and runs a deferred decoder on the first
 * get().
 */
#include "engine/display/Texture.h"

namespace qv {

Texture::Texture(SDL_Texture* texture, std::weak_ptr<void> rendererAlive)
    : texture_(texture), rendererAlive_(std::move(rendererAlive)) {
  if (texture_) SDL_QueryTexture(texture_, nullptr, nullptr, &width_, &height_);
}

Texture::Texture(int width, int height, Decoder decode, std::weak_ptr<void> rendererAlive)
    : decode_(std::move(decode)), rendererAlive_(std::move(rendererAlive)), width_(width), height_(height) {}

Texture::Texture(View, int width, int height, Decoder prepare, std::shared_ptr<void> owner,
                 std::weak_ptr<void> rendererAlive)
    : decode_(std::move(prepare)), rendererAlive_(std::move(rendererAlive)), width_(width), height_(height),
      owned_(false), owner_(std::move(owner)) {}

Texture::~Texture() {
  if (texture_ && owned_ && !rendererAlive_.expired()) SDL_DestroyTexture(texture_);
}

SDL_Texture* Texture::get() const {
  // Checked before decoding, so a decoder never runs for a renderer that is gone.
  if (rendererAlive_.expired()) return nullptr;
  if (decode_) {
    // Tried once: a file that does not decode is not read again every frame.
    Decoder decode = std::move(decode_);
    // A moved-from std::function may still hold something; clearing it makes decoded() true and
    // keeps later calls from decoding again.
    decode_ = nullptr;
    texture_ = decode();
  }
  return texture_;
}

}  // namespace qv
