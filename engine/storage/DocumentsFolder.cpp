/*
 * Maps plain file names to paths inside one root folder and does file work there. Each operation
 * on a named file goes through pathFor, which checks the name and logs a refusal, before it
 * touches the disk. Reading and writing are then left to AtomicFile, and a write creates the
 * folder first.
 */
#include "engine/storage/DocumentsFolder.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace qv {

DocumentsFolder::DocumentsFolder(std::filesystem::path root, Log& log)
    : root_(std::move(root)), log_(log) {}

std::filesystem::path DocumentsFolder::platformDefault() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An XDG path that is not absolute is invalid and must be ignored.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "quorvel";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "quorvel";
  // A relative path, so the data lands under the current working directory.
  return std::filesystem::path("quorvel-data");
}

bool DocumentsFolder::isSafeName(std::string_view name) {
  // "." and ".." contain no separator, so the loop below would let them through.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

std::optional<std::filesystem::path> DocumentsFolder::pathFor(std::string_view name) const {
  if (!isSafeName(name)) {
    log_.write("File error: refused file name \"" + std::string(name) + "\"");
    return std::nullopt;
  }
  return root_ / std::string(name);
}

bool DocumentsFolder::ensureExists(std::string& error) const {
  std::error_code ec;
  std::filesystem::create_directories(root_, ec);
  // The error code decides, not the return value, which is also false when the folder already
  // exists.
  if (ec) {
    error = "cannot create " + root_.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool DocumentsFolder::exists(std::string_view name) const {
  auto path = pathFor(name);
  std::error_code ec;
  // A folder of that name doesn't count, and a file system error gives false instead of an
  // exception.
  return path && std::filesystem::is_regular_file(*path, ec);
}

std::optional<std::string> DocumentsFolder::readText(std::string_view name,
                                                     std::string& error) const {
  auto path = pathFor(name);
  if (!path) {
    error = "refused file name";
    return std::nullopt;
  }
  return AtomicFile::read(*path, error);
}

bool DocumentsFolder::writeText(std::string_view name, std::string_view contents,
                                std::string& error) const {
  auto path = pathFor(name);
  if (!path) {
    error = "refused file name";
    return false;
  }
  // Must come before the write, whose temporary file is created in this same folder.
  if (!ensureExists(error)) return false;
  return AtomicFile::write(*path, contents, error);
}

bool DocumentsFolder::remove(std::string_view name) const {
  auto path = pathFor(name);
  if (!path) return false;
  std::error_code ec;
  std::filesystem::remove(*path, ec);
  // Judged by what is there afterwards, so removing a file that never existed also succeeds.
  return !std::filesystem::exists(*path, ec);
}

}  // namespace qv
