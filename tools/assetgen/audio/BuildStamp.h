#pragma once
// Remembers, per output file, the hash of the recipe that made it, so a rebuild skips every
// output whose recipe did not change. Stored as text lines "HASH relative/path" in one file;
// an unreadable or garbled stamp file only means everything is made again.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace assetgen::audio {

class BuildStamp {
 public:
  explicit BuildStamp(std::filesystem::path stampFile);

  // True when `relative` (under the stamp file's folder) exists and was made by `hash`.
  bool isFresh(const std::string& relative, std::uint64_t hash) const;
  void record(const std::string& relative, std::uint64_t hash) { hashes_[relative] = hash; }
  void forget(const std::string& relative) { hashes_.erase(relative); }
  // Writes the stamp file atomically. Returns false when it cannot be written.
  bool save() const;

  static std::uint64_t hashOf(std::string_view text);  // FNV-1a, 64 bit

 private:
  std::filesystem::path file_;
  std::map<std::string, std::uint64_t> hashes_;
};

}  // namespace assetgen::audio
