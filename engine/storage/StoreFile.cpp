/*
 * Translates between StoreContents and the JSON text of a store file. parse() first checks the
 * parts without which nothing can be read, and refuses the whole text if one fails; after that it
 * sorts entries one by one into values or rejectedKeys. encode() builds the same layout from the
 * maps.
 */
#include "engine/storage/StoreFile.h"

#include <cmath>

#include "engine/storage/JsonText.h"

namespace qv {

std::optional<StoreContents> StoreFile::parse(std::string_view text, std::string& error) {
  auto doc = JsonText::decode(text, &error);
  if (!doc) return std::nullopt;
  if (!doc->is_object()) {
    error = "not a store file (the top level is not an object)";
    return std::nullopt;
  }
  auto format = doc->find("format");
  // The type test comes first because get() throws on a string. A format written as 1.0 is a float
  // to nlohmann and is refused.
  if (format == doc->end() || !format->is_number_integer() || format->get<long long>() != kFormat) {
    error = "not a store file of a known format";
    return std::nullopt;
  }
  auto values = doc->find("values");
  if (values == doc->end() || !values->is_object()) {
    error = "the store file has no values";
    return std::nullopt;
  }

  StoreContents out;
  if (auto backup = doc->find("backup"); backup != doc->end() && backup->is_boolean())
    out.backupSync = backup->get<bool>();
  if (auto digest = doc->find("digest"); digest != doc->end() && digest->is_string())
    out.digest = digest->get<std::string>();

  for (auto it = values->begin(); it != values->end(); ++it) {
    const auto& v = it.value();
    if (v.is_number() && std::isfinite(v.get<double>())) {
      out.values.emplace(it.key(), StoreValue(v.get<double>()));
    } else if (v.is_boolean() && v.get<bool>()) {
      out.values.emplace(it.key(), StoreValue::yes());
    } else {
      // false, null, text, lists and objects end up here. KeyValueStore::verify() later reports
      // these keys and tries the backup for them.
      out.rejectedKeys.push_back(it.key());
    }
  }
  if (auto checks = doc->find("checks"); checks != doc->end() && checks->is_object()) {
    for (auto it = checks->begin(); it != checks->end(); ++it)
      if (it.value().is_string()) out.checks.emplace(it.key(), it.value().get<std::string>());
  }
  return out;
}

std::string StoreFile::encode(std::string_view storeName, const StoreContents& contents) {
  nlohmann::json doc = nlohmann::json::object();
  doc["store"] = std::string(storeName);
  doc["format"] = kFormat;
  doc["backup"] = contents.backupSync;
  if (!contents.digest.empty()) doc["digest"] = contents.digest;
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [key, value] : contents.values) {
    if (value.isTrue()) {
      values[key] = true;
    } else {
      // The bound lies just under 2^53, about 9.007e15, below which a double holds whole numbers
      // exactly, so the cast loses nothing. 250.0 is written as 250 and 2.5 stays 2.5.
      double n = value.number();
      // Whole numbers are written without a fraction, so the file reads the way the game counts
      // (negative zero keeps its fraction, or its check value would change on reading).
      if (n == std::trunc(n) && std::fabs(n) < 9.0e15 && !(n == 0 && std::signbit(n)))
        values[key] = static_cast<long long>(n);
      else
        values[key] = n;
    }
  }
  doc["values"] = std::move(values);
  if (!contents.checks.empty()) doc["checks"] = contents.checks;
  return JsonText::encode(doc) + "\n";
}

}  // namespace qv
