#pragma once
// The on-disk form of one key-value store, one JSON object:
//   {"store": NAME, "format": 1, "backup": BOOL, "digest": "sha512" (when checked),
//    "values": {KEY: NUMBER | true, ...}, "checks": {KEY: HEX, ...}}
// Reading is defensive: it never throws, whatever the bytes. A file that is not such an
// object is refused as a whole; a single entry of the wrong type is left out and named in
// `rejectedKeys`, so the rest of the store still opens.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/StoreValue.h"

namespace qv {

struct StoreContents {
  std::map<std::string, StoreValue> values;
  std::map<std::string, std::string> checks;  // key -> hex check value
  std::vector<std::string> rejectedKeys;      // present in the file but unusable
  std::string digest;                         // "" when the file was saved unchecked
  bool backupSync = false;
};

class StoreFile {
 public:
  static constexpr int kFormat = 1;

  // The contents of a store file's text, or nullopt with `error` set.
  static std::optional<StoreContents> parse(std::string_view text, std::string& error);
  // The file text for the contents; `storeName` is recorded for people reading the file.
  static std::string encode(std::string_view storeName, const StoreContents& contents);
};

}  // namespace qv
