#pragma once
// The protocol every hazard of a sequence answers (blades, launchers, lasers, anvils, bombs).
// The scheduler creates a hazard, moves it along its authored positions and switches it; the
// hazard puts it to sleep (back into its pool, or removed) when its last step ends.

#include "engine/display/DisplayObject.h"

namespace quorvel {

class Hazard {
 public:
  virtual ~Hazard() = default;
  virtual void sleep() = 0;  // leaves play: back to the pool or removed
  virtual void turnOn() {}   // a blade spins up, a laser charges, a bomb is launched, an anvil drops
  virtual void turnOff() {}  // a blade spins down, a laser stops
  // A launcher fires its rocket towards angleDegrees (0 right, 90 down); others ignore it.
  virtual void fire(double angleDegrees) { (void)angleDegrees; }
  // A launched bomb or a flying rocket bursts. The character's contact handler calls it on
  // the other body when that body's `explode` flag is set; it runs at most once. (Inside a
  // class that is both, the flag is spelled ContactFlags::explode.)
  virtual void explode() {}

  // What the runner's state dump shows: the kind ("blade", "launcher", "rocket", "rag",
  // "laser", "anvil", "bomb"), whether it is in play, and whether it is switched on (a blade
  // spinning up, a laser charging or firing, an anvil dropping, a bomb launched).
  virtual const char* kind() const { return "hazard"; }
  virtual bool isAwake() const { return true; }
  virtual bool isSwitchedOn() const { return false; }
};

// The hazard protocol of a display object, or null when it is not a hazard (a contact's
// other side, a child of a layer).
inline Hazard* hazardOf(qv::DisplayObject* object) {
  return object ? dynamic_cast<Hazard*>(object) : nullptr;
}

}  // namespace quorvel
