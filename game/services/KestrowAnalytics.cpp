/*
 * Passes gameplay events on to the platform's analytics service and remembers the latest ones for
 * the state. Whether a service is reachable is worked out again on each call, from the platform
 * flags and the service's own destination name. That answer opens or blocks init(), steers an
 * event into the sent or the unsent list, and decides what state() reports.
 */
#include "game/services/KestrowAnalytics.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "game/app/App.h"

namespace quorvel {

KestrowAnalytics::KestrowAnalytics(App& app, std::string trackingId)
    : app_(app), trackingId_(std::move(trackingId)) {}

bool KestrowAnalytics::platformSends() const {
  const PlatformFlags& p = app_.env.Platform;
  return !p.android && !p.simulator;
}

std::string KestrowAnalytics::destination() const {
  const qv::Analytics* service = app_.services().analytics.get();
  return platformSends() && service ? service->destination() : std::string();
}

bool KestrowAnalytics::active() const { return !destination().empty(); }

void KestrowAnalytics::init() {
  // Returning before the flag is set leaves a later call free to open the service once a
  // destination exists.
  if (!active() || initialised_) return;
  initialised_ = true;
  app_.services().analytics->init(kAppName, trackingId_);
}

void KestrowAnalytics::logEvent(const std::string& category, const std::string& action,
                                const std::string& label, double value) {
  // Infinities become 0 too, and the record below shows the replaced value.
  if (!std::isfinite(value)) value = 0;  // the service's number field takes no NaN
  // An event that reaches no service is kept apart, so the state never shows it as sent.
  std::deque<Event>& list = active() ? sent_ : unsent_;
  if (active()) app_.services().analytics->logEvent(category, action, label, value);
  list.push_back({category, action, label, value});
  // With kRecentKept at 20, the 21st event pushes out the oldest.
  if (list.size() > kRecentKept) list.pop_front();
}

nlohmann::json KestrowAnalytics::state() const {
  auto events = [](const std::deque<Event>& list) {
    nlohmann::json out = nlohmann::json::array();
    for (const Event& e : list)
      out.push_back({{"category", e.category}, {"action", e.action}, {"label", e.label}, {"value", e.value}});
    return out;
  };
  const std::string to = destination();
  std::string why;
  // The platform's reason wins, even where a service is missing as well.
  if (!platformSends()) why = "this platform sends no analytics";
  else if (to.empty()) why = "no analytics service on this device";
  nlohmann::json s = {{"active", !to.empty()},
                      {"sentTo", to.empty() ? nlohmann::json(nullptr) : nlohmann::json(to)},
                      {"sent", events(sent_)},
                      {"notSent", events(unsent_)}};
  if (!why.empty()) s["notSentBecause"] = why;
  return s;
}

}  // namespace quorvel
