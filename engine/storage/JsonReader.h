#pragma once
// The one reader for JSON that comes from outside the program: stored files, the settings
// store, downloads and the data tables in the share folder. It never throws and it is bounded,
// so no file, however it was made, can exhaust memory or the stack of the code that later
// copies, walks or writes the value:
//  - text longer than the size limit is refused before it is parsed;
//  - containers nested deeper than the depth limit (64 levels, far above any file of ours)
//    are refused;
//  - a number too large for a double (1e400) is read as null, so the reader of the document
//    decides about that one value (the settings store leaves out just that entry) instead of
//    losing the whole file.
// A refusal answers nullopt and says why in `error`; callers treat it like a corrupt file.
//
//   std::string why;
//   if (auto doc = qv::JsonReader::readFile(path, why)) use(*doc);
//   else log.write("sequences.json: " + why);

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv {

struct JsonLimits {
  static constexpr std::size_t kDefaultMaxBytes = 8u * 1024u * 1024u;
  static constexpr int kDefaultMaxDepth = 64;

  std::size_t maxBytes = kDefaultMaxBytes;  // longest text accepted, bytes
  int maxDepth = kDefaultMaxDepth;          // most containers inside one another ("[]" is 1)
};

class JsonReader {
 public:
  // The value in `text`, or nullopt with `error` saying why (too large, too deep, or where
  // parsing stopped).
  static std::optional<nlohmann::json> parse(std::string_view text, std::string& error,
                                             const JsonLimits& limits = {});
  // The value in a whole file; a missing or unreadable file is an error like any other.
  static std::optional<nlohmann::json> readFile(const std::filesystem::path& file,
                                                std::string& error,
                                                const JsonLimits& limits = {});

  // How deeply the containers of `text` nest, scanning no further than `stopAbove` levels
  // (strings are skipped; text that is not JSON still gets an answer). Exposed for tests.
  static int nestingDepth(std::string_view text, int stopAbove);
};

}  // namespace qv
