/*
 * Keeps the arithmetic of scoring apart from any clock: callers pass the game time in. gain()
 * raises the multiplier and opens a period in which frame() leaves it alone; after that frame()
 * shrinks it back towards 1. The milestone lookup and the skill estimate share no state with it.
 */
#include "game/gameplay/ScoreRules.h"

#include <algorithm>
#include <cmath>

#include "game/presentation/Helpers.h"
#include "game/state/GameSettings.h"

namespace quorvel {

namespace {
// Sums of tenths are not exact in binary; a value a hair below a whole step still counts as it.
constexpr double kStepTolerance = 1e-9;
}  // namespace

MultiplierTuning MultiplierTuning::from(const GameSettings& settings) {
  MultiplierTuning t;
  t.count = std::max(0, static_cast<int>(settings.number("multiplierCount")));
  t.perPoint = settings.number("perPoint");
  t.maxPerPickup = settings.number("maxPerPickup");
  t.safeTimeMs = settings.number("multiplierSafeTime");
  t.loss = settings.number("multiplierLoss");
  return t;
}

int Multiplier::stepOf(double value) {
  return static_cast<int>(std::floor(value + kStepTolerance));
}

int Multiplier::step() const { return stepOf(value_); }

int Multiplier::gain(long points, double nowMs) {
  // With the default tuning 3 points give 0.3 and 8 points the cap of 0.5; zero or negative points
  // still give the floor of 0.1.
  double g = clamp(static_cast<double>(points) * tuning_.perPoint, tuning_.perPoint,
                   tuning_.maxPerPickup);
  value_ = clamp(value_ + g, 0.0, maximum());
  safeUntilMs_ = nowMs + tuning_.safeTimeMs;
  return step();
}

void Multiplier::frame(double nowMs) {
  if (value_ > 1.0) {
    if (decayAllowed(nowMs)) value_ *= tuning_.loss;
  } else {
    value_ = 1.0;
  }
}

double Multiplier::fillFraction() const {
  if (tuning_.count <= 0) return 0.01;
  // With count 2 a value of 2.0 gives 1 / 2 - 0.05 = 0.45. The check above keeps a count of 0 from
  // dividing by zero.
  return clamp((value_ - 1.0) / tuning_.count - 0.05, 0.01, 1.0);
}

const std::vector<long>& scoreMilestones() {
  static const std::vector<long> list = [] {
    std::vector<long> m = {10, 25, 50, 75, 100, 150, 200};
    for (long v = 300; v <= 1000; v += 100) m.push_back(v);
    for (long v = 1200; v <= 2000; v += 200) m.push_back(v);
    for (long v = 2100; v <= 5000; v += 100) m.push_back(v);
    return m;
  }();
  return list;
}

std::optional<long> milestoneAtOrBelow(long score) {
  const auto& m = scoreMilestones();
  // Needs the list ascending: 160 finds 200 and steps back to 150, and exactly 150 also gives 150.
  auto it = std::upper_bound(m.begin(), m.end(), score);
  if (it == m.begin()) return std::nullopt;
  return *(it - 1);
}

void SkillEstimate::sample(long skillScore) {
  window_.push_back(skillScore);
  while (window_.size() > kWindow) window_.pop_front();
}

double SkillEstimate::rate() const {
  if (window_.empty()) return 0.0;
  // The divisor stays 5 while the window fills: samples 10, 11, 12 give 2 / 5 = 0.4.
  return static_cast<double>(window_.back() - window_.front()) / static_cast<double>(kWindow);
}

int SkillEstimate::levelFor(double rate, int current) {
  if (rate >= 0.7) return 4;
  if (rate >= 0.6) return 3;
  if (rate >= 0.4) return 2;
  if (rate > 0) return 1;
  return current;
}

}  // namespace quorvel
