#include "game/app/AutoplayHands.h"

#include <cmath>

namespace quorvel {

std::optional<AutoplayHands::Kind> AutoplayHands::kindFromName(const std::string& name) {
  if (name.empty() || name == "perfect") return Kind::Perfect;
  if (name == "human") return Kind::Human;
  return std::nullopt;
}

const char* AutoplayHands::nameOf(Kind kind) { return kind == Kind::Human ? "human" : "perfect"; }

// A stream of its own, separate from the game's generator and the screens' choices.
AutoplayHands::AutoplayHands(Kind kind, std::uint64_t seed) : kind_(kind), gen_(seed ^ 0x5bd1e9955bd1e995ULL) {}

double AutoplayHands::drawReactionMs() {
  if (!human()) return 0;
  return std::uniform_real_distribution<double>(kReactionMinMs, kReactionMaxMs)(gen_);
}

bool AutoplayHands::mayTap(double nowMs) const { return msUntilTap(nowMs) <= 0; }

double AutoplayHands::msUntilTap(double nowMs) const {
  if (!human()) return 0;
  // A hair of slack: frame times are sums of 1000/60 and may miss 150 by a rounding.
  const double left = lastDownMs_ + kMinTapIntervalMs - nowMs;
  return left > 1e-6 ? left : 0;
}

double AutoplayHands::gaussian() { return std::normal_distribution<double>(0.0, 1.0)(gen_); }

qv::Vec2 AutoplayHands::land(qv::Vec2 aim) {
  if (!human()) return aim;
  const double dx = gaussian() * kAimSpread, dy = gaussian() * kAimSpread;
  return {aim.x + dx, aim.y + dy};
}

double AutoplayHands::swipe(double offset) {
  if (!human() || offset == 0) return offset;
  return offset + gaussian() * kSwipeSpreadShare * std::abs(offset);
}

}  // namespace quorvel
