/*
 * Filters, keeps and hands out log lines, the newest last in the recent ring.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace qv {

void Log::write(std::string_view line) {
  if (!enabled_) return;
  recent_.emplace_back(line);
  while (recent_.size() > kRecentLines) recent_.pop_front();
  // A string_view need not end in a null character, so the precision bounds the print.
  if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  for (const auto& sink : sinks_) sink(recent_.back());
}

bool Log::contains(std::string_view fragment) const {
  for (const auto& l : recent_)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace qv
