#include "engine/services/UrlOpener.h"

#include <cctype>
#include <string_view>

namespace qv {

// The http and https subset of isAddress. Only the address is lowered for the comparison, so the
// schemes passed in must be lower case.
bool UrlOpener::isOpenable(const std::string& address) {
  auto hasScheme = [&](std::string_view scheme) {
    if (address.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    return true;
  };
  return (hasScheme("http://") || hasScheme("https://")) && isAddress(address);
}

bool UrlOpener::isAddress(const std::string& address) {
  const std::size_t colon = address.find(':');
  // Refuses a missing colon, an empty scheme (":x") and nothing after the colon ("a:", where colon
  // + 1 equals the size of 2).
  if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace qv
