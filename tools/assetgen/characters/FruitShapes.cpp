// Fruit: round bodies with stalks and leaves, each told apart by silhouette and colour.

#include "tools/assetgen/characters/Palette.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {

using namespace palette;

void addFruitShapes(ShapeTable& t) {
  // The banana is drawn over the four physics pieces the game ships with, so it fits them.
  t["objectBanana"] =
      ShapeBuilder()
          .blob({{-8, -30}, {-2.5, -6}, {3, 14}, {16.5, 32}, {34.5, 42.5}, {30.5, 48.8},
                 {23, 49}, {3, 45}, {-12, 38}, {-31.5, 14}, {-34, -11.6}, {-26, -30}, {-16, -37}},
                kBananaYellow)
          .poly({{-14.75, -47.4}, {-3.75, -46.6}, {-1.25, -41.6}, {-7.5, -29}, {-15.5, -34}}, 0x8c9a3c)
          .detail()
          .blob({{-22, -20}, {-24, 8}, {-10, 30}, {-16, 10}}, 0xf2c531)
          .mark()
          .ellipse(32, 46.5, 2.6, 2.2, kDarkBrown)
          .mark()
          .face(-14, 4, 0.8, 20)
          .physics({{{96, 194.5}, {12, 179.5}, {66, 129.5}, {138, 171.5}, {122, 194.5}},
                    {{12, 179.5}, {-47, 150.5}, {-125, 55.5}, {8, 56.5}, {66, 129.5}},
                    {{-125, 55.5}, {-134, -46.5}, {-59, -189.5}, {-30, -109.5}, {8, 56.5}},
                    {{-59, -189.5}, {-15, -186.5}, {-5, -166.5}, {-30, -109.5}}});

  t["objectOrange"] = ShapeBuilder()
                          .ellipse(0, 2, 38, 39, kOrange)
                          .line({{0, -36}, {1, -41}}, 3, kDarkBrown)
                          .blob({{1, -40}, {12, -47}, {22, -44}, {12, -38}}, kLeaf)
                          .detail()
                          .circle(10, 16, 1.2, 0xe07e10)
                          .mark()
                          .circle(-14, 22, 1.2, 0xe07e10)
                          .mark()
                          .circle(20, -4, 1.2, 0xe07e10)
                          .mark()
                          .face(0, 6);
}

}  // namespace assetgen::characters
