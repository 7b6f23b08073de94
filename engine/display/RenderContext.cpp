#include "engine/display/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

bool RenderContext::onTarget(const Affine& m, const Rect& b) {
  const Rect px = m.applyToBox(b);
  bool hit = px.x + px.w > 0 && px.y + px.h > 0 && px.x < targetW_ && px.y < targetH_ &&
             px.w > 0 && px.h > 0;
  if (!hit) ++stats_.culled;
  return hit;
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

}  // namespace

void RenderContext::addTriangles(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* verts,
                                 int numVerts, const int* indices, int numIndices) {
  if (numVerts <= 0 || numIndices <= 0) return;
  if (!texture && blend != SDL_BLENDMODE_BLEND && white_) texture = white_;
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

void RenderContext::addQuad(SDL_Texture* texture, SDL_BlendMode blend, const Vec2 px[4],
                            const SDL_FPoint uv[4], const SDL_Color colors[4]) {
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = {{static_cast<float>(px[i].x), static_cast<float>(px[i].y)}, colors[i], uv[i]};
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  addTriangles(texture, blend, v, 4, kQuad, 6);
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
