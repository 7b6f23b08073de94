#pragma once
// `bzzt`: one medium haptic tap, on devices with a haptic engine (not Android, not the
// simulator) while the vibration option is on. On the desktop the platform's haptics answer
// that there is no engine, and every call does nothing.

#include <memory>

namespace quorvel {

struct App;

class Bzzt {
 public:
  static constexpr double kReprepareMs = 30.0;

  // Does not take ownership of the app, which outlives this module.
  explicit Bzzt(App& app) : app_(app) {}
  Bzzt(const Bzzt&) = delete;
  Bzzt& operator=(const Bzzt&) = delete;

  // Selects and readies the medium impact (start-up, except on Android).
  void init();
  // strength: 2 when a button or the character is pressed, 1 on release; every tap is medium.
  // Plays one impact, then readies the next one 30 ms later.
  void bzzt(int strength);

 private:
  bool usable() const;

  App& app_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
