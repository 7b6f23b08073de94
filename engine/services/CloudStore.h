#pragma once
// The platform's cloud key-value store (iCloud's key-value store on iOS). It synchronises in
// the background; values are read when asked for, never waited on. Where there is none
// (desktop, Android) every call does nothing and reads answer nothing.

#include <map>
#include <string>

#include "engine/storage/StoreValue.h"

namespace qv {

class CloudStore {
 public:
  virtual ~CloudStore() = default;
  virtual bool available() const = 0;
  // Asks the platform to synchronise now.
  virtual void synchronize() = 0;
  virtual MaybeStoreValue get(const std::string& key) const = 0;
  // Nothing removes the key.
  virtual void set(const std::string& key, MaybeStoreValue value) = 0;
  virtual std::map<std::string, StoreValue> table() const = 0;
};

}  // namespace qv
