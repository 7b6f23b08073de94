/*
 * Passes one map by reference through seven category functions in turn, then returns it by value;
 * the spare shape is a grey five-point blob with no face set.
 */
#include "tools/assetgen/characters/ShapeLibrary.h"

#include "tools/assetgen/characters/Palette.h"

namespace assetgen::characters {

ShapeTable buildShapeTable() {
  ShapeTable table;
  addFruitShapes(table);
  addVegetableShapes(table);
  addFoodShapes(table);
  addTreatShapes(table);
  addHouseholdShapes(table);
  addEverydayShapes(table);
  addChristmasShapes(table);
  return table;
}

CharacterShape fallbackShape() {
  return ShapeBuilder().blob({{0, -36}, {32, -14}, {26, 30}, {-24, 32}, {-32, -12}}, palette::kGrey);
}

}  // namespace assetgen::characters
