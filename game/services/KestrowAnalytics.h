#pragma once
// `kestrowanalytics`: the few gameplay events the makers look at (how runs end, how often
// players continue, how their skill develops), forwarded unchanged to the platform's analytics
// service. Fire-and-forget: nothing waits for or depends on delivery. On Android, in the
// simulator and on a desktop (which has no analytics service) nothing is sent; the state then
// lists those events apart, as not sent. A long-lived App member.

#include <deque>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quorvel {

struct App;

class KestrowAnalytics {
 public:
  static constexpr const char* kAppName = "Quorvel";
  static constexpr const char* kCategory = "userAction";  // every event the game sends
  static constexpr std::size_t kRecentKept = 20;          // events of each list the runner's state shows

  struct Event {
    std::string category, action, label;
    double value = 0;
  };

  // The app is not owned and outlives this module. The tracking id is a build setting.
  KestrowAnalytics(App& app, std::string trackingId);
  KestrowAnalytics(const KestrowAnalytics&) = delete;
  KestrowAnalytics& operator=(const KestrowAnalytics&) = delete;

  // Opens the service with the app's name and the tracking id (start-up, after the cloud sync).
  void init();
  void logEvent(const std::string& category, const std::string& action, const std::string& label,
                double value);
  // The game's own events: category "userAction".
  void userAction(const std::string& action, const std::string& label, double value) {
    logEvent(kCategory, action, label, value);
  }

  // Whether events reach a service here.
  bool active() const;
  // Where they go: the service's own name; "" when nowhere.
  std::string destination() const;
  // The latest events handed to the service, oldest first.
  const std::deque<Event>& sent() const { return sent_; }
  // The latest events of the game that reached no service.
  const std::deque<Event>& notSent() const { return unsent_; }
  nlohmann::json state() const;

 private:
  App& app_;
  std::string trackingId_;
  bool platformSends() const;

  bool initialised_ = false;
  std::deque<Event> sent_, unsent_;
};

}  // namespace quorvel
