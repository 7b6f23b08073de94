#include "engine/services/UrlOpener.h"

#include <cctype>
#include <string_view>

namespace qv {

bool UrlOpener::isOpenable(const std::string& address) {
  auto hasScheme = [&](std::string_view scheme) {
    if (address.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    return true;
  };
  if (!hasScheme("http://") && !hasScheme("https://")) return false;
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace qv
