#include "engine/display/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/display/SoftTurn.h"
#include "engine/display/StretchCache.h"
#include "engine/display/Texture.h"

namespace qv {

SDL_Color toSdlColor(const Color& c, float alpha) {
  auto byte = [](float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

RenderContext::RenderContext(SDL_Renderer* renderer, std::shared_ptr<void> rendererToken,
                             FontCache& fonts, RenderStats& stats, double pixelScale, int targetW,
                             int targetH)
    : renderer_(renderer), token_(std::move(rendererToken)), fonts_(fonts), stats_(stats),
      pixelScale_(pixelScale), targetW_(targetW), targetH_(targetH) {
  SDL_RendererInfo info;
  software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
              std::strcmp(info.name, "software") == 0;
}

RenderContext::RenderContext(InnerOf, const RenderContext& outer, int targetW, int targetH)
    : RenderContext(outer.renderer_, outer.token_, outer.fonts_, outer.stats_, outer.pixelScale_, targetW, targetH) {
  white_ = outer.white_;
  stretches_ = outer.stretches_;
}

RenderContext RenderContext::into(int w, int h) const { return RenderContext(InnerOf{}, *this, w, h); }

bool RenderContext::onTarget(const Affine& m, const Rect& b) {
  const Rect px = m.applyToBox(b);
  bool hit = px.x + px.w > 0 && px.y + px.h > 0 && px.x < targetW_ && px.y < targetH_ &&
             px.w > 0 && px.h > 0;
  if (!hit) ++stats_.culled;
  return hit;
}

Uint32 RenderContext::targetFormat() const {
  if (format_ != SDL_PIXELFORMAT_UNKNOWN || !renderer_) return format_;
  if (SDL_Texture* t = SDL_GetRenderTarget(renderer_)) SDL_QueryTexture(t, &format_, nullptr, nullptr, nullptr);
  else if (SDL_Window* w = SDL_RenderGetWindow(renderer_)) format_ = SDL_GetWindowPixelFormat(w);
  return format_;
}

void RenderContext::setShownQuad(const Vec2 corners[4]) {
  std::copy(corners, corners + 4, shown_);
  hasShownQuad_ = true;
}

bool RenderContext::coversShown(const Affine& m, const Rect& b) const {
  if (b.w <= 0 || b.h <= 0 || m.a * m.d - m.b * m.c == 0.0) return false;
  const Affine toLocal = m.inverse();
  const double w = targetW_, h = targetH_;
  const Vec2 whole[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  // Both are convex: the box covers the quad when it holds the quad's corners.
  for (const Vec2& corner : hasShownQuad_ ? shown_ : whole) {
    const Vec2 p = toLocal.apply(corner);
    constexpr double kEps = 1e-6;
    if (p.x < b.x - kEps || p.x > b.x + b.w + kEps || p.y < b.y - kEps || p.y > b.y + b.h + kEps) return false;
  }
  return true;
}

SDL_BlendMode premultipliedBlendMode() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

namespace {

// How far past the target's edges geometry may reach before it is clipped, in pixels.
// SDL's software rasteriser works in fixed point and streaks rows and columns with triangles
// that reach far outside the target (big mirrored or turned sprites); a triangle wholly inside
// this margin is sent as it is.
constexpr float kClipMargin = 64.f;

// From this many pixels on, a turned sprite is copied turned rather than sent as triangles.
constexpr double kTurnedCopyMinPixels = 96.0 * 96.0;

// From this many texels on, an unscaled copy of a sheet's frame leaves out its clear squares.
constexpr std::int64_t kBlockCopyMinPixels = 64 * 64;
// Past this many rectangles for the squares in use, a copy is sent whole.
constexpr std::size_t kMaxBlockCopies = 96;

}  // namespace

void RenderContext::addTriangles(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* verts,
                                 int numVerts, const int* indices, int numIndices) {
  if (numVerts <= 0 || numIndices <= 0) return;
  if (!texture && blend != SDL_BLENDMODE_BLEND && white_) texture = white_;
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  if (software_ && numVerts == 4 && numIndices == 6 && std::equal(indices, indices + 6, kQuad) &&
      (copyAsRectangle(texture, blend, verts) || copyTurned(texture, blend, verts)))
    return;
  if (!verts_.empty() && (texture != batchTexture_ || blend != batchBlend_)) flush();
  batchTexture_ = texture;
  batchBlend_ = blend;
  const int base = static_cast<int>(verts_.size());
  verts_.insert(verts_.end(), verts, verts + numVerts);
  if (blend != SDL_BLENDMODE_BLEND) {
    // SDL turns axis-aligned quads into plain rectangle copies, which lose any blend mode but
    // normal on the software renderer; a shift of a thousandth of a pixel keeps them triangles.
    verts_[base].position.x += 0.001f;
  }
  int texW = 0, texH = 0;
  const bool checkRaster = software_ && texture &&
                           SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH) == 0;
  const float left = -kClipMargin, top = -kClipMargin;
  const float right = static_cast<float>(targetW_) + kClipMargin;
  const float bottom = static_cast<float>(targetH_) + kClipMargin;
  auto inside = [&](const SDL_Vertex& v) {
    return v.position.x >= left && v.position.x <= right && v.position.y >= top &&
           v.position.y <= bottom;
  };
  // First what each triangle becomes after the clipping, and whether SDL's software
  // rasteriser could draw all of it.
  pieces_.clear();
  clipped_.clear();
  bool overflows = false;
  for (int i = 0; i + 2 < numIndices; i += 3) {
    const int ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
    if (ia < 0 || ib < 0 || ic < 0 || ia >= numVerts || ib >= numVerts || ic >= numVerts) continue;
    const SDL_Vertex& a = verts_[base + ia];
    const SDL_Vertex& b = verts_[base + ib];
    const SDL_Vertex& c = verts_[base + ic];
    if (inside(a) && inside(b) && inside(c)) {
      pieces_.push_back({base + ia, base + ib, base + ic, -1, 0});
      if (checkRaster && !overflows) overflows = softwareRasterOverflows(a, b, c, texW, texH);
      continue;
    }
    clipPoly_.assign({a, b, c});
    cutter_.clipToBox(clipPoly_, left, top, right, bottom);
    if (clipPoly_.size() < 3) continue;  // wholly outside
    const int first = static_cast<int>(clipped_.size());
    clipped_.insert(clipped_.end(), clipPoly_.begin(), clipPoly_.end());
    pieces_.push_back({-1, -1, -1, first, static_cast<int>(clipPoly_.size())});
    for (std::size_t k = 1; checkRaster && !overflows && k + 1 < clipPoly_.size(); ++k)
      overflows = softwareRasterOverflows(clipPoly_[0], clipPoly_[k], clipPoly_[k + 1], texW, texH);
  }
  if (!overflows) {
    for (const Piece& p : pieces_) {
      if (p.count == 0) {
        indices_.insert(indices_.end(), {p.a, p.b, p.c});
        continue;
      }
      const int first = static_cast<int>(verts_.size());
      verts_.insert(verts_.end(), clipped_.begin() + p.first, clipped_.begin() + p.first + p.count);
      for (int k = 1; k + 1 < p.count; ++k) indices_.insert(indices_.end(), {first, first + k, first + k + 1});
    }
    return;
  }
  // Some triangle would overflow: every one of this call is cut into cells (all of them, so
  // that the edges they share are cut alike). Each piece gets vertices of its own: SDL takes
  // two triangles sharing two vertices that make an upright rectangle for a rectangle copy,
  // which rounds its edges differently from its triangle neighbours.
  const int cell = softwareRasterCell(texW, texH);
  cut_.clear();
  for (const Piece& p : pieces_) {
    if (p.count == 0) clipPoly_.assign({verts_[p.a], verts_[p.b], verts_[p.c]});
    else clipPoly_.assign(clipped_.begin() + p.first, clipped_.begin() + p.first + p.count);
    cutter_.cutIntoCells(clipPoly_, cell, cut_);
  }
  verts_.resize(base);
  for (const SDL_Vertex& v : cut_) {
    indices_.push_back(static_cast<int>(verts_.size()));
    verts_.push_back(v);
  }
}

RenderContext::RectangleCopy RenderContext::planRectangle(SDL_Texture* texture, SDL_BlendMode blend,
                                                         const SDL_Vertex* v) const {
  RectangleCopy plan;
  if (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_ADD && blend != SDL_BLENDMODE_NONE) return plan;
  constexpr float kEps = 1e-3f;
  auto same = [](float a, float b) { return std::fabs(a - b) <= kEps; };
  const auto& p = v;
  // Upright to within a quarter of a pixel at its corners: a camera easing back to rest
  // leaves a turn and a zoom far too small to see, which would otherwise keep a picture the
  // size of the screen on the triangle rasteriser (or stretching) for seconds.
  constexpr float kUpright = 0.25f;
  auto level = [](float a, float b) { return std::fabs(a - b) <= kUpright; };
  if (!level(p[0].position.y, p[1].position.y) || !level(p[2].position.y, p[3].position.y) ||
      !level(p[0].position.x, p[3].position.x) || !level(p[1].position.x, p[2].position.x))
    return plan;
  const SDL_Color c = v[0].color;
  for (int i = 1; i < 4; ++i)
    if (std::memcmp(&v[i].color, &c, sizeof c) != 0) return plan;  // a gradient
  plan.color = c;
  plan.kind = RectangleCopy::Nothing;
  if (c.a == 0 && blend != SDL_BLENDMODE_NONE) return plan;     // draws nothing
  float x0 = p[0].position.x, x1 = p[1].position.x, y0 = p[0].position.y, y1 = p[3].position.y;
  bool flipX = x1 < x0, flipY = y1 < y0;
  if (flipX) std::swap(x0, x1);
  if (flipY) std::swap(y0, y1);
  // The pixels SDL's software renderer gives the quads it turns into copies by itself: the
  // corner and the size each cut to whole pixels; downwards here, also left of and above the
  // target, so that an object drawn into a picture at an offset lands on the same pixels (a
  // value a rounding error short of a whole pixel counts as that pixel).
  auto whole = [](float a) {
    const float r = std::round(a);
    return static_cast<int>(std::fabs(a - r) <= kEps ? r : std::floor(a));
  };
  SDL_Rect dst{whole(x0), whole(y0), whole(x1 - x0), whole(y1 - y0)};
  if (dst.w <= 0 || dst.h <= 0) return plan;  // no whole pixel
  if (dst.x + dst.w <= 0 || dst.y + dst.h <= 0 || dst.x >= targetW_ || dst.y >= targetH_) return plan;
  if (!texture) {
    const SDL_Rect target{0, 0, targetW_, targetH_};
    if (SDL_IntersectRect(&dst, &target, &plan.dst)) plan.kind = RectangleCopy::Fill;
    return plan;
  }
  plan.kind = RectangleCopy::NotOne;
  int tw = 0, th = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return plan;
  if (!same(v[0].tex_coord.y * th, v[1].tex_coord.y * th) || !same(v[2].tex_coord.y * th, v[3].tex_coord.y * th) ||
      !same(v[0].tex_coord.x * tw, v[3].tex_coord.x * tw) || !same(v[1].tex_coord.x * tw, v[2].tex_coord.x * tw))
    return plan;
  float su0 = v[0].tex_coord.x * tw, su1 = v[1].tex_coord.x * tw;
  float sv0 = v[0].tex_coord.y * th, sv1 = v[3].tex_coord.y * th;
  // The texels from the left and top edges on: the copy is mirrored where they run backwards.
  if (flipX) std::swap(su0, su1);
  if (flipY) std::swap(sv0, sv1);
  flipX = su1 < su0;
  flipY = sv1 < sv0;
  if (flipX) std::swap(su0, su1);
  if (flipY) std::swap(sv0, sv1);
  // Copies take whole texels; a frame cut at a fraction of one stays a pair of triangles.
  auto texel = [](float a) { return std::fabs(a - std::round(a)) <= 0.01f; };
  if (!texel(su0) || !texel(su1) || !texel(sv0) || !texel(sv1)) return plan;
  SDL_Rect src{static_cast<int>(std::lround(su0)), static_cast<int>(std::lround(sv0)), 0, 0};
  src.w = static_cast<int>(std::lround(su1)) - src.x;
  src.h = static_cast<int>(std::lround(sv1)) - src.y;
  if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > tw || src.y + src.h > th) return plan;
  // A size within half a pixel of the texels' is theirs: copied, not stretched.
  if (std::fabs((x1 - x0) - src.w) < 0.5f) dst.w = src.w;
  if (std::fabs((y1 - y0) - src.h) < 0.5f) dst.h = src.h;
  const bool unscaled = src.w == dst.w && src.h == dst.h;
  plan.wholeSrc = src;
  plan.wholeDst = dst;
  if (unscaled && !flipX && !flipY) {
    // Only the part on the target is copied (a picture larger than the screen).
    const int cx0 = std::max(dst.x, 0), cy0 = std::max(dst.y, 0);
    const int cx1 = std::min(dst.x + dst.w, targetW_), cy1 = std::min(dst.y + dst.h, targetH_);
    src = {src.x + cx0 - dst.x, src.y + cy0 - dst.y, cx1 - cx0, cy1 - cy0};
    dst = {cx0, cy0, cx1 - cx0, cy1 - cy0};
  } else if (static_cast<double>(dst.w) * dst.h > 4.0 * targetW_ * targetH_) {
    // SDL stretches or mirrors a copy reaching past the edges whole, through a surface of its
    // size: far larger than the screen, the clipped triangles are cheaper.
    return plan;
  }
  plan.kind = RectangleCopy::Copy;
  plan.src = src;
  plan.dst = dst;
  plan.flipX = flipX;
  plan.flipY = flipY;
  plan.unscaled = unscaled;
  return plan;
}

bool RenderContext::plainTargetSize(int& w, int& h) const {
  // SDL places a copy as it stands on the target: no viewport offset, no scaling.
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer_, &viewport);
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  if (viewport.x != 0 || viewport.y != 0 || scaleX != 1.f || scaleY != 1.f) return false;
  if (SDL_Texture* t = SDL_GetRenderTarget(renderer_)) return SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0;
  return SDL_GetRendererOutputSize(renderer_, &w, &h) == 0;
}

SDL_Texture* RenderContext::keptStretch(SDL_Texture* texture, SDL_BlendMode blend, const RectangleCopy& plan) {
  // (A mirrored copy is stretched and mirrored by SDL even at its own size.)
  if (!stretches_ || !stretches_->enabled() || !software_ || (plan.unscaled && !plan.flipX && !plan.flipY)) return nullptr;
  if (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_ADD) return nullptr;
  const SDL_Rect& dst = plan.dst;
  // Small ones cost little to stretch afresh.
  if (static_cast<std::int64_t>(dst.w) * dst.h < 64 * 64 || dst.w > 65535 || dst.h > 65535) return nullptr;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  int access = 0;
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  // A smoothed picture whose texels stay as they are (a sheet), four bytes a texel.
  if (SDL_QueryTexture(texture, &format, &access, nullptr, nullptr) != 0 || access != SDL_TEXTUREACCESS_STATIC ||
      SDL_BYTESPERPIXEL(format) != 4 || format == SDL_PIXELFORMAT_ARGB2101010 ||
      SDL_GetTextureScaleMode(texture, &mode) != 0 || mode != SDL_ScaleModeLinear)
    return nullptr;
  int sw = 0, sh = 0;
  if (!plainTargetSize(sw, sh)) return nullptr;
  // A mirrored copy SDL stretches whole into an ARGB picture of its size, mirrors that and
  // copies it, cut by the clip, wherever it lies; a whole texture of another 32-bit layout
  // with opacity, at its own size, it mirrors as it stands.
  if (plan.flipX || plan.flipY) {
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const SDL_Rect all{0, 0, tw, th};
    if (plan.unscaled && SDL_RectEquals(&plan.src, &all) && format != SDL_PIXELFORMAT_ARGB8888 &&
        SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_8888 && SDL_ISPIXELFORMAT_ALPHA(format))
      return nullptr;
    return stretches_->stretched(renderer_, token_, texture, plan.src, dst.w, dst.h,
                                 {SDL_PIXELFORMAT_ARGB8888, plan.flipX, plan.flipY});
  }
  // SDL stretches a copy reaching past the target's edges whole into a picture of its size
  // and copies that, cut by the clip; one inside them the same way (smoothed and blended),
  // unless the clip cuts it, when the stretch itself is cut.
  const bool inside = dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= sw && dst.y + dst.h <= sh;
  if (inside && SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect clip{};
    SDL_RenderGetClipRect(renderer_, &clip);
    if (dst.x < clip.x || dst.y < clip.y || dst.x + dst.w > clip.x + clip.w || dst.y + dst.h > clip.y + clip.h)
      return nullptr;
  }
  return stretches_->stretched(renderer_, token_, texture, plan.src, dst.w, dst.h);
}

bool RenderContext::copyAsRectangle(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* v) {
  const RectangleCopy plan = planRectangle(texture, blend, v);
  const SDL_Color c = plan.color;
  switch (plan.kind) {
    case RectangleCopy::NotOne: return false;
    case RectangleCopy::Nothing: return true;
    case RectangleCopy::Fill:
      flush();
      SDL_SetRenderDrawBlendMode(renderer_, blend == SDL_BLENDMODE_BLEND && c.a == 255 ? SDL_BLENDMODE_NONE : blend);
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRect(renderer_, &plan.dst);
      ++stats_.copies;
      return true;
    case RectangleCopy::Copy: break;
  }
  flush();
  const SDL_Rect target{0, 0, targetW_, targetH_};
  if (SDL_Texture* kept = keptStretch(texture, blend, plan)) {
    const SDL_Rect whole{0, 0, plan.dst.w, plan.dst.h};
    SDL_SetTextureBlendMode(kept, blend);
    SDL_SetTextureColorMod(kept, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(kept, c.a);
    const StretchCache::Blocks* blocks = stretches_->blocksOf(kept);
    SDL_Rect within{};
    int drawn = 0;
    if (blocks && SDL_IntersectRect(&plan.dst, &target, &within)) drawn = copyByBlocks(kept, whole, plan.dst, *blocks, within);
    else if (!blocks) drawn = SDL_RenderCopy(renderer_, kept, &whole, &plan.dst);
    SDL_SetTextureColorMod(kept, 255, 255, 255);
    SDL_SetTextureAlphaMod(kept, 255);
    if (drawn == 0) {
      ++stats_.copies;
      return true;
    }
  }
  // An unscaled copy of a large frame of a sheet leaves out the squares of it that are clear.
  const StretchCache::Blocks* blocks = nullptr;
  if (plan.unscaled && !plan.flipX && !plan.flipY && (blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_ADD) &&
      stretches_ && stretches_->enabled() && static_cast<std::int64_t>(plan.wholeSrc.w) * plan.wholeSrc.h >= kBlockCopyMinPixels)
    blocks = stretches_->texelBlocks(renderer_, token_, texture, plan.wholeSrc);
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
  const int flip = (plan.flipX ? SDL_FLIP_HORIZONTAL : 0) | (plan.flipY ? SDL_FLIP_VERTICAL : 0);
  if (flip) SDL_RenderCopyEx(renderer_, texture, &plan.src, &plan.dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  else if (blocks) copyByBlocks(texture, plan.wholeSrc, plan.wholeDst, *blocks, plan.dst);
  else SDL_RenderCopy(renderer_, texture, &plan.src, &plan.dst);
  // Triangles take their colour from their corners alone; the modulation is put back anyway.
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  ++stats_.copies;
  return true;
}

int RenderContext::copyByBlocks(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst,
                                const StretchCache::Blocks& blocks, const SDL_Rect& within) {
  constexpr int k = StretchCache::Blocks::kSize;
  const SDL_Rect local{0, 0, src.w, src.h};
  // The squares in use, as rectangles: spans of neighbouring squares along a row of them,
  // one rectangle for rows whose spans are alike.
  using Span = BlockSpan;
  std::vector<Span>& band = spans_;
  std::vector<Span>& row = rowSpans_;
  band.clear();
  blockRects_.clear();
  int bandTop = 0, failed = 0;
  auto emit = [&](int r0, int r1) {
    for (const Span& sp : band) {
      SDL_Rect l{sp.c0 * k, r0 * k, (sp.c1 - sp.c0) * k, (r1 - r0) * k}, d{};
      if (!SDL_IntersectRect(&l, &local, &l)) continue;
      l.x += dst.x;
      l.y += dst.y;
      if (SDL_IntersectRect(&l, &within, &d)) blockRects_.push_back(d);
    }
  };
  for (int r = 0; r <= blocks.rows; ++r) {
    row.clear();
    if (r < blocks.rows) {
      const std::size_t at = static_cast<std::size_t>(r) * blocks.cols;
      for (int c = 0; c < blocks.cols;) {
        if (!blocks.all && !blocks.used[at + c]) {
          ++c;
          continue;
        }
        int e = c + 1;
        while (e < blocks.cols && (blocks.all || blocks.used[at + e])) ++e;
        row.push_back({c, e});
        c = e;
      }
    }
    const bool alike = row.size() == band.size() &&
                       std::equal(row.begin(), row.end(), band.begin(),
                                  [](const Span& a, const Span& b) { return a.c0 == b.c0 && a.c1 == b.c1; });
    if (alike) continue;
    emit(bandTop, r);
    band.swap(row);
    bandTop = r;
  }
  // Scattered squares (confetti over the whole picture) would cost more in copies than they
  // spare: then the whole is copied, to the same pixels.
  if (blockRects_.size() > kMaxBlockCopies) {
    SDL_Rect d{};
    blockRects_.clear();
    if (SDL_IntersectRect(&dst, &within, &d)) blockRects_.push_back(d);
  }
  for (const SDL_Rect& d : blockRects_) {
    const SDL_Rect from{src.x + d.x - dst.x, src.y + d.y - dst.y, d.w, d.h};
    if (SDL_RenderCopy(renderer_, texture, &from, &d) != 0) ++failed;
  }
  return failed ? -1 : 0;
}

bool RenderContext::copyPictureTiles(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex v[4],
                                     const PictureTiles& tiles, StretchScratch& kept) {
  if (!software_ || !texture || !tiles.used || tiles.size <= 0 || tiles.cols <= 0 || tiles.rows <= 0 ||
      tiles.used->size() != static_cast<std::size_t>(tiles.cols) * tiles.rows)
    return false;
  const RectangleCopy plan = planRectangle(texture, blend, v);
  if (plan.kind == RectangleCopy::Nothing) return true;
  if (plan.kind != RectangleCopy::Copy || plan.flipX || plan.flipY) return false;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  int tw = 0, th = 0;
  if (SDL_QueryTexture(texture, &format, nullptr, &tw, &th) != 0) return false;
  if (tiles.cols * tiles.size < tw || tiles.rows * tiles.size < th) return false;
  int sw = 0, sh = 0;
  if (!plainTargetSize(sw, sh)) return false;
  const SDL_Rect& src = plan.src;
  const SDL_Rect& dst = plan.dst;
  SDL_Rect shown = dst;  // the pixels the copy lands on
  if (!plan.unscaled) {
    // SDL stretches a copy that lies inside the target straight onto it, mixing by rules of
    // its own; one reaching past the edges it stretches whole into a surface of its size (the
    // nearest texel under each pixel) and copies that unscaled. Here that second way is
    // followed for the part on the target alone, from the picture's own pixels.
    if (dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= sw && dst.y + dst.h <= sh) return false;
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    if (!tiles.pixels || format != SDL_PIXELFORMAT_ARGB8888 || SDL_GetTextureScaleMode(texture, &mode) != 0 ||
        mode != SDL_ScaleModeNearest)
      return false;
    const SDL_Rect surface{0, 0, sw, sh};
    if (!SDL_IntersectRect(&dst, &surface, &shown)) return true;
  }
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect clip{};
    SDL_RenderGetClipRect(renderer_, &clip);
    if (!SDL_IntersectRect(&shown, &clip, &shown)) return true;
  }
  // The texel column and row under each pixel shown: as SDL's stretch walks them, in 16.16
  // fixed point from half a step in.
  texelX_.resize(static_cast<std::size_t>(shown.w));
  texelY_.resize(static_cast<std::size_t>(shown.h));
  auto walk = [&](std::vector<int>& out, int from, int srcStart, int srcLen, int dstStart, int dstLen) {
    if (plan.unscaled) {
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = srcStart + from + static_cast<int>(i) - dstStart;
      return;
    }
    const Uint32 step = (static_cast<Uint32>(srcLen) << 16) / static_cast<Uint32>(dstLen);
    Uint32 pos = step / 2 + static_cast<Uint32>(from - dstStart) * step;
    for (int& t : out) {
      t = srcStart + static_cast<int>(pos >> 16);
      pos += step;
    }
  };
  walk(texelX_, shown.x, src.x, src.w, dst.x, dst.w);
  walk(texelY_, shown.y, src.y, src.h, dst.y, dst.h);
  // The runs of pixels over tiles in use: bands of rows over one row of tiles, and within a
  // band the spans of columns over neighbouring tiles in use.
  runs_.clear();
  const std::vector<bool>& used = *tiles.used;
  for (int y0 = 0; y0 < shown.h;) {
    const int row = texelY_[static_cast<std::size_t>(y0)] / tiles.size;
    int y1 = y0 + 1;
    while (y1 < shown.h && texelY_[static_cast<std::size_t>(y1)] / tiles.size == row) ++y1;
    if (row >= 0 && row < tiles.rows) {
      for (int x0 = 0; x0 < shown.w;) {
        auto inUse = [&](int x) {
          const int col = texelX_[static_cast<std::size_t>(x)] / tiles.size;
          return col >= 0 && col < tiles.cols && used[static_cast<std::size_t>(row) * tiles.cols + col];
        };
        if (!inUse(x0)) {
          ++x0;
          continue;
        }
        int x1 = x0 + 1;
        while (x1 < shown.w && inUse(x1)) ++x1;
        runs_.push_back({{shown.x + x0, shown.y + y0, x1 - x0, y1 - y0},
                         texelX_[static_cast<std::size_t>(x0)], texelY_[static_cast<std::size_t>(y0)]});
        x0 = x1;
      }
    }
    y0 = y1;
  }
  if (runs_.empty()) return true;
  SDL_Texture* from = texture;
  if (!plan.unscaled) {
    // The stretched texels of the runs, in a kept picture the size of the target; the same
    // stretch of the same pixels is there already.
    std::shared_ptr<Texture>& scratch = kept.texture;
    Uint32 scratchFormat = SDL_PIXELFORMAT_UNKNOWN;
    if (scratch && scratch->get()) SDL_QueryTexture(scratch->get(), &scratchFormat, nullptr, nullptr, nullptr);
    if (!scratch || !scratch->get() || !scratch->belongsTo(token_) || scratch->width() != sw ||
        scratch->height() != sh || scratchFormat != format) {
      scratch.reset();
      kept.filled = false;
      SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, sw, sh);
      if (!t) return false;
      scratch = std::make_shared<Texture>(t, token_);
    }
    if (!kept.filled || kept.version != tiles.version || !SDL_RectEquals(&kept.src, &src) ||
        !SDL_RectEquals(&kept.dst, &dst) || !SDL_RectEquals(&kept.shown, &shown)) {
      kept.filled = false;
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(scratch->get(), nullptr, &pixels, &pitch) != 0) return false;
      for (const TileRun& r : runs_)
        for (int y = r.at.y; y < r.at.y + r.at.h; ++y) {
          const Uint32* texels = tiles.pixels + static_cast<std::size_t>(texelY_[static_cast<std::size_t>(y - shown.y)]) * tw;
          auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
          const int* tx = texelX_.data() + (r.at.x - shown.x);
          for (int x = 0; x < r.at.w; ++x) out[r.at.x + x] = texels[tx[x]];
        }
      SDL_UnlockTexture(scratch->get());
      kept = {scratch, true, tiles.version, src, dst, shown};
    }
    from = scratch->get();
  }
  flush();
  const SDL_Color c = plan.color;
  SDL_SetTextureBlendMode(from, blend);
  SDL_SetTextureColorMod(from, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(from, c.a);
  for (const TileRun& r : runs_) {
    const SDL_Rect texels = plan.unscaled ? SDL_Rect{r.u, r.v, r.at.w, r.at.h} : r.at;
    SDL_RenderCopy(renderer_, from, &texels, &r.at);
    ++stats_.copies;
  }
  SDL_SetTextureColorMod(from, 255, 255, 255);
  SDL_SetTextureAlphaMod(from, 255);
  return true;
}

bool RenderContext::copyTurned(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* v) {
  if (!texture || (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_ADD)) return false;
  const SDL_Color c = v[0].color;
  for (int i = 1; i < 4; ++i)
    if (std::memcmp(&v[i].color, &c, sizeof c) != 0) return false;
  if (c.a == 0) return true;  // draws nothing
  int tw = 0, th = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return false;
  // Texels: an upright box of whole ones, its sides along the quad's.
  auto same = [](float a, float b) { return std::fabs(a - b) <= 1e-3f; };
  if (!same(v[0].tex_coord.y * th, v[1].tex_coord.y * th) || !same(v[2].tex_coord.y * th, v[3].tex_coord.y * th) ||
      !same(v[0].tex_coord.x * tw, v[3].tex_coord.x * tw) || !same(v[1].tex_coord.x * tw, v[2].tex_coord.x * tw))
    return false;
  const double su0 = v[0].tex_coord.x * tw, su1 = v[1].tex_coord.x * tw;
  const double sv0 = v[0].tex_coord.y * th, sv1 = v[3].tex_coord.y * th;
  auto texel = [](double a) { return std::fabs(a - std::round(a)) <= 0.01; };
  if (!texel(su0) || !texel(su1) || !texel(sv0) || !texel(sv1)) return false;
  SDL_Rect src{static_cast<int>(std::lround(std::min(su0, su1))), static_cast<int>(std::lround(std::min(sv0, sv1))), 0, 0};
  src.w = static_cast<int>(std::lround(std::max(su0, su1))) - src.x;
  src.h = static_cast<int>(std::lround(std::max(sv0, sv1))) - src.y;
  if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > tw || src.y + src.h > th) return false;
  // The quad must be a rectangle: its sides at right angles, the fourth corner where the
  // other three put it.
  const double ax = v[1].position.x - v[0].position.x, ay = v[1].position.y - v[0].position.y;
  const double bx = v[3].position.x - v[0].position.x, by = v[3].position.y - v[0].position.y;
  const double w = std::hypot(ax, ay), h = std::hypot(bx, by);
  if (w < 1 || h < 1) return false;
  if (std::fabs(ax * bx + ay * by) > 1e-3 * w * h) return false;
  if (std::fabs(v[0].position.x + ax + bx - v[2].position.x) > 0.05 ||
      std::fabs(v[0].position.y + ay + by - v[2].position.y) > 0.05)
    return false;
  // SDL turns the whole sprite through pictures of its size: a huge one stays triangles,
  // which are clipped to the target.
  if (w * h > 0.5 * static_cast<double>(targetW_) * targetH_) return false;
  // Small sprites go faster batched as triangles than each through pictures of its own.
  if (w * h < kTurnedCopyMinPixels) return false;
  const double midX = v[0].position.x + (ax + bx) / 2, midY = v[0].position.y + (ay + by) / 2;
  if (midX + (w + h) < 0 || midY + (w + h) < 0 || midX - (w + h) > targetW_ || midY - (w + h) > targetH_) return true;
  // The directions on the target of growing texel columns and rows.
  const double ux = (su1 > su0 ? ax : -ax) / w, uy = (su1 > su0 ? ay : -ay) / w;
  const double vx = (sv1 > sv0 ? bx : -bx) / h, vy = (sv1 > sv0 ? by : -by) / h;
  // Turned without a mirror, columns map to (cos, sin) and rows to (-sin, cos); a mirror
  // (either way: both ways is half a turn) is a copy flipped left to right, then turned.
  const bool mirrored = ux * vy - uy * vx < 0;
  const double deg = (mirrored ? std::atan2(-vx, vy) : std::atan2(uy, ux)) * 180.0 / M_PI;
  const int dw = static_cast<int>(std::lround(w)), dh = static_cast<int>(std::lround(h));
  // SDL's turn takes, for each pixel, the texel at the pixel's middle turned back about the
  // centre, less half a texel: a centre half a pixel past the copy's middle puts the texels
  // where the rasteriser puts them (the copy's corner in whole pixels, within half of one).
  const double cx = dw / 2.0 + 0.5, cy = dh / 2.0 + 0.5;
  const SDL_FRect dst{static_cast<float>(std::lround(midX - cx)), static_cast<float>(std::lround(midY - cy)),
                      static_cast<float>(dw), static_cast<float>(dh)};
  const SDL_FPoint centre{static_cast<float>(cx), static_cast<float>(cy)};
  flush();
  // The rasteriser takes the nearest texel; the turned copy does the same (its smoothing is
  // slower still). The scale mode is read when the copy runs: it is flushed at once.
  SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
  // SDL reads the scale mode when a copy runs, not when it is queued: the copies of this
  // texture still queued run first, with its own smoothing.
  SDL_RenderFlush(renderer_);
  SDL_GetTextureScaleMode(texture, &scaleMode);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  // SDL turns the frame from a copy of its texels at the turned size in ARGB, made afresh for
  // each turned copy: a kept one made the same way is turned as it stands, to the same pixels.
  SDL_Texture* from = texture;
  SDL_Rect fromSrc = src;
  if (SDL_Texture* kept = keptForTurning(texture, src, dw, dh)) {
    if (turnKept(kept, blend, c, dst, deg, centre, mirrored)) {
      SDL_SetTextureScaleMode(texture, scaleMode);
      ++stats_.copies;
      ++stats_.softTurns;
      return true;
    }
    from = kept;
    fromSrc = {0, 0, dw, dh};
    SDL_SetTextureScaleMode(kept, SDL_ScaleModeNearest);
  }
  SDL_SetTextureBlendMode(from, blend);
  SDL_SetTextureColorMod(from, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(from, c.a);
  const int ok = SDL_RenderCopyExF(renderer_, from, &fromSrc, &dst, deg, &centre,
                                   mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  SDL_RenderFlush(renderer_);
  SDL_SetTextureScaleMode(texture, scaleMode);
  SDL_SetTextureColorMod(from, 255, 255, 255);
  SDL_SetTextureAlphaMod(from, 255);
  if (ok != 0) return false;
  ++stats_.copies;
  return true;
}

SDL_Texture* RenderContext::keptForTurning(SDL_Texture* texture, const SDL_Rect& src, int w, int h) {
  if (!stretches_ || !stretches_->enabled() || !software_) return nullptr;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  int access = 0, tw = 0, th = 0;
  if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STATIC ||
      SDL_BYTESPERPIXEL(format) != 4 || SDL_PIXELLAYOUT(format) != SDL_PACKEDLAYOUT_8888 || !SDL_ISPIXELFORMAT_ALPHA(format))
    return nullptr;
  // SDL turns a whole texture of this layout at its own size as it stands: nothing to keep.
  if (src.x == 0 && src.y == 0 && src.w == tw && src.h == th && w == tw && h == th) return nullptr;
  StretchCache::Made how;
  how.format = SDL_PIXELFORMAT_ARGB8888;
  how.keepPixels = true;
  return stretches_->stretched(renderer_, token_, texture, src, w, h, how);
}

bool RenderContext::turnKept(SDL_Texture* kept, SDL_BlendMode blend, const SDL_Color& c, const SDL_FRect& dst,
                             double deg, const SDL_FPoint& centre, bool mirrored) {
  const std::vector<Uint32>* texels = stretches_ ? stretches_->pixelsOf(kept) : nullptr;
  int w = 0, h = 0, sw = 0, sh = 0;
  if (!texels || SDL_QueryTexture(kept, nullptr, nullptr, &w, &h) != 0 ||
      texels->size() != static_cast<std::size_t>(w) * h || !plainTargetSize(sw, sh))
    return false;
  SoftTurn turn;
  if (!planSoftTurn(w, h, deg, centre, turn)) return false;
  SDL_Texture* t = stretches_->scratchAtLeast(renderer_, token_, turn.box.w, turn.box.h);
  void* pixels = nullptr;
  int pitch = 0;
  if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
  softTurnPixels(texels->data(), w, h, centre, mirrored, turn, static_cast<Uint32*>(pixels), pitch / 4, turnBlocks_);
  SDL_UnlockTexture(t);
  // Where SDL puts its turned picture: the copy's corner in whole pixels, moved by the box.
  const SDL_Rect at{static_cast<int>(dst.x) + turn.box.x, static_cast<int>(dst.y) + turn.box.y, turn.box.w, turn.box.h};
  const SDL_Rect target{0, 0, sw, sh};
  SDL_Rect within{};
  int drawn = 0;
  SDL_SetTextureBlendMode(t, blend);
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.a);
  if (SDL_IntersectRect(&at, &target, &within)) drawn = copyByBlocks(t, {0, 0, at.w, at.h}, at, turnBlocks_, within);
  SDL_RenderFlush(renderer_);  // the scratch is drawn into again by the next turn
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  return drawn == 0;
}

void RenderContext::addQuad(SDL_Texture* texture, SDL_BlendMode blend, const Vec2 px[4],
                            const SDL_FPoint uv[4], const SDL_Color colors[4]) {
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = {{static_cast<float>(px[i].x), static_cast<float>(px[i].y)}, colors[i], uv[i]};
  static constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
  addTriangles(texture, blend, v, 4, kQuadIndices, 6);
}

void RenderContext::flush() {
  if (verts_.empty()) return;
  const SDL_BlendMode mode = batchBlend_;
  // The mode is taken when the call is queued, so a sheet shared by additive and normal
  // sprites can switch between batches.
  if (batchTexture_) SDL_SetTextureBlendMode(batchTexture_, mode);
  else SDL_SetRenderDrawBlendMode(renderer_, mode);
  SDL_RenderGeometry(renderer_, batchTexture_, verts_.data(), static_cast<int>(verts_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
  ++stats_.batches;
  verts_.clear();
  indices_.clear();
}

}  // namespace qv
