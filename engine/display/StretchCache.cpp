#include "engine/display/StretchCache.h"

#include <algorithm>

#include "engine/display/Texture.h"

namespace qv {

void StretchCache::setEnabled(bool on) {
  enabled_ = on;
  if (!on) {
    entries_.clear();
    pixels_ = 0;
  }
}

void StretchCache::newFrame() {
  ++frame_;
  const auto stale = std::remove_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.usedIn + 1 < frame_; });
  for (auto i = stale; i != entries_.end(); ++i) pixels_ -= static_cast<std::int64_t>(i->w) * i->h;
  entries_.erase(stale, entries_.end());
}

SDL_Texture* StretchCache::stretched(SDL_Renderer* r, const std::shared_ptr<void>& token, SDL_Texture* texture,
                                     const SDL_Rect& src, int w, int h) {
  if (!enabled_ || !r || !texture || w <= 0 || h <= 0) return nullptr;
  // A texture freed and another made where it was carries no mark: its stretches are not
  // taken for the other's.
  const bool marked = SDL_GetTextureUserData(texture) == this;
  for (Entry& e : entries_)
    if (marked && e.texture == texture && e.w == w && e.h == h && e.src.x == src.x && e.src.y == src.y &&
        e.src.w == src.w && e.src.h == src.h && e.picture && e.picture->get() && e.picture->belongsTo(token)) {
      e.usedIn = frame_;
      return e.picture->get();
    }
  if (!marked) {
    // Stretches of a texture that went (or was never marked) are of no use any more.
    const auto gone = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.texture == texture; });
    for (auto i = gone; i != entries_.end(); ++i) pixels_ -= static_cast<std::int64_t>(i->w) * i->h;
    entries_.erase(gone, entries_.end());
  }
  const std::int64_t area = static_cast<std::int64_t>(w) * h;
  if (entries_.size() >= kMaxKept || pixels_ + area > kMaxPixels) return nullptr;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return nullptr;
  auto picture = std::make_shared<Texture>(t, token);
  Uint32 made = SDL_PIXELFORMAT_UNKNOWN;
  if (SDL_QueryTexture(t, &made, nullptr, nullptr, nullptr) != 0 || made != format) return nullptr;
  // The stretch SDL makes for the copy: the texels alone, unblended and unmodulated, to the
  // whole picture.
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  SDL_Rect clip{};
  SDL_RenderGetClipRect(r, &clip);
  const bool clipped = SDL_RenderIsClipEnabled(r);
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(texture, &blend);
  bool ok = SDL_SetRenderTarget(r, t) == 0;
  if (ok) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const SDL_Rect whole{0, 0, w, h};
    ok = SDL_RenderCopy(r, texture, &src, &whole) == 0;
    SDL_RenderFlush(r);  // the texture's modes are read when the copy runs
    SDL_SetTextureBlendMode(texture, blend);
  }
  SDL_SetRenderTarget(r, previous);
  if (clipped) SDL_RenderSetClipRect(r, &clip);
  if (!ok) return nullptr;
  SDL_SetTextureUserData(texture, this);
  entries_.push_back({texture, src, w, h, std::move(picture), frame_});
  pixels_ += area;
  ++made_;
  return t;
}

}  // namespace qv
