#pragma once
// Where a game controller's A button taps, in content units: the character in play while it
// can still be launched; otherwise the button a player would press on the front-most open
// screen (Play, Restart, Close ...); otherwise nothing, and the runner taps the middle.

#include <optional>

#include "engine/display/Geometry.h"

namespace quorvel {

class App;

std::optional<qv::Vec2> controllerTarget(App& app);

}  // namespace quorvel
