#include "game/app/AutoplayPlanner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/gameplay/LaunchControl.h"

namespace quorvel {

namespace {

constexpr double kDeathCost = 10000;
constexpr double kNearMargin = 60;     // content units of clearance worth keeping from harm
constexpr double kPlannedTapDrop = 120;  // the finger lands this far below the character
constexpr int kWaitFrames = 6;         // waiting means no tap for this many frames
constexpr int kReflexHold = 6;         // the assumed later taps hold this long
constexpr double kBandTop = 0.3, kBandBottom = 0.62;  // the comfortable height, times H
constexpr double kMulperClearance = 25;  // below H minus this the life is lost
constexpr double kStarReward = 120;

qv::Vec2 at(const BotCircle& c, int k) {
  return {c.position.x + c.velocity.x * k + 0.5 * c.acceleration.x * k * k,
          c.position.y + c.velocity.y * k + 0.5 * c.acceleration.y * k * k};
}

double length(qv::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The later taps the model assumes: a steady player taps again when the character sinks low.
bool wantsReflexTap(const BotWorld& w, qv::Vec2 p, qv::Vec2 v) {
  return p.y > kBandBottom * w.height && v.y > -150;
}

struct Rollout {
  const BotWorld& w;
  qv::Vec2 p, v;
  qv::Vec2 tapPoint;
  int launches;
  int framesSinceTap = 100;
  int holdLeft = 0;
  bool holding = false;

  explicit Rollout(const BotWorld& world)
      : w(world), p(world.position), v(world.velocity), launches(world.launchCount) {}

  LaunchInput input(bool tap) const {
    LaunchInput in;
    in.character = p;
    in.characterY = p.y;
    in.point = tapPoint;
    in.velocity = v;
    in.tap = tap;
    in.framesSinceTap = framesSinceTap;
    return in;
  }

  // A finger goes down (and swipes to vx at once).
  void tap(int hold, double vx) {
    tapPoint = {p.x, std::min(p.y + kPlannedTapDrop, w.height - 10)};
    framesSinceTap = 1;
    tapPoint.y += w.tuning.yHitArea;
    const LaunchResult r = computeLaunch(w.tuning, input(true));
    if (r.kind != LaunchResult::Kind::Launch) return;
    v = {std::clamp(vx, -LaunchControl::kMaxSwipeSpeed, LaunchControl::kMaxSwipeSpeed), r.velocity.y};
    ++launches;
    // A flick (no hold) lifts the finger in the same frame: no re-application at all.
    holding = hold > 0;
    holdLeft = hold;
  }

  // The scene's per-frame re-application while the finger stays down.
  void reapply() {
    ++framesSinceTap;
    if (holding && framesSinceTap <= w.tuning.bounceFrames) {
      tapPoint.y += w.tuning.yHitArea;
      const LaunchResult r = computeLaunch(w.tuning, input(false));
      if (r.kind == LaunchResult::Kind::Launch) v = r.velocity;
    }
    if (holding && --holdLeft < 0) holding = false;
  }

  void step() {
    const double dt = w.stepSeconds;
    v.y += w.gravity * dt;
    p = p + v * dt;
    if (p.x < w.radius) {
      p.x = w.radius;
      if (v.x < 0) v.x = -v.x * AutoplayPlanner::kWallBounce;
    } else if (p.x > w.width - w.radius) {
      p.x = w.width - w.radius;
      if (v.x > 0) v.x = -v.x * AutoplayPlanner::kWallBounce;
    }
  }
};

}  // namespace

double AutoplayPlanner::beamDistance(const BotBeam& b, qv::Vec2 p, int k) {
  const double a = (b.angle + b.turn * k) * std::numbers::pi / 180.0;
  const qv::Vec2 dir{std::cos(a), std::sin(a)};
  const qv::Vec2 pivot{b.pivot.x + b.velocity.x * k, b.pivot.y + b.velocity.y * k};
  const qv::Vec2 rel = p - pivot;
  const double s = std::clamp(rel.x * dir.x + rel.y * dir.y, b.nearS, b.farS);
  return length(p - (pivot + dir * s));
}

std::vector<BotAction> AutoplayPlanner::candidates(const BotWorld& w) {
  std::vector<BotAction> out{BotAction{}};
  if (!w.canTap) return out;
  for (int hold : {0, 1, 5, 12})
    for (double vx : {-kMaxSwipe, -300.0, -150.0, 0.0, 150.0, 300.0, kMaxSwipe})
      out.push_back({true, hold, vx});
  return out;
}

double AutoplayPlanner::evaluate(const BotWorld& w, const BotAction& action) {
  Rollout r(w);
  double cost = action.tap ? 2 : 0;
  // The first frame passes before a touch posted now arrives.
  int lastTap = w.canTap ? -1000 : w.framesUntilTap - kGuardFrames;
  const int firstReflex = action.tap ? 0 : kWaitFrames;
  std::vector<bool> got(w.stars.size(), false);
  for (int k = 1; k <= kHorizonFrames; ++k) {
    const double weight = 1.0 - 0.5 * k / kHorizonFrames;
    // Input: the chosen tap, or a later one of the assumed kind.
    if (k == 1 && action.tap) {
      r.tap(action.holdFrames, action.vx);
      lastTap = k;
    } else if (k >= firstReflex && k - lastTap >= kGuardFrames && wantsReflexTap(w, r.p, r.v)) {
      r.tap(kReflexHold, 0);
      lastTap = k;
      cost += 0.5;
    }
    r.reapply();
    r.step();

    const qv::Vec2 p = r.p;
    if (p.y > w.height - kMulperClearance) return cost + kDeathCost * (1.5 - 0.5 * k / kHorizonFrames);
    for (const BotCircle& c : w.circles) {
      const double d = length(p - at(c, k)) - c.radius - w.radius;
      if (c.lethal) {
        if (d < 0) return cost + kDeathCost * (1.5 - 0.5 * k / kHorizonFrames);
        if (d < kNearMargin) cost += weight * (kNearMargin - d) * (kNearMargin - d) * 0.05;
      } else if (d < 0) {
        cost += weight * 30;
      }
    }
    for (const BotBeam& b : w.beams) {
      if (k + 2 < b.burnsInFrames) continue;  // the aiming line is harmless
      const double d = beamDistance(b, p, k) - b.halfThickness - w.radius;
      if (d < 0) return cost + kDeathCost * (1.5 - 0.5 * k / kHorizonFrames);
      if (d < kNearMargin) cost += weight * (kNearMargin - d) * (kNearMargin - d) * 0.05;
    }
    for (std::size_t i = 0; i < w.stars.size(); ++i) {
      const BotStar& s = w.stars[i];
      if (got[i] || k > s.framesLeft) continue;
      if (length(p - s.position) < s.radius + w.radius) {
        got[i] = true;
        cost -= weight * kStarReward * s.value;
      }
    }
    // A comfortable height, in sight and clear of the mulper, near the middle.
    const double top = kBandTop * w.height, bottom = kBandBottom * w.height;
    if (p.y < top) cost += weight * (top - p.y) * 0.05;
    if (p.y > bottom) cost += weight * (p.y - bottom) * 0.08;
    if (p.y < 30) cost += weight * (30 - p.y) * 0.5;
    cost += weight * std::abs(p.x - w.width / 2) * 0.01;
  }
  return cost;
}

AutoplayPlanner::Choice AutoplayPlanner::choose(const BotWorld& w) {
  Choice best;
  bool first = true;
  for (const BotAction& a : candidates(w)) {
    const double c = evaluate(w, a);
    if (first || c < best.cost) {
      best = {a, c};
      first = false;
    }
  }
  return best;
}

}  // namespace quorvel
