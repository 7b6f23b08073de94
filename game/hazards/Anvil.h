#pragma once
// An anvil: hangs out of sight, edges in at the top when turned on, hops and falls through the
// screen. Heavy: it shoves the character about but never hurts it, and passes through blades
// and other anvils. Not pooled: it removes itself 3000 ms after its drop (transition clock).

#include <memory>

#include "engine/display/Group.h"
#include "game/gameplay/ContactFlags.h"
#include "game/hazards/Hazard.h"

namespace quorvel {

struct App;
struct Layers;

class Anvil : public qv::Group, public ContactFlags, public Hazard {
 public:
  static constexpr double kStartY = -200;    // content units
  static constexpr double kRadius = 50;
  static constexpr double kDensity = 500;
  static constexpr double kPeekY = -100, kEdgeY = 25;
  static constexpr double kPeekMs = 1000, kEdgeMs = 500;
  static constexpr double kHopSpeed = -200;   // content units per second, upwards
  static constexpr double kSpin = 10;         // degrees per second, either way
  static constexpr double kLifeAfterDropMs = 3000;

  // The factory of a record entry: at (x of `start`, -200) in the foreground layer, hanging
  // (gravity scale 0). Adds 1 to the run's dodgeAnvils. Null when the scene has no layers.
  static std::shared_ptr<Anvil> create(App& app, Layers& layers, double x);

  Anvil(App& app, Layers& layers);

  // Edges into view over 1500 ms, then hops and falls; removed 3000 ms after the drop.
  void turnOn() override;
  // Nothing: an anvil leaves by itself.
  void sleep() override {}

  const char* kind() const override { return "anvil"; }
  bool isSwitchedOn() const override { return turnedOn_; }
  bool dropped() const { return dropped_; }

  static constexpr bool isAnvil = true;

 private:
  void drop();

  App& app_;
  Layers& layers_;
  bool turnedOn_ = false;
  bool dropped_ = false;
};

inline Anvil* anvilOf(qv::DisplayObject* object) {
  return object ? dynamic_cast<Anvil*>(object) : nullptr;
}

}  // namespace quorvel
