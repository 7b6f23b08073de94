/*
 * Appends timing rows to a CSV through one stdio handle; if the constructor could not open it, the
 * handle stays null and add() does nothing.
 */
#include "engine/runner/FrameTimes.h"

#include <chrono>

namespace qv {

FrameTimes::FrameTimes(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
  if (!file_) return;
  std::fputs("gameMs,logicMs,drawMs,presentMs\n", file_.get());
  std::fflush(file_.get());
}

void FrameTimes::add(double gameMs, double logicMs, double drawMs, double presentMs) {
  if (!file_) return;
  std::fprintf(file_.get(), "%.3f,%.3f,%.3f,%.3f\n", gameMs, logicMs, drawMs, presentMs);
  std::fflush(file_.get());
}

double FrameTimes::wallMs() {
  using namespace std::chrono;
  // The clock's epoch is arbitrary, so only differences between two readings mean anything.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace qv
