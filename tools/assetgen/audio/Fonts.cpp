// The game's fonts come from Debian's font packages; we ship copies with their licences.

#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "tools/assetgen/audio/AudioAssets.h"

namespace assetgen::audio {

namespace {

namespace fs = std::filesystem;

struct FontSource {
  // Must not be empty: the message for a missing font prints the first entry.
  std::vector<fs::path> candidates;  // first one found is used
  fs::path licence;
  std::string target;                // file name under fonts/
};

// Skips the copy when sizes match and the target is at least as new as the source. A missing
// source never matches, so it falls through to the copy, which fails and fills `error`.
bool copyIfChanged(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  if (fs::exists(to, ec) && fs::file_size(to, ec) == fs::file_size(from, ec) &&
      fs::last_write_time(to, ec) >= fs::last_write_time(from, ec)) {
    return true;
  }
  // Copying to a sibling name and renaming means an interrupted copy never sits under the final
  // name; a leftover .part is overwritten next time.
  fs::path temp = to;
  temp += ".part";
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, to, ec);
  if (ec) error = "cannot copy " + from.string() + ": " + ec.message();
  return !ec;
}

}  // namespace

// Returns false if any font or licence failed, but still tries the rest, so one run reports every
// problem.
bool installFonts(const std::filesystem::path& shareDir) {
  const fs::path dir = shareDir / "fonts";
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::vector<FontSource> fonts = {
      {{"/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
        "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf"},
       "/usr/share/doc/fonts-comic-neue/copyright",
       "CuteHandWriting.otf"},
      {{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"},
       "/usr/share/doc/fonts-wqy-microhei/copyright",
       "CJKFallback.ttc"},
  };
  bool ok = true;
  for (const FontSource& font : fonts) {
    fs::path found;
    for (const fs::path& c : font.candidates) {
      if (fs::is_regular_file(c, ec)) {
        found = c;
        break;
      }
    }
    if (found.empty()) {
      std::cerr << "assetgen fonts: " << font.target << ": no source font installed (tried "
                << font.candidates.front() << ")\n";
      ok = false;
      continue;
    }
    std::string error;
    // "CuteHandWriting.otf" gives the stem "CuteHandWriting", so its licence lands in
    // "CuteHandWriting-LICENSE.txt".
    const std::string stem = fs::path(font.target).stem().string();
    // The licence is copied only once its font is in place, because || stops at the first failure.
    if (!copyIfChanged(found, dir / font.target, error) ||
        !copyIfChanged(font.licence, dir / (stem + "-LICENSE.txt"), error)) {
      std::cerr << "assetgen fonts: " << error << '\n';
      ok = false;
    }
  }
  return ok;
}

}  // namespace assetgen::audio
