#pragma once
// Whole-file text reads and crash-safe writes. A write goes to "<file>.tmp", is flushed to
// disk, renamed over the file and the folder entry is flushed too: after a crash at any point
// the file holds either the old contents or the new ones, never a mix.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class AtomicFile {
 public:
  // The temporary file a write of `file` goes through.
  static std::filesystem::path temporaryFor(const std::filesystem::path& file);

  static constexpr std::size_t kDefaultMaxBytes = 64u * 1024u * 1024u;

  // The whole file, or nullopt with `error` set to the system's message (a missing file too).
  // A file longer than maxBytes is refused rather than read into memory.
  static std::optional<std::string> read(const std::filesystem::path& file, std::string& error,
                                         std::size_t maxBytes = kDefaultMaxBytes);

  // Replaces the file with `contents`. False with `error` set when any step failed; the old
  // file is then left as it was, except when only the last flush of the folder failed: the
  // new contents are then in place but may not outlast a crash.
  static bool write(const std::filesystem::path& file, std::string_view contents,
                    std::string& error);

  // Flushes a folder's entries (after a rename or unlink in it). False when it could not.
  static bool syncFolder(const std::filesystem::path& folder);
};

}  // namespace qv
