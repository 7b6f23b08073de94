#include "game/services/KestrowAnalytics.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "game/app/App.h"

namespace quorvel {

KestrowAnalytics::KestrowAnalytics(App& app, std::string trackingId)
    : app_(app), trackingId_(std::move(trackingId)) {}

bool KestrowAnalytics::active() const {
  const PlatformFlags& p = app_.env.Platform;
  return !p.android && !p.simulator && app_.services().analytics != nullptr;
}

void KestrowAnalytics::init() {
  if (!active() || initialised_) return;
  initialised_ = true;
  app_.services().analytics->init(kAppName, trackingId_);
}

void KestrowAnalytics::logEvent(const std::string& category, const std::string& action,
                                const std::string& label, double value) {
  if (!active()) return;
  if (!std::isfinite(value)) value = 0;  // the service's number field takes no NaN
  app_.services().analytics->logEvent(category, action, label, value);
  recent_.push_back({category, action, label, value});
  if (recent_.size() > kRecentKept) recent_.pop_front();
}

nlohmann::json KestrowAnalytics::state() const {
  nlohmann::json events = nlohmann::json::array();
  for (const Event& e : recent_)
    events.push_back({{"category", e.category}, {"action", e.action}, {"label", e.label}, {"value", e.value}});
  return {{"active", active()}, {"recent", events}};
}

}  // namespace quorvel
