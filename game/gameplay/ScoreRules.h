#pragma once
// The pure rules of scoring, free of display and timers so they can be checked on their own:
// the pickup multiplier with its safe time and decay, the score milestones, and the skill
// estimate that picks the difficulty of the hazard sequences. The Score module (Score.h) drives
// them from the game scene.

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace quorvel {

class GameSettings;

// The multiplier's tuning values, read from the tuning table once per creation.
struct MultiplierTuning {
  int count = 2;              // steps above 1 (the meter's notches)
  double perPoint = 0.1;      // gained per point of a pickup
  double maxPerPickup = 0.5;  // most gained from one pickup (and least: perPoint)
  double safeTimeMs = 800;    // after a pickup, no decay for this long (ms)
  double loss = 0.999;        // factor per frame while decaying
  static MultiplierTuning from(const GameSettings& settings);
};

// A real number from 1 to count + 1.9; its step (rounded down) multiplies the points of a pickup.
class Multiplier {
 public:
  explicit Multiplier(MultiplierTuning tuning = {}) : tuning_(tuning) {}

  double value() const { return value_; }
  // The whole-number step: the value rounded down (a hair of rounding error is forgiven, so
  // ten gains of 0.1 reach step 2).
  int step() const;
  static int stepOf(double value);
  double maximum() const { return tuning_.count + 1.9; }
  const MultiplierTuning& tuning() const { return tuning_; }

  // A pickup worth `points` at game time nowMs: the value rises by
  // clamp(points * perPoint, perPoint, maxPerPickup) (capped at the maximum) and decay stops
  // until nowMs + safeTimeMs. Answers the step after the gain.
  int gain(long points, double nowMs);
  // Times on the game clock are sums of frame lengths, so a microsecond of slack keeps the
  // safe time from ending a frame late.
  bool decayAllowed(double nowMs) const { return nowMs + 1e-3 >= safeUntilMs_; }

  // One frame of the meter's update at game time nowMs: above 1 the value decays (when
  // allowed); at 1 or below it is set to 1.
  void frame(double nowMs);
  // The meter's fill: visible above 1, with the height as a fraction of the meter,
  // (value - 1) / count - 0.05 kept within 0.01 ... 1.
  bool fillVisible() const { return value_ > 1.0; }
  double fillFraction() const;

  void setValue(double v) { value_ = v; }  // for tests and the state dump's replay

 private:
  MultiplierTuning tuning_;
  double value_ = 1.0;
  double safeUntilMs_ = -1.0;
};

// The milestones announced with a big number, ascending: 10, 25, 50, 75, 100, 150, 200, every
// 100 from 300 to 1000, 1200 ... 2000 by 200, every 100 from 2100 to 5000.
const std::vector<long>& scoreMilestones();
// The highest milestone not above the score; none below the first.
std::optional<long> milestoneAtOrBelow(long score);

// The player's recent rate of points per launch over the last five launches.
class SkillEstimate {
 public:
  static constexpr std::size_t kWindow = 5;

  // At every launch, with the run's skillScore: appended; the oldest goes beyond five.
  void sample(long skillScore);
  // (newest - oldest) / 5; 0 with no samples.
  double rate() const;
  const std::deque<long>& window() const { return window_; }

  // The level for a rate: >= 0.7 gives 4, >= 0.6 gives 3, >= 0.4 gives 2, > 0 gives 1; a rate
  // of 0 or less keeps the current level.
  static int levelFor(double rate, int current);

 private:
  std::deque<long> window_;
};

}  // namespace quorvel
