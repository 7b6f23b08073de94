#include "engine/display/RenderContext.h"

#include <algorithm>
#include <cmath>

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
      pixelScale_(pixelScale), targetW_(targetW), targetH_(targetH) {}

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

SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
  auto mix = [t](float u, float v) { return u + (v - u) * t; };
  auto mixByte = [t](Uint8 u, Uint8 v) {
    return static_cast<Uint8>(std::lround(std::clamp(u + (v - u) * t, 0.f, 255.f)));
  };
  return {{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
          {mixByte(a.color.r, b.color.r), mixByte(a.color.g, b.color.g),
           mixByte(a.color.b, b.color.b), mixByte(a.color.a, b.color.a)},
          {mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}};
}

// One pass of polygon clipping against the half plane where sign * (axis value - edge) <= 0.
// Colours and texture coordinates are linear across a 2D triangle, so the pieces draw exactly
// what the whole triangle would have drawn inside the target.
void clipAgainst(std::vector<SDL_Vertex>& poly, std::vector<SDL_Vertex>& scratch, bool xAxis,
                 float edge, float sign) {
  scratch.clear();
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const SDL_Vertex& a = poly[i];
    const SDL_Vertex& b = poly[(i + 1) % n];
    const float da = sign * ((xAxis ? a.position.x : a.position.y) - edge);
    const float db = sign * ((xAxis ? b.position.x : b.position.y) - edge);
    if (da <= 0) scratch.push_back(a);
    if ((da <= 0) != (db <= 0)) scratch.push_back(lerp(a, b, da / (da - db)));
  }
  poly.swap(scratch);
}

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
  const float left = -kClipMargin, top = -kClipMargin;
  const float right = static_cast<float>(targetW_) + kClipMargin;
  const float bottom = static_cast<float>(targetH_) + kClipMargin;
  auto inside = [&](const SDL_Vertex& v) {
    return v.position.x >= left && v.position.x <= right && v.position.y >= top &&
           v.position.y <= bottom;
  };
  for (int i = 0; i + 2 < numIndices; i += 3) {
    const int ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
    if (ia < 0 || ib < 0 || ic < 0 || ia >= numVerts || ib >= numVerts || ic >= numVerts) continue;
    const SDL_Vertex& a = verts_[base + ia];
    const SDL_Vertex& b = verts_[base + ib];
    const SDL_Vertex& c = verts_[base + ic];
    if (inside(a) && inside(b) && inside(c)) {
      indices_.push_back(base + ia);
      indices_.push_back(base + ib);
      indices_.push_back(base + ic);
      continue;
    }
    clipPoly_.assign({a, b, c});
    clipAgainst(clipPoly_, clipScratch_, true, left, -1.f);
    clipAgainst(clipPoly_, clipScratch_, true, right, 1.f);
    clipAgainst(clipPoly_, clipScratch_, false, top, -1.f);
    clipAgainst(clipPoly_, clipScratch_, false, bottom, 1.f);
    if (clipPoly_.size() < 3) continue;  // wholly outside
    const int first = static_cast<int>(verts_.size());
    verts_.insert(verts_.end(), clipPoly_.begin(), clipPoly_.end());
    for (int k = 1; k + 1 < static_cast<int>(clipPoly_.size()); ++k) {
      indices_.push_back(first);
      indices_.push_back(first + k);
      indices_.push_back(first + k + 1);
    }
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
