#pragma once
// The tuning file's member names are RC4 ciphertext. JSON text must be UTF-8, so each cipher
// byte is carried as the character of that code point, U+0000 to U+00FF (a Latin-1 reading of
// the bytes): the writer's exact bytes come back, those above 127 included. Only names are
// enciphered, one level into records.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvel {

// Cipher bytes -> the UTF-8 text that carries them.
std::string bytesToLatin1(std::string_view bytes);
// The carried text -> the cipher bytes; nothing when a character lies above U+00FF or the text
// is not valid UTF-8.
std::optional<std::string> latin1ToBytes(std::string_view utf8);

// Enciphers every member name of an object, and of objects one level inside it.
nlohmann::json encipherNames(const nlohmann::json& plain, std::string_view key);
// The inverse. Nothing when a name cannot be carried back to bytes (a corrupt file).
std::optional<nlohmann::json> decipherNames(const nlohmann::json& ciphered, std::string_view key);

}  // namespace quorvel
