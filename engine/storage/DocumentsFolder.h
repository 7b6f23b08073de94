#pragma once
// The app's documents folder: where stores, the stored tuning file and shared images live.
// Names handed in are plain file names; one with a path separator, "." or ".." (or empty) is
// refused, so nothing a caller names ever lands outside the folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Log;

class DocumentsFolder {
 public:
  // `root` is used as given; it is created on first write. The log is not owned.
  DocumentsFolder(std::filesystem::path root, Log& log);

  // The platform's per-user data folder: $XDG_DATA_HOME/quorvel, else ~/.local/share/quorvel,
  // else ./quorvel-data when neither variable is set.
  static std::filesystem::path platformDefault();

  // True for a plain, non-empty file name without '/', '\\', NUL, and not "." or "..".
  static bool isSafeName(std::string_view name);

  const std::filesystem::path& root() const { return root_; }
  Log& log() const { return log_; }

  // The full path of a file named `name`, or nullopt (and a log line) for an unsafe name.
  std::optional<std::filesystem::path> pathFor(std::string_view name) const;

  // Creates the folder when missing. False (and `error`) when it cannot.
  bool ensureExists(std::string& error) const;

  bool exists(std::string_view name) const;
  // The text of a file, or nullopt when it is missing, unreadable or the name unsafe;
  // `error` then says why.
  std::optional<std::string> readText(std::string_view name, std::string& error) const;
  // Writes the file atomically. False with `error` set when it failed.
  bool writeText(std::string_view name, std::string_view contents, std::string& error) const;
  // Removes the file; true when it is gone afterwards.
  bool remove(std::string_view name) const;

 private:
  std::filesystem::path root_;
  Log& log_;
};

}  // namespace qv
