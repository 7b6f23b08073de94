#pragma once
// `fireworks`: one rocket and its burst of stars, in a group of its own above everything else,
// for gold and platinum medals. Each call launches one rocket; it removes itself when its last
// star has fallen.

#include <functional>

namespace quorvel {

struct App;

struct Fireworks {
  static constexpr double kFlightMs = 500;
  static constexpr double kBangMs = 50;         // after arrival, the rocket bursts
  static constexpr double kFlashMs = 100;
  static constexpr int kStarsPerRing = 10;
  static constexpr double kFlickerMs = 30;
  static constexpr double kFallAfterMs = 100;

  // Centred: straight up to the screen's centre line; otherwise a random point and angle.
  // `shake` is the screen shake of the game scene (may be empty). The app is not owned.
  static void create(App& app, bool centred, std::function<void()> shake = {});
};

// The white flash of a celebration: 1.3 times the screen's size at opacity 0.5, above
// everything, for ms; only while the flashes switch is on.
void celebrationFlash(App& app, double ms);

}  // namespace quorvel
