// Feeds arbitrary bytes to the store file reader. Whatever the bytes, reading must not crash,
// and what it accepts must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/storage/StoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto contents = qv::StoreFile::parse(text, error);
  if (!contents) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::string again = qv::StoreFile::encode("fuzz", *contents);
  auto back = qv::StoreFile::parse(again, error);
  if (!back || back->values != contents->values || back->checks != contents->checks ||
      back->backupSync != contents->backupSync || !back->rejectedKeys.empty())
    std::abort();
  return 0;
}
