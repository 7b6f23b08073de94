#pragma once
// The protocol every hazard of a sequence answers (blades, launchers, lasers, anvils, bombs).
// The scheduler creates a hazard, moves it along its authored positions and switches it; the
// hazard puts it to sleep (back into its pool, or removed) when its last step ends.

namespace quorvel {

class Hazard {
 public:
  virtual ~Hazard() = default;
  virtual void sleep() = 0;  // leaves play: back to the pool or removed
  virtual void turnOn() {}   // a blade spins up, a laser charges
  virtual void turnOff() {}
  virtual void fire() {}     // a launcher fires its rocket, a laser fires its beam
};

}  // namespace quorvel
