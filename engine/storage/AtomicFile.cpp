/*
 * Reads and replaces whole files through POSIX calls. A write fills a temporary file beside the
 * target, flushes and closes it, renames it over the target and then flushes the folder; that
 * order is what makes it survive a crash. Descriptors are closed by a small owner class on every
 * return path, and failures are reported through errno text.
 */
#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qv {
namespace {

// Closes a descriptor once; the one owner of an open file here.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Forgets the descriptor even when close fails, so the destructor can't close a number the
  // system may have given to another file by then.
  bool close() {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

// Reads errno, so it must run before any other call that may change it; that is why write() builds
// its message before it unlinks the temporary file.
std::string systemMessage(const std::string& what, const std::filesystem::path& file) {
  return what + " " + file.string() + ": " + std::strerror(errno);
}

}  // namespace

std::filesystem::path AtomicFile::temporaryFor(const std::filesystem::path& file) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  return tmp;
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& file, std::string& error,
                                            std::size_t maxBytes) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    error = systemMessage("cannot open", file);
    return std::nullopt;
  }
  std::string out;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the call before any data arrived, so it is simply tried again.
      if (errno == EINTR) continue;
      error = systemMessage("cannot read", file);
      return std::nullopt;
    }
    if (n == 0) break;
    // Checked before appending, so the text never grows past the limit. With maxBytes 20000, a
    // first block of 16384 fits, but a second of 5000 would make 21384 and is refused.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
      return std::nullopt;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

bool AtomicFile::syncFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which stands for the current folder.
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

bool AtomicFile::write(const std::filesystem::path& file, std::string_view contents,
                       std::string& error) {
  const std::filesystem::path tmp = temporaryFor(file);
  {
    // O_TRUNC discards whatever an interrupted earlier write left under the temporary name.
    FileDescriptor fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) {
      error = systemMessage("cannot create", tmp);
      return false;
    }
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
      ssize_t n = ::write(fd.get(), p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = systemMessage("cannot write", tmp);
        ::unlink(tmp.c_str());
        return false;
      }
      // One call may write fewer bytes than asked, so the loop carries on from where it stopped.
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the new name on
    // incomplete contents. Closing explicitly lets a close error be reported, which the destructor
    // would drop.
    if (::fsync(fd.get()) != 0 || !fd.close()) {
      error = systemMessage("cannot flush", tmp);
      ::unlink(tmp.c_str());
      return false;
    }
  }
  // The temporary file is in the same folder, so the rename replaces the target in one step.
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    error = systemMessage("cannot replace", file);
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename is durable only once the folder's entry is on disk.
  if (!syncFolder(file.parent_path())) {
    error = systemMessage("cannot flush the folder of", file);
    return false;
  }
  return true;
}

}  // namespace qv
