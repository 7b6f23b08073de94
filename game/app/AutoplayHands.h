#pragma once
// The hands the bot plays with. Perfect hands see every hazard the frame it moves, tap the
// moment the judgement asks and land the finger where it was meant to go. Human hands have a
// person's limits, with figures from the literature on simple movements:
//
// - Reaction: a hazard (or a change in how it moves: a saw that sets off, a laser that starts
//   charging) is only known to the hands some 200-250 ms after it shows. Simple visual
//   reaction time, one known stimulus and one response, is about 200-250 ms in healthy adults
//   (Welford, "Reaction Times", 1980; Woods et al., Front. Hum. Neurosci. 9:131, 2015, a mean
//   near 230 ms). Every hazard draws its own delay, uniform in that range, when it first shows;
//   until then it is not seen, and from then on it is seen as it was that long ago, carried
//   forward on the motion it showed then (people extrapolate what moves).
// - Aim: the finger lands a few units from where it was meant to, and a swipe's length is off
//   by a share of its size. Touch points scatter by about 1-2 mm around their aim (Holz and
//   Baudisch, CHI 2010; Bi, Li and Zhai, CHI 2013), some 4 units on a phone 320 units (about
//   65 mm) wide; and the spread of a movement grows with its size, about 5-10 % of it
//   (signal-dependent motor noise, Harris and Wolpert, Nature 394, 1998): 8 % here.
// - Tapping: no two finger downs closer than 150 ms. A person keeps up about 6-7 taps a second
//   with one finger (the finger-tapping test: 5-7 Hz sustained, e.g. Aoki et al., Exp. Brain
//   Res. 2005); 1000/150 = 6.7 taps/s. (Launch control's own 200 ms tap guard is the tighter
//   rule for launches; this limit holds every touch the hands make.)
//
// Deterministic: the hands draw from their own stream, derived from the game's seed, so the
// same seed plays the same run, and human hands leave the game's generator alone.

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "engine/display/Geometry.h"

namespace quorvel {

class AutoplayHands {
 public:
  enum class Kind { Perfect, Human };
  static constexpr double kReactionMinMs = 200;
  static constexpr double kReactionMaxMs = 250;
  static constexpr double kAimSpread = 4;           // content units, one standard deviation
  static constexpr double kSwipeSpreadShare = 0.08;  // of the swipe's length, one deviation
  static constexpr double kMinTapIntervalMs = 150;  // finger down to finger down

  // "human" or "perfect" ("" is perfect); none for any other name.
  static std::optional<Kind> kindFromName(const std::string& name);
  static const char* nameOf(Kind kind);

  AutoplayHands(Kind kind, std::uint64_t seed);
  Kind kind() const { return kind_; }
  bool human() const { return kind_ == Kind::Human; }

  // The delay before a hazard that has just shown is known: 0 for perfect hands.
  double drawReactionMs();
  // Whether a finger may go down at nowMs (perfect hands: always).
  bool mayTap(double nowMs) const;
  // Ms from nowMs until it may (0 when it may).
  double msUntilTap(double nowMs) const;
  void tapped(double nowMs) { lastDownMs_ = nowMs; }
  // Where a finger meant for `aim` lands.
  qv::Vec2 land(qv::Vec2 aim);
  // The sideways distance a swipe meant to cover `offset` units covers.
  double swipe(double offset);

 private:
  double gaussian();
  Kind kind_;
  std::mt19937_64 gen_;
  double lastDownMs_ = -1e9;
};

}  // namespace quorvel
