// What a scene's frame is measured against: the same count of plain textured quads.
#pragma once

#include <SDL.h>

#include <chrono>
#include <vector>

#include "engine/display/Display.h"
#include "engine/runner/Engine.h"

namespace quorvel::bench {

// The raw-draw frame: `quads` textured 64 x 64 pixel quads in one geometry call, then present.
inline double rawDrawMs(qv::Engine& engine, int quads, int frames) {
  SDL_Renderer* r = engine.display().sdlRenderer();
  if (!r || quads <= 0) return 0;
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
  // In ABGR8888 the top byte is alpha, so 0xc0 leaves the texels partly transparent and, with the
  // blend mode set below, each quad has to be blended over what lies under it.
  std::vector<Uint32> pixels(32 * 32, 0xc080c0ffu);
  SDL_UpdateTexture(tex, nullptr, pixels.data(), 32 * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  // The clock starts once the texture is uploaded, so the result covers building the vertices,
  // drawing and presenting but not the set-up.
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
    SDL_RenderClear(r);
    verts.clear();
    indices.clear();
    for (int i = 0; i < quads; ++i) {
      // The modulo keeps a whole quad inside the output, and f shifts it by a pixel per frame: on
      // a 640-wide output quad 20 starts at 740 % 576 = 164, then 165.
      const float x = static_cast<float>((i * 37 + f) % (w - 64)), y = static_cast<float>((i * 53) % (h - 64));
      const SDL_Color c{255, 255, 255, 255};
      const int base = static_cast<int>(verts.size());
      verts.push_back({{x, y}, c, {0, 0}});
      verts.push_back({{x + 64, y}, c, {1, 0}});
      verts.push_back({{x + 64, y + 64}, c, {1, 1}});
      verts.push_back({{x, y + 64}, c, {0, 1}});
      // Two triangles sharing corners 0 and 2; the second quad has base 4 and adds 4, 5, 6, 4, 6,
      // 7.
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
    SDL_RenderPresent(r);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
  SDL_DestroyTexture(tex);
  return ms;
}

}  // namespace quorvel::bench
