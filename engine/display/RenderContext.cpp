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
  for (int i = 0; i < numIndices; ++i) indices_.push_back(base + indices[i]);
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
