#pragma once
// Turns a frame table into the files the game loads: NAME.png, NAME@2x.png, NAME@4x.png and
// the matching descriptions NAME.json, NAME@2x.json, NAME@4x.json. Each resolution is drawn
// from the vector art at its own scale, never by enlarging a bitmap.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/assetgen/CairoHandles.h"
#include "tools/assetgen/FrameSpec.h"
#include "tools/assetgen/SheetPacker.h"

namespace assetgen {

// Bumped whenever the writer or the shared drawing helpers change what a sheet looks like.
inline constexpr const char* kSpriteGeneratorVersion = "sprites-3";

struct SheetJob {
  std::string name;              // file stem, e.g. "uI"
  std::filesystem::path folder;  // where the files go, e.g. share/quorvel/sprites
  SheetSpec frames;
};

// The description at `scale` (1, 2 or 4): frames, sheetContentWidth/Height, frameIndex (from 1).
nlohmann::json describeSheet(const SheetSpec& frames, const SheetLayout& layout, int scale);

// Draws the whole sheet at `scale`: every frame clipped to its own rectangle.
CairoSurface renderSheet(const SheetSpec& frames, const SheetLayout& layout, int scale);

// A hash of the frame table and its 1x pixels: what the cache compares.
std::uint64_t sheetFingerprint(const SheetSpec& frames, const SheetLayout& layout,
                               cairo_surface_t* image1x);

// File names of the three resolutions ("" for 1x, "@2x", "@4x").
std::string scaleSuffix(int scale);

}  // namespace assetgen
