#pragma once
// RC4 with the first 3072 keystream bytes thrown away. It hides the member names of the
// tuning file; it is not security, only obscurity, and it is its own inverse.

#include <string>
#include <string_view>

namespace quorvel {

// Enciphers (or deciphers) data with a fresh cipher state under key. Key must not be empty.
std::string rc4Drop3072(std::string_view key, std::string_view data);

}  // namespace quorvel
