#pragma once
// `iCloud`: the cloud mirror of character unlocks. A thin wrapper over the platform's cloud
// key-value store, active only on iOS; everywhere else each call does nothing, get answers
// nothing and table is empty. Tests hand it a fake cloud.

#include <map>
#include <optional>
#include <string>

#include "engine/storage/StoreValue.h"

namespace qv {
class CloudStore;
}

namespace quorvel {

struct App;

class ICloud {
 public:
  explicit ICloud(App& app);

  // The cloud store to mirror into (not owned); null leaves the mirror inert.
  void setBackend(qv::CloudStore* cloud) { cloud_ = cloud; }
  bool active() const;

  void sync();
  qv::MaybeStoreValue get(const std::string& key) const;
  void set(const std::string& key, qv::MaybeStoreValue value);  // nothing removes the key
  void save() { sync(); }
  std::map<std::string, qv::StoreValue> table() const;

 private:
  App& app_;
  qv::CloudStore* cloud_ = nullptr;
};

}  // namespace quorvel
