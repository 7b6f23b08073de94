#pragma once
// Writes every sprite sheet under shareDir/sprites/ (and the splash sheet under
// sprites/splash/). Sheets are drawn on a few threads; a sheet whose frame table and 1x pixels
// match its stored fingerprint, and whose six files all exist, is left alone.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/SheetWriter.h"

namespace assetgen {

struct SpriteRunResult {
  bool ok = true;
  int written = 0;  // sheets drawn and written
  int kept = 0;     // sheets found up to date
};

// Every sheet of the game in load order, then the splash sheet. `sourceDataDir` holds the
// character tables (the character sheets are left out when their generator is not built in).
std::vector<SheetJob> allSheetJobs(const std::filesystem::path& shareDir,
                                   const std::filesystem::path& sourceDataDir);

// Draws and writes the jobs; `threads` 0 uses the machine's core count.
SpriteRunResult generateSheets(const std::vector<SheetJob>& jobs, unsigned threads = 0);

}  // namespace assetgen
