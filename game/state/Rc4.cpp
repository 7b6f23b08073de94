/*
 * Encrypts or decrypts bytes with RC4, discarding the first 3072 keystream bytes; XOR undoes
 * itself, so a second pass with the same key restores the data.
 */
#include "game/state/Rc4.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <utility>

namespace quorvel {

std::string rc4Drop3072(std::string_view key, std::string_view data) {
  // An empty key would make i % key.size() below divide by zero.
  assert(!key.empty());
  std::array<std::uint8_t, 256> s{};
  for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + static_cast<std::uint8_t>(key[i % key.size()]));
    std::swap(s[i], s[j]);
  }
  std::uint8_t a = 0, b = 0;
  auto next = [&]() {
    a = static_cast<std::uint8_t>(a + 1);
    // The casts wrap indices modulo 256: 250 + 10 gives 4.
    b = static_cast<std::uint8_t>(b + s[a]);
    std::swap(s[a], s[b]);
    return s[static_cast<std::uint8_t>(s[a] + s[b])];
  };
  for (int k = 0; k < 3072; ++k) next();
  std::string out(data);
  for (auto& c : out) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ next());
  return out;
}

}  // namespace quorvel
