#pragma once
// The 140 characters: their body art, white silhouettes and physics outlines, all made from
// one geometry per character so that the outline always fits the picture.

#include <filesystem>

#include "tools/assetgen/FrameSpec.h"

namespace assetgen::characters {

// Frames of the `objects` sheet: one picture per character, named by its record's sprite name.
SheetSpec objectsSheet(const std::filesystem::path& sourceDataDir);
// Frames of the `objectsWhite` sheet: the same shapes in white, named sprite name + "White".
SheetSpec objectsWhiteSheet(const std::filesystem::path& sourceDataDir);
// Writes the physics outline table(s) into outDataDir. Returns false (and prints why) on error.
bool writeOutlines(const std::filesystem::path& sourceDataDir,
                   const std::filesystem::path& outDataDir);

}  // namespace assetgen::characters
