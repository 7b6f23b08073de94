/*
 * Prints a value as text, numbers with 17 significant digits: 0.1 becomes 0.10000000000000001.
 */
#include "engine/storage/StoreValue.h"

#include <cstdio>

namespace qv {

std::string StoreValue::text() const {
  if (!isNumber_) return "true";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", number_);
  return buf;
}

}  // namespace qv
