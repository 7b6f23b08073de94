#pragma once
// The small helpers every module shares. Angles are degrees: 0 points right, 90 down, 180
// left, 270 up, so they turn clockwise on screen.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/display/Geometry.h"

namespace quorvel {

double clamp(double value, double low, double high);
double distanceBetween(qv::Vec2 a, qv::Vec2 b = {0, 0});
// Direction of a vector in [0, 360).
double directionAngle(qv::Vec2 v);
double directionAngle(qv::Vec2 from, qv::Vec2 to);

// (cos(angle) * power, sin(angle) * power): 270 with power p is (0, -p), straight up.
qv::Vec2 getPower(double angleDegrees, double power);
// a - b brought once into (-180, 180].
double smallestAngleDiff(double a, double b);
// Into [0, 360).
double absAngle(double angle);

std::string zeroBasedNumber(long n);                   // 7 -> "07", 12 -> "12"
std::string zeroBasedNumberN(long n, int width);       // 42, 5 -> "00042"
std::string ordinal_number_suffix(long n);             // "st", "nd", "rd", "th"

// A colour from "#rrggbb": each byte / 255 rounded up to thousandths. Nothing for other text.
std::optional<qv::Color> hex2rgb(const std::string& text);
// Rounds up to three decimals the way the colour tables do (0.9058.. -> 0.906).
double roundUpThousandths(double v);

// Cuts a text read from a file to at most maxBytes, at a character boundary of its UTF-8.
// True when it was cut. Texts from files are bounded at load: a name of millions of
// characters would otherwise hold up text shaping for minutes.
bool cutText(std::string& text, std::size_t maxBytes);

// A new list with the same elements in random order: each element draws a uniform number in
// [0, 1) and the list is sorted by it. The input is left alone.
template <class T>
std::vector<T> shuffle(const std::vector<T>& list, qv::Random& random) {
  std::vector<std::pair<double, std::size_t>> keys;
  keys.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) keys.emplace_back(random.unit(), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> out;
  out.reserve(list.size());
  for (const auto& k : keys) out.push_back(list[k.second]);
  return out;
}

}  // namespace quorvel
