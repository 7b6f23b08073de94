/*
 * Free functions for numbers, angles, short texts and colours; they share no state. Angles go in
 * and come out as degrees and are radians only inside the trigonometry. The two-point
 * directionAngle works through the one-vector form, and hex2rgb passes each channel through
 * roundUpThousandths. cutText is the one that changes its argument in place.
 */
#include "game/presentation/Helpers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace quorvel {

double clamp(double value, double low, double high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

double distanceBetween(qv::Vec2 a, qv::Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

double directionAngle(qv::Vec2 v) {
  double deg = std::atan2(v.y, v.x) * 180.0 / M_PI;
  if (deg < 0) deg += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which has to become 0 to stay in
  // range.
  return deg >= 360.0 ? deg - 360.0 : deg;
}

double directionAngle(qv::Vec2 from, qv::Vec2 to) { return directionAngle(to - from); }

qv::Vec2 getPower(double angleDegrees, double power) {
  double r = angleDegrees * M_PI / 180.0;
  double x = std::cos(r) * power, y = std::sin(r) * power;
  // cos(270 degrees) is -1.8e-16 in floating point: keep exact axes exact.
  if (std::abs(x) < 1e-12 * std::abs(power)) x = 0.0;
  if (std::abs(y) < 1e-12 * std::abs(power)) y = 0.0;
  return {x, y};
}

// At most one turn is added or taken off, so a and b may differ by no more than 540 for the result
// to lie within half a turn: 350 and 10 give 340, then -20.
double smallestAngleDiff(double a, double b) {
  double d = a - b;
  if (d > 180) d -= 360;
  else if (d < -180) d += 360;
  return d;
}

double absAngle(double angle) {
  // Infinity would never leave the loops below, since adding or subtracting 360 does not change
  // it.
  if (!std::isfinite(angle)) return 0.0;
  // At huge magnitudes a step of 360 is lost to rounding and a loop would not end. fmod keeps the
  // sign and leaves less than one turn.
  if (std::abs(angle) > 1e9) angle = std::fmod(angle, 360.0);  // keeps the loops short
  while (angle <= 0) angle += 360;
  while (angle >= 360) angle -= 360;
  return angle;
}

std::string zeroBasedNumber(long n) {
  return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

std::string zeroBasedNumberN(long n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

std::string ordinal_number_suffix(long n) {
  long a = std::labs(n);
  // The last two digits go first: 112 gives 12 and "th", while 22 falls through to its last digit
  // and "nd".
  long lastTwo = a % 100;
  if (lastTwo >= 11 && lastTwo <= 13) return "th";
  switch (a % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

// The small subtraction stops a product that lands a hair above a whole number from being rounded
// up a further thousandth.
double roundUpThousandths(double v) { return std::ceil(v * 1000.0 - 1e-9) / 1000.0; }

std::optional<qv::Color> hex2rgb(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  // strtol alone would accept a sign or leading space, so "+f" would pass as a byte.
  for (std::size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  int bytes[3];
  for (int i = 0; i < 3; ++i) {
    char buf[3] = {text[1 + 2 * i], text[2 + 2 * i], 0};
    char* end = nullptr;
    long v = std::strtol(buf, &end, 16);
    if (end != buf + 2) return std::nullopt;
    bytes[i] = static_cast<int>(v);
  }
  return qv::Color{static_cast<float>(roundUpThousandths(bytes[0] / 255.0)),
                   static_cast<float>(roundUpThousandths(bytes[1] / 255.0)),
                   static_cast<float>(roundUpThousandths(bytes[2] / 255.0)), 1.f};
}

}  // namespace quorvel

namespace quorvel {

bool cutText(std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return false;
  // text[cut] is the first byte dropped, and it exists because the text is longer than maxBytes.
  // If it continues a character, that whole character goes: a two-byte letter at bytes 2 and 3
  // with a limit of 3 leaves 2 bytes.
  std::size_t cut = maxBytes;
  // Back over continuation bytes (10xxxxxx) to the start of the character that would be split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return true;
}

}  // namespace quorvel
