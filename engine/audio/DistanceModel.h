#pragma once
// Where sources and the listener stand, and how distance lowers a source's volume. Positions
// are in the audio layer's own units (the game places pan on a circle of radius 1).

#include <algorithm>
#include <cmath>

namespace qv {

struct Vec3f {
  float x = 0.f, y = 0.f, z = 0.f;
  friend bool operator==(const Vec3f&, const Vec3f&) = default;
};

// Inverse distance, clamped: closer than the reference distance plays at full volume,
// beyond the maximum distance no quieter than at it.
struct DistanceModel {
  float rolloffFactor = 1.f;
  float referenceDistance = 2.f;
  float maxDistance = 4.f;
  friend bool operator==(const DistanceModel&, const DistanceModel&) = default;

  // The distance factor for a source at that distance from the listener, in (0, 1].
  double gainAt(double distance) const {
    const double ref = referenceDistance;
    if (ref <= 0.0) return 1.0;
    const double d = std::clamp(distance, ref, std::max(ref, static_cast<double>(maxDistance)));
    const double g = ref / (ref + rolloffFactor * (d - ref));
    return std::clamp(g, 0.0, 1.0);
  }
};

// The listener at the origin looks along +y with +z up unless told otherwise.
struct Listener {
  Vec3f position{0.f, 0.f, 0.f};
  Vec3f at{0.f, 1.f, 0.f};
  Vec3f up{0.f, 0.f, 1.f};
  friend bool operator==(const Listener&, const Listener&) = default;
};

inline double separation(const Vec3f& a, const Vec3f& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace qv
