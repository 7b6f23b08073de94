#pragma once
// The physics world's units. The world runs in metres and radians; the game speaks content
// units (y down) and degrees (clockwise on screen). Because both keep y pointing down, a
// positive Box2D angle is a clockwise turn on screen, as DisplayObject rotations are, so no
// sign flips are needed: only the scale and degrees <-> radians.

#include <cmath>
#include <limits>

namespace qv::physics_units {

inline constexpr double kContentUnitsPerMetre = 30.0;

constexpr double toMetres(double contentUnits) { return contentUnits / kContentUnitsPerMetre; }
constexpr double toContent(double metres) { return metres * kContentUnitsPerMetre; }
constexpr double toRadians(double degrees) { return degrees * M_PI / 180.0; }
constexpr double toDegrees(double radians) { return radians * 180.0 / M_PI; }

// Box2D computes in float: a number that is not finite, or too large for a float, cannot be
// handed to it (the conversion itself would be undefined), so values from the game are checked
// with this first.
inline bool fitsFloat(double v) {
  return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

}  // namespace qv::physics_units
