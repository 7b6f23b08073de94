#pragma once
// Easings: pure functions of progress in [0, 1] answering eased progress (0 at 0, 1 at 1;
// out-bounce and the exponential ones stay in [0, 1] too). Penner's equations.

#include <optional>
#include <string_view>

namespace qv {

enum class Easing { Linear, InQuad, OutQuad, InOutQuad, OutBounce, InExpo, OutExpo };

// Eased progress for progress t; t is clamped to [0, 1] first.
double ease(Easing e, double t);

// Penner's four-argument form: elapsed time, total time, start value, change.
double ease(Easing e, double elapsed, double total, double start, double change);

// "linear", "inQuad", "outQuad", "inOutQuad", "outBounce", "inExpo", "outExpo".
std::optional<Easing> easingFromName(std::string_view name);
std::string_view easingName(Easing e);

}  // namespace qv
