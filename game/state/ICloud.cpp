#include "game/state/ICloud.h"

#include "game/app/App.h"

namespace quorvel {

ICloud::ICloud(App& app) : app_(app) {}

bool ICloud::active() const { return cloud_ != nullptr && app_.env.Platform.iOS; }

void ICloud::sync() {}
qv::MaybeStoreValue ICloud::get(const std::string&) const { return std::nullopt; }
void ICloud::set(const std::string&, qv::MaybeStoreValue) {}
std::map<std::string, qv::StoreValue> ICloud::table() const { return {}; }

}  // namespace quorvel
