/*
 * Turns the member names of a JSON object into enciphered text and back, leaving plain values as
 * they are. Both directions run through mapNames, which walks the top object and the objects
 * directly inside it. Enciphering runs RC4 and then makes UTF-8 text; deciphering undoes the text
 * first, then runs the same RC4 again.
 */
#include "game/state/SettingsCipher.h"

#include <cstdint>

#include "game/state/Rc4.h"

namespace quorvel {

using nlohmann::json;

std::string bytesToLatin1(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    auto b = static_cast<std::uint8_t>(ch);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      // Splits the byte into its top two and low six bits: 0xE9 becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

std::optional<std::string> latin1ToBytes(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto b = static_cast<std::uint8_t>(utf8[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size() &&
               (static_cast<std::uint8_t>(utf8[i + 1]) & 0xC0) == 0x80) {
      // Joins the two halves again: 0xC3 0xA9 gives 0xC0 | 0x29 = 0xE9.
      out.push_back(static_cast<char>(((b & 0x03) << 6) |
                                      (static_cast<std::uint8_t>(utf8[i + 1]) & 0x3F)));
      ++i;
    } else {
      return std::nullopt;  // above U+00FF or broken UTF-8: not something we wrote
    }
  }
  return out;
}

namespace {

json mapNames(const json& in, std::string_view key, bool encipher, bool& ok, int depth) {
  if (!in.is_object()) return in;
  json out = json::object();
  for (auto it = in.begin(); it != in.end(); ++it) {
    std::string name;
    if (encipher) {
      name = bytesToLatin1(rc4Drop3072(key, it.key()));
    } else {
      auto bytes = latin1ToBytes(it.key());
      if (!bytes) { ok = false; return json(); }
      name = rc4Drop3072(key, *bytes);
    }
    // Recursion stops at depth 1, so names nested deeper, or inside arrays, stay as they are. A
    // bad nested name clears ok, hence the check right after.
    out[name] = depth == 0 ? mapNames(it.value(), key, encipher, ok, 1) : it.value();
    if (!ok) return json();
  }
  return out;
}

}  // namespace

json encipherNames(const json& plain, std::string_view key) {
  bool ok = true;
  return mapNames(plain, key, true, ok, 0);
}

std::optional<json> decipherNames(const json& ciphered, std::string_view key) {
  bool ok = true;
  json out = mapNames(ciphered, key, false, ok, 0);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace quorvel
