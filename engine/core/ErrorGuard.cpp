/*
 * Runs a callback and turns an exception from it into a report and a false result. The report goes
 * to the listener, or to the log when none is set.
 */
#include "engine/core/ErrorGuard.h"

#include <exception>

#include "engine/core/Log.h"

namespace qv {

ErrorGuard::ErrorGuard(Log& log) : log_(log) {}

void ErrorGuard::report(const std::string& message) const {
  if (listener_) {
    listener_(message);
  } else {
    log_.write("Handling the unhandled error");
    log_.write(message);
  }
}

bool ErrorGuard::run(const std::function<void()>& fn) const {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    report(e.what());
  } catch (...) {
    report("unknown error");
  }
  return false;
}

}  // namespace qv
