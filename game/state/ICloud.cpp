/*
 * Forwards calls to the cloud store only while active() holds; the test is repeated on each call,
 * so a change in availability counts from the next call on.
 */
#include "game/state/ICloud.h"

#include "engine/services/CloudStore.h"
#include "game/app/App.h"

namespace quorvel {

ICloud::ICloud(App& app) : app_(app) {}

bool ICloud::active() const {
  // The null test must precede available().
  return cloud_ != nullptr && app_.env.Platform.iOS && cloud_->available();
}

void ICloud::sync() {
  if (active()) cloud_->synchronize();
}

qv::MaybeStoreValue ICloud::get(const std::string& key) const {
  return active() ? cloud_->get(key) : std::nullopt;
}

void ICloud::set(const std::string& key, qv::MaybeStoreValue value) {
  if (active()) cloud_->set(key, value);
}

std::map<std::string, qv::StoreValue> ICloud::table() const {
  return active() ? cloud_->table() : std::map<std::string, qv::StoreValue>{};
}

}  // namespace quorvel
