#pragma once
// JSON encode and decode for the game's files and network answers (nlohmann/json). Decoding
// goes through JsonReader (bounded in size and nesting) and never throws: text that is not
// JSON, or is too large or too deep, gives nullopt and a readable reason.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv {

class JsonText {
 public:
  // The value in `text`, or nullopt with `error` (when given) saying where parsing stopped.
  static std::optional<nlohmann::json> decode(std::string_view text, std::string* error = nullptr);
  // One line of JSON. Text that is not valid UTF-8 is written with replacement characters
  // instead of failing.
  static std::string encode(const nlohmann::json& value);
  // Indented, for files people read.
  static std::string encodePretty(const nlohmann::json& value);
};

}  // namespace qv
