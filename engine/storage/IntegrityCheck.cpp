/*
 * Computes check values: checkValue joins the salt, store name, key and value text into one byte
 * string, and hexDigest turns its digest into lower-case hex.
 */
#include "engine/storage/IntegrityCheck.h"

#include <openssl/evp.h>

#include <cassert>

namespace qv {

IntegrityCheck::IntegrityCheck(Digest digest, std::string salt)
    : digest_(digest), salt_(std::move(salt)) {}

const char* IntegrityCheck::digestName(Digest digest) {
  switch (digest) {
    case Digest::Sha512: return "sha512";
  }
  return "sha512";
}

std::string IntegrityCheck::hexDigest(Digest digest, std::string_view bytes) {
  const EVP_MD* md = nullptr;
  switch (digest) {
    case Digest::Sha512: md = EVP_sha512(); break;
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  int ok = EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr);
  assert(ok == 1);  // only fails on allocation failure inside libcrypto
  // Where assertions are compiled out, a failed digest comes back as an empty string.
  if (ok != 1) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half of the byte first, so 0xAF becomes "af" and SHA-512's 64 bytes become 128
    // characters.
    hex += kHex[out[i] >> 4];
    hex += kHex[out[i] & 15];
  }
  return hex;
}

std::string IntegrityCheck::checkValue(std::string_view storeName, std::string_view key,
                                       const StoreValue& value) const {
  // NUL separators keep ("ab", "c") and ("a", "bc") apart.
  std::string material = salt_;
  material += '\0';
  material += storeName;
  material += '\0';
  material += key;
  material += '\0';
  material += value.text();
  return hexDigest(digest_, material);
}

}  // namespace qv
