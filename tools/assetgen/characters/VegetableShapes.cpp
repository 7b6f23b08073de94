// Vegetables and nuts.

#include "tools/assetgen/characters/Palette.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {

using namespace palette;

void addVegetableShapes(ShapeTable& t) {
  t["objectAcorn"] = ShapeBuilder()
                         .blob({{-26, -10}, {26, -10}, {22, 14}, {10, 34}, {0, 40}, {-10, 34}, {-22, 14}},
                               0xd8a15a)
                         .blob({{-31, -8}, {-26, -26}, {0, -35}, {26, -26}, {31, -8}, {0, -3}}, kBrown)
                         .line({{0, -34}, {2, -41}, {6, -44}}, 4, kDarkBrown)
                         .line({{-18, -18}, {-6, -12}}, 1.4, kDarkBrown)
                         .mark()
                         .line({{18, -18}, {6, -12}}, 1.4, kDarkBrown)
                         .mark()
                         .face(0, 14, 0.75);
}

}  // namespace assetgen::characters
