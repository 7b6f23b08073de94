// The arithmetic limit of SDL's software rasteriser, and the cutting that keeps under it.

#include "engine/display/TriangleCuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace qv {
namespace {

SDL_Vertex at(float x, float y, float u = 1.f, float v = 1.f) {
  return {{x, y}, {255, 255, 255, 255}, {u, v}};
}

struct Vec {
  float x, y;
};

double area(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
  return std::abs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                  (b.position.y - a.position.y) * (c.position.x - a.position.x)) / 2.0;
}

// SDL forms texel x (8 x area in px²): a right triangle of 512 px sides has 131072 px², so
// 1024 texels make exactly 2^30.
TEST(TriangleCuts, TheLimitIsTexelTimesEightTimesTheAreaAtTwoToTheThirty) {
  struct Case {
    const char* what;
    Vec a, b, c;
    float u, v;  // the texture coordinate of all three corners
    int texW, texH;
    bool overflows;
  };
  const Case cases[] = {
      {"exactly 2^30", {0, 0}, {512, 0}, {0, 512}, 1, 0, 1024, 1, false},
      {"one texel more", {0, 0}, {512, 0}, {0, 512}, 1, 0, 1025, 1, true},
      {"the texel down the texture counts too", {0, 0}, {512, 0}, {0, 512}, 0, 1, 1, 1025, true},
      {"corners are truncated to whole pixels", {0, 0}, {512.9f, 0}, {0, 512.9f}, 1, 0, 1024, 1, false},
      {"one pixel more", {0, 0}, {513, 0}, {0, 512}, 1, 0, 1024, 1, true},
      {"texels are truncated", {0, 0}, {512, 0}, {0, 512}, 0.9999f, 0, 1025, 1, false},
      {"either winding", {0, 0}, {0, 512}, {513, 0}, 1, 0, 1024, 1, true},
      {"small texels never", {-3000, 0}, {3000, 0}, {0, 3000}, 1, 1, 4, 4, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(softwareRasterOverflows(at(c.a.x, c.a.y, c.u, c.v), at(c.b.x, c.b.y, c.u, c.v),
                                      at(c.c.x, c.c.y, c.u, c.v), c.texW, c.texH),
              c.overflows)
        << c.what;
  }
}

// The cell is the largest square in which a half-square triangle stays under the limit.
TEST(TriangleCuts, TheCellIsTheLargestSquareWhoseHalfStaysUnderTheLimit) {
  const std::pair<int, int> cases[] = {{2084, 358}, {4096, 256}, {1568, 413}, {1, 16384}};
  for (auto [texels, cell] : cases) {
    EXPECT_EQ(softwareRasterCell(texels, 1), cell) << texels;
    EXPECT_EQ(softwareRasterCell(1, texels), cell) << texels;
    const auto g = static_cast<float>(cell);
    EXPECT_FALSE(softwareRasterOverflows(at(0, 0), at(g, 0), at(0, g), texels, texels)) << texels;
    EXPECT_TRUE(softwareRasterOverflows(at(0, 0), at(g + 1, 0), at(0, g + 1), texels, texels)) << texels;
  }
}

// A turned quad past the cell size, cut as two triangles: the pieces stay inside their
// cells, add up to the quad, and the two halves meet at the same points on their diagonal.
TEST(TriangleCuts, CellsCoverTheTriangleAndNeighboursCutTheirSharedEdgeAlike) {
  const SDL_Vertex quad[4] = {at(-37.3f, 12.6f, 0, 0), at(903.7f, -181.2f, 1, 0),
                              at(1101.4f, 779.9f, 1, 1), at(160.4f, 973.7f, 0, 1)};
  const int cell = softwareRasterCell(2084, 2084);
  TriangleCutter cutter;
  std::vector<SDL_Vertex> first, second;
  cutter.cutIntoCells({quad[0], quad[1], quad[2]}, cell, first);
  cutter.cutIntoCells({quad[0], quad[2], quad[3]}, cell, second);
  ASSERT_EQ(first.size() % 3, 0u);
  ASSERT_EQ(second.size() % 3, 0u);
  EXPECT_GT(first.size(), 3u * 8);
  double total = 0;
  for (const auto* pieces : {&first, &second}) {
    for (std::size_t i = 0; i < pieces->size(); i += 3) {
      const SDL_Vertex &a = (*pieces)[i], &b = (*pieces)[i + 1], &c = (*pieces)[i + 2];
      total += area(a, b, c);
      EXPECT_FALSE(softwareRasterOverflows(a, b, c, 2084, 2084));
      const float cx = std::floor((a.position.x + b.position.x + c.position.x) / 3 / cell) * cell;
      const float cy = std::floor((a.position.y + b.position.y + c.position.y) / 3 / cell) * cell;
      for (const SDL_Vertex* v : {&a, &b, &c}) {
        EXPECT_GE(v->position.x, cx);
        EXPECT_LE(v->position.x, cx + cell);
        EXPECT_GE(v->position.y, cy);
        EXPECT_LE(v->position.y, cy + cell);
      }
    }
  }
  const double quadArea = area(quad[0], quad[1], quad[2]) + area(quad[0], quad[2], quad[3]);
  EXPECT_NEAR(total, quadArea, quadArea * 1e-5);

  // The points each half has on the diagonal quad[0]-quad[2], bit for bit.
  auto onDiagonal = [&](const std::vector<SDL_Vertex>& pieces) {
    std::map<std::pair<float, float>, int> points;
    const float dx = quad[2].position.x - quad[0].position.x, dy = quad[2].position.y - quad[0].position.y;
    for (const SDL_Vertex& v : pieces) {
      const float cross = (v.position.x - quad[0].position.x) * dy - (v.position.y - quad[0].position.y) * dx;
      if (std::abs(cross) < 0.5f * std::hypot(dx, dy)) ++points[{v.position.x, v.position.y}];
    }
    std::vector<std::pair<float, float>> keys;
    for (const auto& [p, n] : points) keys.push_back(p);
    return keys;
  };
  const auto a = onDiagonal(first), b = onDiagonal(second);
  EXPECT_GT(a.size(), 4u);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace qv
