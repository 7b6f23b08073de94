/*
 * Loads the path and hash pairs once, at construction, and answers freshness from that map plus a
 * look at the disk. Changes made by record and forget stay in memory until save writes the whole
 * map back. Output paths are resolved against the stamp file's own folder.
 */
#include "tools/assetgen/audio/BuildStamp.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace assetgen::audio {

BuildStamp::BuildStamp(std::filesystem::path stampFile) : file_(std::move(stampFile)) {
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string hex, relative;
    if (!(fields >> hex) || !std::getline(fields >> std::ws, relative) || relative.empty()) continue;
    try {
      std::size_t used = 0;
      const std::uint64_t hash = std::stoull(hex, &used, 16);
      // stoull stops at the first character that is not hex: 12xz parses as 12 with used at 2 of
      // 4, so the line is rejected.
      if (used == hex.size()) hashes_[relative] = hash;
    } catch (const std::exception&) {
      // A garbled line is skipped: that output is simply made again.
    }
  }
}

bool BuildStamp::isFresh(const std::string& relative, std::uint64_t hash) const {
  const auto it = hashes_.find(relative);
  if (it == hashes_.end() || it->second != hash) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(file_.parent_path() / relative, ec) &&
         std::filesystem::file_size(file_.parent_path() / relative, ec) > 0;
}

bool BuildStamp::save() const {
  std::filesystem::path temp = file_;
  // The temporary file sits beside the stamp, so the rename stays within one folder and a failed
  // write leaves the old stamp in place.
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const auto& [relative, hash] : hashes_) {
      out << std::hex << hash << ' ' << relative << '\n';
    }
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, file_, ec);
  return !ec;
}

std::uint64_t BuildStamp::hashOf(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace assetgen::audio
