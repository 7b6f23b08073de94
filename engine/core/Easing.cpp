/*
 * Turns progress into eased progress with one formula per curve, and maps curves to names and back
 * through one table. The four-argument form reduces time to progress, then scales the result.
 */
#include "engine/core/Easing.h"

#include <array>
#include <cmath>
#include <utility>

namespace qv {

namespace {

double outBounce(double t) {
  // Four parabolas of equal steepness, each shifted to its own turning point. At t = 0.5 the
  // second applies: t becomes about -0.0455, giving 0.0156 + 0.75 = 0.7656.
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1.0 / d) return n * t * t;
  if (t < 2.0 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
  if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

// Both name lookups use this table; a curve missing from it cannot be found by name and is named
// "linear".
constexpr std::array<std::pair<Easing, std::string_view>, 7> kNames{{
    {Easing::Linear, "linear"},     {Easing::InQuad, "inQuad"},
    {Easing::OutQuad, "outQuad"},   {Easing::InOutQuad, "inOutQuad"},
    {Easing::OutBounce, "outBounce"}, {Easing::InExpo, "inExpo"},
    {Easing::OutExpo, "outExpo"},
}};

}  // namespace

double ease(Easing e, double t) {
  if (!(t > 0.0)) return 0.0;  // also catches NaN
  if (t >= 1.0) return 1.0;
  switch (e) {
    case Easing::Linear: return t;
    case Easing::InQuad: return t * t;
    case Easing::OutQuad: return t * (2.0 - t);
    case Easing::InOutQuad: return t < 0.5 ? 2.0 * t * t : -1.0 + (4.0 - 2.0 * t) * t;
    case Easing::OutBounce: return outBounce(t);
    // Penner's exponential forms leave a 2^-10 step at the ends; the clamps above pin them.
    case Easing::InExpo: return std::pow(2.0, 10.0 * (t - 1.0));
    case Easing::OutExpo: return 1.0 - std::pow(2.0, -10.0 * t);
  }
  return t;
}

double ease(Easing e, double elapsed, double total, double start, double change) {
  // A total of zero or less counts as finished, giving start + change without a division.
  double t = total > 0.0 ? elapsed / total : 1.0;
  return start + change * ease(e, t);
}

std::optional<Easing> easingFromName(std::string_view name) {
  for (const auto& [e, n] : kNames)
    if (n == name) return e;
  return std::nullopt;
}

std::string_view easingName(Easing e) {
  for (const auto& [k, n] : kNames)
    if (k == e) return n;
  return "linear";
}

}  // namespace qv
