/*
 * Maps text to JSON values and back, leaving parsing to JsonReader and printing to nlohmann's
 * dump.
 */
#include "engine/storage/JsonText.h"

#include "engine/storage/JsonReader.h"

namespace qv {

std::optional<nlohmann::json> JsonText::decode(std::string_view text, std::string* error) {
  std::string why;
  auto value = JsonReader::parse(text, why);
  // Written only on failure, so a success leaves the caller's string as it was.
  if (!value && error) *error = why;
  return value;
}

std::string JsonText::encode(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonText::encodePretty(const nlohmann::json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace qv
