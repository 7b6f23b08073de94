/*
 * Turns the roster's sprite names into two picture sheets and one physics table. Each run first
 * reads the pack files, then looks the names up in a freshly built shape table; the result is
 * either frames that carry a drawing callback or convex pieces written as JSON. Both paths use the
 * same lookup and the same placeholder, so a sprite without geometry still gets a picture and an
 * outline that agree. A broken pack ends the run before a frame is made or a file is touched.
 */
#include "tools/assetgen/characters/Characters.h"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/assetgen/characters/ConvexOutline.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// The roster's pages, in order; the game reads the same files.
constexpr const char* kPackFiles[] = {"series01.json", "series02.json", "seriesChristmas.json"};
constexpr const char* kOutlineFile = "shapes.json";

// Sprite names of every record, in roster order; nothing (and a message) when a pack is broken.
std::optional<std::vector<std::string>> rosterSprites(const fs::path& dataDir) {
  std::vector<std::string> sprites;
  for (const char* file : kPackFiles) {
    const fs::path path = dataDir / file;
    std::ifstream in(path);
    if (!in) {
      std::cerr << "characters: cannot open " << path << "\n";
      return std::nullopt;
    }
    // With exceptions off, bad JSON comes back as a discarded value, so that is tested first. The
    // pack is const, and indexing a const object by a missing key is undefined, so contains() has
    // to come before each [].
    const nlohmann::json pack = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (pack.is_discarded() || !pack.is_object() || !pack.contains("characters") ||
        !pack["characters"].is_array()) {
      std::cerr << "characters: " << path << " is not a pack (needs a \"characters\" list)\n";
      return std::nullopt;
    }
    for (const nlohmann::json& record : pack["characters"]) {
      if (!record.is_object() || !record.contains("sprite") || !record["sprite"].is_string()) {
        std::cerr << "characters: " << path << ": a record has no \"sprite\" text\n";
        return std::nullopt;
      }
      sprites.push_back(record["sprite"].get<std::string>());
    }
  }
  return sprites;
}

CharacterShape shapeFor(const ShapeTable& table, const std::string& sprite) {
  const auto it = table.find(sprite);
  if (it != table.end()) return it->second;
  std::cerr << "characters: no geometry for " << sprite << ", drawing a placeholder\n";
  return fallbackShape();
}

// A broken roster yields an empty sheet, the same result as a roster without records. With white
// set, objectStar becomes objectStarWhite and keeps its size.
SheetSpec makeSheet(const fs::path& dataDir, bool white) {
  SheetSpec sheet;
  const auto sprites = rosterSprites(dataDir);
  if (!sprites) return sheet;
  const ShapeTable table = buildShapeTable();
  for (const std::string& sprite : *sprites) {
    const CharacterShape shape = shapeFor(table, sprite);
    const FrameSize size = frameSize(shape);
    // The callback captures by copy because shape and size end with this pass of the loop while
    // the sheet lives on; references would dangle.
    sheet.push_back(FrameSpec{white ? sprite + "White" : sprite, size.width, size.height,
                              [shape, size, white](cairo_t* cr) { drawShape(cr, shape, size, white); }});
  }
  return sheet;
}

// Vertices are flattened to x, y, x, y: {12, 184}, {68, 184} becomes [12, 184, 68, 184].
ordered_json fixture(const Polygon& piece) {
  ordered_json vertices = ordered_json::array();
  for (const Point& q : piece) {
    vertices.push_back(q.x);
    vertices.push_back(q.y);
  }
  return ordered_json{{"pe_fixture_id", ""},
                      {"density", 2},
                      {"friction", 0},
                      {"bounce", 0},
                      {"filter", {{"categoryBits", 1}, {"maskBits", 65535}, {"groupIndex", 0}}},
                      {"shape", vertices}};
}

}  // namespace

SheetSpec objectsSheet(const fs::path& sourceDataDir) { return makeSheet(sourceDataDir, false); }

SheetSpec objectsWhiteSheet(const fs::path& sourceDataDir) { return makeSheet(sourceDataDir, true); }

bool writeOutlines(const fs::path& sourceDataDir, const fs::path& outDataDir) {
  const auto sprites = rosterSprites(sourceDataDir);
  if (!sprites) return false;
  const ShapeTable table = buildShapeTable();
  ordered_json out = ordered_json::object();
  for (const std::string& sprite : *sprites) {
    ordered_json fixtures = ordered_json::array();
    for (const Polygon& piece : physicsOutline(shapeFor(table, sprite))) fixtures.push_back(fixture(piece));
    // A sprite named twice keeps one entry here, whereas makeSheet adds a frame for each mention.
    out[sprite] = fixtures;
  }
  std::error_code ec;
  fs::create_directories(outDataDir, ec);
  // Written beside the target and renamed over it, so a failed run never leaves half a file.
  const fs::path target = outDataDir / kOutlineFile;
  const fs::path temp = outDataDir / (std::string(kOutlineFile) + ".tmp");
  {
    // The inner scope closes this stream before the rename, since some platforms refuse to move an
    // open file.
    std::ofstream file(temp, std::ios::trunc);
    // One sprite a line: readable in a diff, small on disk.
    file << "{\n";
    std::size_t i = 0;
    for (const auto& [sprite, fixtures] : out.items())
      file << " " << ordered_json(sprite).dump() << ": " << fixtures.dump() << (++i < out.size() ? ",\n" : "\n");
    file << "}\n";
    // Stream errors stick, so this one test also catches a failed open or an earlier failed write.
    if (!file.flush()) {
      std::cerr << "characters: cannot write " << temp << "\n";
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    std::cerr << "characters: cannot replace " << target << ": " << ec.message() << "\n";
    return false;
  }
  return true;
}

}  // namespace assetgen::characters
