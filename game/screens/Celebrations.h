#pragma once
// The small effects the game celebrates with: fireworks (`fireworks`) for gold and platinum
// medals and completed rows of characters, and the single sparkle (`sparkle`) that character
// bodies, medal rows and the character select emit. The shine that sets secret characters
// apart on icons is its frame list, ShineyFrames.h.
//
//   Fireworks::create(app, &scene.layers().effects(), true);   // a centred burst
//   Sparkle::create(app, scene.layers(), {x, y});               // in the background layer
//   Sparkle::emit(app, *myGroup, {x, y}, look);                 // in a screen's own group
//
// Every effect removes itself when its animation ends; an effect whose group was removed
// meanwhile (a reload) stops quietly.

#include <memory>

#include "engine/display/Geometry.h"
#include "engine/display/Group.h"

namespace quorvel {

struct App;
class HitEffects;
struct Layers;

class Fireworks {
 public:
  static constexpr double kRiseMs = 500;        // the rocket's flight, out-expo
  static constexpr double kFuseMs = 50;         // from its arrival (doubled) to the burst
  static constexpr double kFlashMs = 100;       // the white flash, when flashes are on
  static constexpr double kFlashAlpha = 0.5;
  static constexpr double kFlashSize = 1.3;     // times the screen
  static constexpr int kRings = 2;
  static constexpr int kStarsPerRing = 10;      // 36 degrees apart
  static constexpr int kMinFlightMs = 100, kMaxFlightMs = 600;
  static constexpr double kFlickerMs = 30;      // a falling star's visibility toggles this often
  static constexpr double kFallDelayMs = 100;   // from the end of the flight to the fall
  static constexpr int kMinFall = 50, kMaxFall = 100;   // content units
  static constexpr double kFallTimeFactor = 4;  // the fall takes this many flight times

  // Launches one rocket and its burst in a group of its own on top of the stage, above every
  // overlay. Centred: it rises straight up to the screen's centre x; otherwise to a random x
  // in the middle of the screen at a random launch angle. The burst shakes the screen through
  // `effects` (not owned; null: no shake). Returns the group, which removes itself when the
  // last star has fallen.
  static std::shared_ptr<qv::Group> create(App& app, HitEffects* effects, bool centred);
};

// How far a sparkle sits from its point and how it drifts.
struct SparkleLook {
  int minDistance = 1, maxDistance = 40;  // content units from the point, uniform
  int maxDrift = 2;                       // a further 0..maxDrift units outwards, uniform
  double msPerUnit = 300;                 // the drift's time per unit (in-out-quad)
};

class Sparkle {
 public:
  static constexpr double kCycleMs = 500;  // the two frames' cycle

  // One sparkle near `at` (the parent's space) in `parent`: a two-frame sprite at a random
  // direction and distance, drifting outwards, on its second frame from a quarter of its
  // drift, removed at the end (at once when the drift is 0). Returns it (null when removed at
  // once).
  static std::shared_ptr<qv::DisplayObject> emit(App& app, qv::Group& parent, qv::Vec2 at,
                                                 const SparkleLook& look = {});
  // The body's sparkle: in the background layer of the creation's layers (nothing before
  // their init or after their teardown).
  static std::shared_ptr<qv::DisplayObject> create(App& app, Layers& layers, qv::Vec2 at);
};

// The white flash of celebrations: 1.3 times the screen, opacity 0.5, for 100 ms, on top of
// `top`; nothing while the `flashes` switch is off. Returns the flash or null.
std::shared_ptr<qv::DisplayObject> celebrationFlash(App& app, qv::Group& top);

}  // namespace quorvel
