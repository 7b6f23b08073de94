#include "engine/display/TriangleCuts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

float& coord(SDL_Vertex& v, bool xAxis) { return xAxis ? v.position.x : v.position.y; }
float coord(const SDL_Vertex& v, bool xAxis) { return xAxis ? v.position.x : v.position.y; }

SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
  auto mix = [t](float u, float v) { return u + (v - u) * t; };
  auto mixByte = [t](Uint8 u, Uint8 v) {
    return static_cast<Uint8>(std::lround(std::clamp(u + (v - u) * t, 0.f, 255.f)));
  };
  // SDL refuses a whole batch with a texture coordinate outside [0, 1]; rounding must not
  // push one a hair past the edge.
  return {{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
          {mixByte(a.color.r, b.color.r), mixByte(a.color.g, b.color.g),
           mixByte(a.color.b, b.color.b), mixByte(a.color.a, b.color.a)},
          {std::clamp(mix(a.tex_coord.x, b.tex_coord.x), 0.f, 1.f),
           std::clamp(mix(a.tex_coord.y, b.tex_coord.y), 0.f, 1.f)}};
}

// Where the edge a-b crosses the line, the same point whichever way round the edge is walked.
// Colours and texture coordinates are linear across a 2D triangle, so the pieces draw what
// the whole would have drawn.
SDL_Vertex crossing(const SDL_Vertex& a, const SDL_Vertex& b, bool xAxis, float line) {
  const bool swap = b.position.x < a.position.x ||
                    (b.position.x == a.position.x && b.position.y < a.position.y);
  const SDL_Vertex& p = swap ? b : a;
  const SDL_Vertex& q = swap ? a : b;
  const float cp = coord(p, xAxis), cq = coord(q, xAxis);
  SDL_Vertex v = lerp(p, q, (line - cp) / (cq - cp));
  coord(v, xAxis) = line;  // exactly on the line, not a rounding away from it
  return v;
}

// Keeps the part of the polygon where sign * (axis value - line) <= 0.
void clipHalfPlane(std::vector<SDL_Vertex>& poly, std::vector<SDL_Vertex>& scratch, bool xAxis,
                   float line, float sign) {
  scratch.clear();
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const SDL_Vertex& a = poly[i];
    const SDL_Vertex& b = poly[(i + 1) % n];
    const float da = sign * (coord(a, xAxis) - line);
    const float db = sign * (coord(b, xAxis) - line);
    if (da <= 0) scratch.push_back(a);
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) scratch.push_back(crossing(a, b, xAxis, line));
  }
  poly.swap(scratch);
}

// Splits the polygon along the line into the parts below and above it, which share the
// points on the line (computed once).
void split(const std::vector<SDL_Vertex>& poly, bool xAxis, float line,
           std::vector<SDL_Vertex>& below, std::vector<SDL_Vertex>& above) {
  below.clear();
  above.clear();
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const SDL_Vertex& a = poly[i];
    const SDL_Vertex& b = poly[(i + 1) % n];
    const float da = coord(a, xAxis) - line, db = coord(b, xAxis) - line;
    if (da <= 0) below.push_back(a);
    if (da >= 0) above.push_back(a);
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
      const SDL_Vertex v = crossing(a, b, xAxis, line);
      below.push_back(v);
      above.push_back(v);
    }
  }
}

void range(const std::vector<SDL_Vertex>& poly, bool xAxis, float& lo, float& hi) {
  lo = hi = coord(poly.front(), xAxis);
  for (const SDL_Vertex& v : poly) {
    lo = std::min(lo, coord(v, xAxis));
    hi = std::max(hi, coord(v, xAxis));
  }
}

// The cells [k * cell, (k + 1) * cell] the span [lo, hi] meets.
std::pair<long, long> cells(float lo, float hi, int cell) {
  const long first = static_cast<long>(std::floor(lo / cell));
  const long last = std::max(first, static_cast<long>(std::ceil(hi / cell)) - 1);
  return {first, last};
}

}  // namespace

bool softwareRasterOverflows(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                             int texW, int texH) {
  // SDL's steps: a corner's pixel is its position truncated towards zero, counted in half
  // pixels; a texel is the coordinate times the texture's size, truncated.
  auto halfPixels = [](float v) { return static_cast<std::int64_t>(v) * 2; };
  const std::int64_t ax = halfPixels(a.position.x), ay = halfPixels(a.position.y);
  const std::int64_t bx = halfPixels(b.position.x), by = halfPixels(b.position.y);
  const std::int64_t cx = halfPixels(c.position.x), cy = halfPixels(c.position.y);
  const std::int64_t area = std::llabs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
  std::int64_t texel = 0;
  for (const SDL_Vertex* v : {&a, &b, &c}) {
    texel = std::max<std::int64_t>(texel, std::llabs(static_cast<std::int64_t>(v->tex_coord.x * texW)));
    texel = std::max<std::int64_t>(texel, std::llabs(static_cast<std::int64_t>(v->tex_coord.y * texH)));
  }
  return texel * area > kSoftwareTexelAreaLimit;
}

int softwareRasterCell(int texW, int texH) {
  const double biggest = std::max({texW, texH, 1});
  return std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(1 << 28) / biggest))));
}

void TriangleCutter::clipToBox(std::vector<SDL_Vertex>& poly, float left, float top, float right,
                               float bottom) {
  clipHalfPlane(poly, scratch_, true, left, -1.f);
  clipHalfPlane(poly, scratch_, true, right, 1.f);
  clipHalfPlane(poly, scratch_, false, top, -1.f);
  clipHalfPlane(poly, scratch_, false, bottom, 1.f);
}

void TriangleCutter::cutIntoCells(const std::vector<SDL_Vertex>& poly, int cell,
                                  std::vector<SDL_Vertex>& triangles) {
  if (poly.size() < 3 || cell <= 0) return;
  // Sliced off strip by strip between vertical lines, each strip cell by cell between
  // horizontal ones, left to right and top to bottom. Each cut is made once and shared by
  // both sides. A triangle sharing an edge with this one cuts that edge by the same lines in
  // the same order (a line that misses a polygon changes nothing), so at the same points.
  float x0, x1;
  range(poly, true, x0, x1);
  const auto [kx0, kx1] = cells(x0, x1, cell);
  rest_ = poly;
  for (long kx = kx0; kx <= kx1; ++kx) {
    if (kx < kx1) {
      split(rest_, true, static_cast<float>((kx + 1) * cell), strip_, scratch_);
      rest_.swap(scratch_);
    } else {
      strip_.swap(rest_);
    }
    if (strip_.size() < 3) continue;
    float y0, y1;
    range(strip_, false, y0, y1);
    const auto [ky0, ky1] = cells(y0, y1, cell);
    for (long ky = ky0; ky <= ky1; ++ky) {
      if (ky < ky1) {
        split(strip_, false, static_cast<float>((ky + 1) * cell), piece_, scratch_);
        strip_.swap(scratch_);
      } else {
        piece_.swap(strip_);
      }
      for (std::size_t k = 1; k + 1 < piece_.size(); ++k)
        triangles.insert(triangles.end(), {piece_[0], piece_[k], piece_[k + 1]});
    }
  }
}

}  // namespace qv
