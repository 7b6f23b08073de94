#pragma once
// Opening an address on Linux: xdg-open, started with fork and execvp, the address as its one
// argument (never through a shell, so nothing in the address is interpreted). The opener is
// not waited for: a second fork lets it run on its own without leaving a zombie behind.

#include <string>

#include "engine/services/UrlOpener.h"

namespace qv {

class Log;

class DesktopUrlOpener final : public UrlOpener {
 public:
  // `program` is looked up on PATH (tests pass a stand-in). The log is not owned.
  explicit DesktopUrlOpener(Log& log, std::string program = "xdg-open");
  bool open(const std::string& address) override;

 private:
  Log& log_;
  std::string program_;
};

}  // namespace qv
