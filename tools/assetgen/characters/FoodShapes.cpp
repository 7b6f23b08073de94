#include "tools/assetgen/characters/Palette.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {

using namespace palette;

void addFoodShapes(ShapeTable& t) {
  (void)t;
}

}  // namespace assetgen::characters
