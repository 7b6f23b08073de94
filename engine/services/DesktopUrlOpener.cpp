/*
 * Checks an address, then starts the opener program through two forks and answers whether that
 * start worked.
 */
#include "engine/services/DesktopUrlOpener.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace qv {

DesktopUrlOpener::DesktopUrlOpener(Log& log, std::string program)
    : log_(log), program_(std::move(program)) {}

bool DesktopUrlOpener::open(const std::string& address) {
  if (!isOpenable(address)) {
    log_.write("Open: refused address \"" + address + "\"");
    return false;
  }
  // Everything the child needs is built before fork: after it only exec and _exit run.
  std::string program = program_, argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};

  pid_t child = ::fork();
  if (child < 0) {
    log_.write(std::string("Open: cannot start the opener: ") + std::strerror(errno));
    return false;
  }
  if (child == 0) {
    // The child exits at once and passes on through its status whether this second fork worked: 0
    // for yes, 1 for no.
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::execvp(argv[0], argv);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  // A signal can interrupt the wait; without another try the child would stay unreaped and status
  // unset.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    log_.write("Open: cannot start the opener");
    return false;
  }
  log_.write("Open: " + address);
  return true;
}

}  // namespace qv
