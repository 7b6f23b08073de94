#pragma once
// The flight of fired ammo: a blade from the pool shot from a launcher (a rocket) or from a
// blade (a spinning saw). It flies in a straight line for 2000 ms trailing smoke, and bursts
// when the character touches it; at the end of an untouched flight it sleeps without a burst.
// Owned by the ammo blade while it flies.

#include <memory>

#include "engine/core/FrameListeners.h"
#include "engine/core/Transitions.h"

namespace quorvel {

struct App;
class Blade;
struct Layers;

class Rocket {
 public:
  static constexpr double kFlightMs = 2000;
  static constexpr double kRangeScreens = 1.5;  // times _H
  static constexpr double kSpinTurns = 2000;    // degrees, times the firing body's x scale
  static constexpr double kRecoilBackMs = 250, kRecoilEaseMs = 550;

  // Starts the flight of `ammo` towards angleDegrees. None is owned.
  Rocket(App& app, Layers& layers, Blade& ammo);
  ~Rocket();
  Rocket(const Rocket&) = delete;
  Rocket& operator=(const Rocket&) = delete;

  void launch(double angleDegrees, double firingXScale);
  // Cancels the flight and the trail, shakes, sounds, flashes, throws debris, and puts the
  // ammo to sleep. Runs once.
  void explode();
  // Stops the trail and the flight without a burst (the ammo sleeps or goes).
  void stop();

  bool exploded() const { return exploded_; }
  bool flying() const { return flight_ != 0; }

 private:
  void trail();

  App& app_;
  Layers& layers_;
  Blade& ammo_;
  qv::Transitions::Id flight_ = 0;
  qv::FrameListeners::Id trail_ = 0;
  bool exploded_ = false;
};

}  // namespace quorvel
