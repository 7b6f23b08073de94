#pragma once
// The loose bits of the explosive hazards: smoke puffs behind a rocket or a fuse, the debris
// burst and the white flash of an explosion. Every piece removes itself when its animation ends.

#include <memory>
#include <string>

#include "engine/display/Geometry.h"

namespace qv {
class DisplayObject;
class Group;
}  // namespace qv

namespace quorvel {

struct App;
struct Layers;

struct DebrisRecipe {
  int dots = 20;
  int maxDistance = 100;     // content units: 1..maxDistance
  int maxScaleTenths = 40;   // scale a random tenth from 0.5 to maxScaleTenths / 10
};

namespace debris {

// One puff of `frame` at `at` (plus a random 1..7 units) in `layer`, scale 0.5..1.0, that rises
// by 1..30 units and shrinks to 0.01 over 400..1000 ms, then is removed. `front` (the object that
// makes the smoke) is kept in front of it.
void puff(App& app, qv::Group& layer, const std::string& frame, qv::Vec2 at,
          qv::DisplayObject* front);

// Dots ("eyeBigPupil") thrown from `at` in `layer` to their places, then rising and shrinking.
void burst(App& app, qv::Group& layer, qv::Vec2 at, const DebrisRecipe& recipe);

// A white rectangle of _W x 1.3 by _H x 1.3 at opacity 0.5 over `top` for 100 ms, when the
// flashes switch is on.
void flash(App& app, qv::Group& top);

// The jolt of an explosion, through the scene's hit effects.
void shake(App& app, Layers& layers);

}  // namespace debris
}  // namespace quorvel
