#pragma once
// Check values for stored values: a digest over the salt, the store's name, the key and the
// value's canonical text. Naming the store and the key stops a value from being copied into
// another key or store with its check value. OpenSSL's libcrypto computes the digest.

#include <string>
#include <string_view>

#include "engine/storage/StoreValue.h"

namespace qv {

enum class Digest { Sha512 };

class IntegrityCheck {
 public:
  IntegrityCheck(Digest digest, std::string salt);

  Digest digest() const { return digest_; }
  static const char* digestName(Digest digest);  // "sha512"

  // Lower-case hex of the digest; 128 characters for SHA-512.
  std::string checkValue(std::string_view storeName, std::string_view key,
                         const StoreValue& value) const;

  // Hex digest of arbitrary bytes (exposed for tests against known vectors).
  static std::string hexDigest(Digest digest, std::string_view bytes);

 private:
  Digest digest_;
  std::string salt_;
};

}  // namespace qv
