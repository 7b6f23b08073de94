#pragma once
// Cutting the triangles a render context sends to SDL: clipping them to a box around the
// target, and, for SDL's software rasteriser, cutting textured triangles into pieces small
// enough for its fixed-point arithmetic.
//
// Every cut point is computed from the two ends of the edge it lies on, in an order fixed by
// their positions, so two triangles sharing an edge cut it at bit-identical points. SDL turns
// each vertex into whole pixels the same way, so pieces that share corners share their edges
// exactly: SDL's edge rule then gives each pixel to exactly one piece (no gap, nothing blended
// twice).

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace qv {

// What SDL's software rasteriser (SDL_SW_BlitTriangle, SDL 2.26) computes in a 32-bit int:
// a texel coordinate of the triangle's third corner times the triangle's area, counted as the
// cross product of its corners in half pixels (8 times the area in px²). Past 2^31 it wraps
// and every pixel of the triangle reads a row or column far from the right one, outside the
// texture too. We keep the product under half of that.
constexpr std::int64_t kSoftwareTexelAreaLimit = std::int64_t{1} << 30;

// Whether SDL's software rasteriser may overflow on this textured triangle: positions in
// target pixels, texture coordinates in [0, 1] of a texW x texH texture. It computes as SDL
// does (corners truncated to whole pixels, texels truncated) and takes the largest texel
// coordinate of the three corners, whichever of them SDL treats as the third.
bool softwareRasterOverflows(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                             int texW, int texH);

// The side, in pixels, of the square cells a textured triangle is cut into for the software
// rasteriser: any triangle inside one cell stays under kSoftwareTexelAreaLimit. The cut lines
// are whole pixels, so truncating a piece's corners keeps them inside their cell, and a
// triangle inside a cell of side G has at most G²/2 px² (4 G² as SDL counts it): with texels
// below max(texW, texH), 4 G² max(texW, texH) <= 2^30 holds for G = sqrt(2^28 / max(texW, texH)).
// 358 px for the 2084 px splat sheet, 256 px for a 4096 px texture.
int softwareRasterCell(int texW, int texH);

class TriangleCutter {
 public:
  // Keeps the part of the convex polygon inside [left, right] x [top, bottom] (pixels).
  void clipToBox(std::vector<SDL_Vertex>& polygon, float left, float top, float right,
                 float bottom);
  // Cuts the convex polygon along the lines x = k * cell and y = k * cell (whole k) and
  // appends the fan triangles of the pieces to `triangles`, three vertices each.
  void cutIntoCells(const std::vector<SDL_Vertex>& polygon, int cell,
                    std::vector<SDL_Vertex>& triangles);

 private:
  std::vector<SDL_Vertex> scratch_, rest_, strip_, piece_;
};

}  // namespace qv
