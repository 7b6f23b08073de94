#pragma once
// Every character's geometry, by sprite name. The tables are split by kind of object
// (fruit, vegetables and nuts, food, household things, Christmas) to keep each file short.

#include <map>
#include <string>

#include "tools/assetgen/characters/Shape.h"

namespace assetgen::characters {

using ShapeTable = std::map<std::string, CharacterShape>;

void addFruitShapes(ShapeTable& table);
void addVegetableShapes(ShapeTable& table);
void addFoodShapes(ShapeTable& table);
void addTreatShapes(ShapeTable& table);
void addHouseholdShapes(ShapeTable& table);
void addEverydayShapes(ShapeTable& table);
void addChristmasShapes(ShapeTable& table);

// All shapes; built once per call, so callers keep the table they are given.
ShapeTable buildShapeTable();

// Drawn for a sprite name with no geometry, so a new record still gets a visible frame.
CharacterShape fallbackShape();

}  // namespace assetgen::characters
