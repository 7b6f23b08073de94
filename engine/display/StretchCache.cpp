/*
 * Keeps stretched, and if asked mirrored, pictures of textures between frames, with maps of the
 * squares in them that hold any opacity. A request is first looked up among what is kept; on a
 * miss the texels are drawn plainly into a target texture and read back, and the map is built from
 * those pixels. Source textures are known by address, so lookups first drop what belonged to an
 * earlier texture at the same address. newFrame() must run once a frame, because the age of a
 * picture is counted in its calls.
 */
#include "engine/display/StretchCache.h"

#include <algorithm>
#include <climits>

#include "engine/display/Texture.h"

namespace qv {

// The pitch is in pixels, not bytes. Sizes round up, so a picture one pixel wider than a square
// gets two columns, the second only partly covered.
void StretchCache::Blocks::fromPixels(const Uint32* argb, int w, int h, int pitch) {
  cols = (w + kSize - 1) / kSize;
  rows = (h + kSize - 1) / kSize;
  used.assign(static_cast<std::size_t>(cols) * rows, false);
  for (int y = 0; y < h; ++y) {
    const Uint32* row = argb + static_cast<std::ptrdiff_t>(y) * pitch;
    const std::size_t band = static_cast<std::size_t>(y / kSize) * cols;
    for (int x = 0; x < w; ++x)
      if (row[x] >> 24) {
        used[band + x / kSize] = true;
        // Lands on the square's last pixel, and the loop's own step then moves to the next square:
        // from x = 0 to kSize - 1, then kSize.
        x = (x / kSize + 1) * kSize - 1;  // the rest of this square is known
      }
  }
  all = std::find(used.begin(), used.end(), false) == used.end();
}

// Switching off drops the kept pictures and maps, so pointers handed out earlier must not be used
// afterwards. The fixed marks stay and count again once it is switched back on.
void StretchCache::setEnabled(bool on) {
  enabled_ = on;
  if (!on) {
    entries_.clear();
    maps_.clear();
    scratch_.reset();
    streaming_.reset();
    pixels_ = 0;
  }
}

void StretchCache::newFrame() {
  ++frame_;
  // A picture survives one whole frame without use: last used in frame 7, it is still kept when
  // frame 8 begins and goes when frame 9 does.
  const auto stale = std::remove_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.usedIn + 1 < frame_; });
  for (auto i = stale; i != entries_.end(); ++i) pixels_ -= static_cast<std::int64_t>(i->w) * i->h;
  entries_.erase(stale, entries_.end());
}

void StretchCache::forgetUnmarked(SDL_Texture* texture) {
  if (SDL_GetTextureUserData(texture) == this) return;
  // A texture freed and another made where it was carries no mark: what was kept of the
  // first is of no use any more, and not taken for the other's.
  const auto gone = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.texture == texture; });
  for (auto i = gone; i != entries_.end(); ++i) pixels_ -= static_cast<std::int64_t>(i->w) * i->h;
  entries_.erase(gone, entries_.end());
  fixed_.erase(texture);
  // The lowest and highest possible rectangles bracket the maps of this texture, whatever part of
  // it they cover.
  maps_.erase(maps_.lower_bound({texture, INT_MIN, INT_MIN, INT_MIN, INT_MIN}),
              maps_.upper_bound({texture, INT_MAX, INT_MAX, INT_MAX, INT_MAX}));
  SDL_SetTextureUserData(texture, this);
}

void StretchCache::markFixedTexels(SDL_Texture* texture) {
  // The mark is set only after this call: on a texture not seen before, a later forgetUnmarked()
  // would otherwise erase it again.
  if (!texture) return;
  forgetUnmarked(texture);
  fixed_.insert(texture);
}

// Looks up by the picture stretched() returned, not by the source texture. Null also when that
// picture was made without keepPixels. The pointer holds only until the entries next change.
const std::vector<Uint32>* StretchCache::pixelsOf(SDL_Texture* picture) const {
  for (const Entry& e : entries_)
    if (e.picture && e.picture->get() == picture) return e.pixels.empty() ? nullptr : &e.pixels;
  return nullptr;
}

SDL_Texture* StretchCache::scratchAtLeast(SDL_Renderer* r, const std::shared_ptr<void>& token, int w, int h) {
  if (!enabled_ || !r || w <= 0 || h <= 0) return nullptr;
  const bool usable = streaming_ && streaming_->get() && streaming_->belongsTo(token);
  if (usable && streaming_->width() >= w && streaming_->height() >= h) return streaming_->get();
  // Grows each side separately and never shrinks while the texture is usable: holding 100 x 50 and
  // asked for 60 x 80, it makes 100 x 80. Growing replaces the texture, so one returned earlier
  // must not be held across calls.
  const int sw = std::max(w, usable ? streaming_->width() : 0), sh = std::max(h, usable ? streaming_->height() : 0);
  streaming_.reset();
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, sw, sh);
  if (!t) return nullptr;
  streaming_ = std::make_shared<Texture>(t, token);
  return t;
}

const StretchCache::Blocks* StretchCache::blocksOf(SDL_Texture* picture) const {
  for (const Entry& e : entries_)
    if (e.picture && e.picture->get() == picture) return e.blocks.cols > 0 ? &e.blocks : nullptr;
  return nullptr;
}

namespace {

// The renderer's target and clip, put back when a scope ends.
class KeepTarget {
 public:
  explicit KeepTarget(SDL_Renderer* r) : r_(r), previous_(SDL_GetRenderTarget(r)), clipped_(SDL_RenderIsClipEnabled(r)) {
    SDL_RenderGetClipRect(r, &clip_);
  }
  // The target goes back first, because a clip rectangle applies to the target bound when it is
  // set. The clip is set only if there was one; otherwise setting it would switch clipping on.
  ~KeepTarget() {
    SDL_SetRenderTarget(r_, previous_);
    if (clipped_) SDL_RenderSetClipRect(r_, &clip_);
  }
  KeepTarget(const KeepTarget&) = delete;
  KeepTarget& operator=(const KeepTarget&) = delete;

 private:
  SDL_Renderer* r_;
  SDL_Texture* previous_;
  SDL_Rect clip_{};
  bool clipped_;
};

// The texels src of texture drawn as they are (unblended, unmodulated) onto `whole` of the
// bound target, its modes put back after the copy has run.
bool copyPlain(SDL_Renderer* r, SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& whole) {
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  Uint8 cr = 255, cg = 255, cb = 255, ca = 255;
  SDL_GetTextureBlendMode(texture, &blend);
  SDL_GetTextureColorMod(texture, &cr, &cg, &cb);
  SDL_GetTextureAlphaMod(texture, &ca);
  // Without blending, the texels replace what the target held, alpha included, so the target needs
  // no clearing beforehand.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  const bool ok = SDL_RenderCopy(r, texture, &src, &whole) == 0;
  SDL_RenderFlush(r);  // the texture's modes are read when the copy runs
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureColorMod(texture, cr, cg, cb);
  SDL_SetTextureAlphaMod(texture, ca);
  return ok;
}

}  // namespace

const StretchCache::Blocks* StretchCache::texelBlocks(SDL_Renderer* r, const std::shared_ptr<void>& token,
                                                      SDL_Texture* texture, const SDL_Rect& src) {
  if (!enabled_ || !r || !texture || src.w <= 0 || src.h <= 0) return nullptr;
  forgetUnmarked(texture);
  // A map is never compared with the texture again once made, so only textures whose texels were
  // declared fixed get one.
  if (!fixed_.count(texture)) return nullptr;
  const Key key{texture, src.x, src.y, src.w, src.h};
  if (auto found = maps_.find(key); found != maps_.end()) return &found->second;
  // This also ends the life of map pointers returned by earlier calls.
  if (maps_.size() >= kMaxMaps) maps_.clear();  // a few hundred frames: read again as they come
  if (!scratch_ || !scratch_->get() || !scratch_->belongsTo(token) || scratch_->width() < src.w ||
      scratch_->height() < src.h) {
    const int w = std::max(src.w, scratch_ && scratch_->belongsTo(token) ? scratch_->width() : 0);
    const int h = std::max(src.h, scratch_ && scratch_->belongsTo(token) ? scratch_->height() : 0);
    scratch_.reset();
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    scratch_ = std::make_shared<Texture>(t, token);
  }
  // The scratch texture may be larger than the source part; only this corner of it is drawn and
  // read.
  const SDL_Rect whole{0, 0, src.w, src.h};
  {
    KeepTarget keep(r);
    if (SDL_SetRenderTarget(r, scratch_->get()) != 0 || !copyPlain(r, texture, src, whole)) return nullptr;
    readBack_.resize(static_cast<std::size_t>(src.w) * src.h);
    if (SDL_RenderReadPixels(r, &whole, SDL_PIXELFORMAT_ARGB8888, readBack_.data(), src.w * 4) != 0) return nullptr;
  }
  // The map is added only after the read succeeded, so a failure leaves nothing behind and the
  // next call tries again.
  Blocks& b = maps_[key];
  b.fromPixels(readBack_.data(), src.w, src.h, src.w);
  return &b;
}

SDL_Texture* StretchCache::stretched(SDL_Renderer* r, const std::shared_ptr<void>& token, SDL_Texture* texture,
                                     const SDL_Rect& src, int w, int h, const Made& how) {
  if (!enabled_ || !r || !texture || w <= 0 || h <= 0) return nullptr;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
  if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0 ||
      SDL_GetTextureScaleMode(texture, &scaleMode) != 0)
    return nullptr;
  // The format asked for takes the place of the texture's own, and is part of what a kept picture
  // must match.
  if (how.format != SDL_PIXELFORMAT_UNKNOWN) format = how.format;
  const bool mirrored = how.flipX || how.flipY;
  // Mirroring and kept pixels both work on the ARGB read-back, so a picture in another format is
  // refused.
  if ((mirrored || how.keepPixels) && format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  forgetUnmarked(texture);
  // The scale mode counts as well, since it changes the stretched texels. A picture kept without
  // its pixels does not serve a request for them; a second one is then made beside it.
  for (Entry& e : entries_)
    if (e.texture == texture && e.w == w && e.h == h && SDL_RectEquals(&e.src, &src) && e.format == format &&
        e.flipX == how.flipX && e.flipY == how.flipY && e.scaleMode == scaleMode && e.picture && e.picture->get() &&
        e.picture->belongsTo(token) && (!how.keepPixels || !e.pixels.empty())) {
      e.usedIn = frame_;
      return e.picture->get();
    }
  const std::int64_t area = static_cast<std::int64_t>(w) * h;
  // At the limit nothing is evicted to make room: the request gets null, and space returns as
  // newFrame() drops unused pictures.
  if (entries_.size() >= kMaxKept || pixels_ + area > kMaxPixels) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) return nullptr;
  auto picture = std::make_shared<Texture>(t, token);
  Uint32 made = SDL_PIXELFORMAT_UNKNOWN;
  // SDL may pick another format when the renderer lacks the one asked for; such a picture is
  // discarded.
  if (SDL_QueryTexture(t, &made, nullptr, nullptr, nullptr) != 0 || made != format) return nullptr;
  // The stretch SDL makes for the copy: the texels alone, unblended and unmodulated, to the
  // whole picture; read back to learn its clear squares (and mirrored here, texel for texel,
  // as SDL mirrors its stretch).
  const SDL_Rect whole{0, 0, w, h};
  readBack_.resize(static_cast<std::size_t>(w) * h);
  {
    KeepTarget keep(r);
    if (SDL_SetRenderTarget(r, t) != 0 || !copyPlain(r, texture, src, whole) ||
        SDL_RenderReadPixels(r, &whole, SDL_PIXELFORMAT_ARGB8888, readBack_.data(), w * 4) != 0)
      return nullptr;
  }
  // Rows are swapped from the outside in: with 5 rows, 0 with 4 and 1 with 3, while row 2 stays.
  if (how.flipY)
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(readBack_.begin() + static_cast<std::ptrdiff_t>(y) * w,
                       readBack_.begin() + static_cast<std::ptrdiff_t>(y + 1) * w,
                       readBack_.begin() + static_cast<std::ptrdiff_t>(h - 1 - y) * w);
  if (how.flipX)
    for (int y = 0; y < h; ++y)
      std::reverse(readBack_.begin() + static_cast<std::ptrdiff_t>(y) * w,
                   readBack_.begin() + static_cast<std::ptrdiff_t>(y + 1) * w);
  // The mirrored texels exist only in memory so far, so a new texture filled from them replaces
  // the target one.
  if (mirrored) {
    t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    picture = std::make_shared<Texture>(t, token);
    if (SDL_UpdateTexture(t, nullptr, readBack_.data(), w * 4) != 0) return nullptr;
  }
  Entry e{texture, src, w, h, format, how.flipX, how.flipY, scaleMode, std::move(picture), frame_, {}, {}};
  // Mapped after mirroring, so the squares match the picture as returned.
  e.blocks.fromPixels(readBack_.data(), w, h, w);
  if (how.keepPixels) e.pixels = readBack_;
  entries_.push_back(std::move(e));
  pixels_ += area;
  ++made_;
  return t;
}

}  // namespace qv
