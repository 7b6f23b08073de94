#pragma once
// A picture of every frame with its name under it, in a grid, for looking at the art.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/SheetWriter.h"

namespace assetgen {

// Draws the frames of `jobs` (only the sheet called `onlySheet` when it is not empty) into a
// PNG at `file`. Each frame is fitted into a cell at up to 2x. Returns false when nothing
// matched or the file could not be written.
bool writeContactSheet(const std::vector<SheetJob>& jobs, const std::string& onlySheet,
                       const std::filesystem::path& file);

}  // namespace assetgen
