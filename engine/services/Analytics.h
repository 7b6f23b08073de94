#pragma once
// The analytics service: fire-and-forget events. Nothing waits for their delivery.

#include <string>

namespace qv {

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void init(const std::string& appName, const std::string& trackingId) = 0;
  virtual void logEvent(const std::string& category, const std::string& action,
                        const std::string& label, double value) = 0;
  // Where the events go, for people reading the game's state ("" when nowhere).
  virtual std::string destination() const = 0;
};

}  // namespace qv
