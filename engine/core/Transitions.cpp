/*
 * Drives timed value changes: a tween waits for its start on runMs_, reads its starting values,
 * then writes eased values through its channels until its time is up. runMs_ also advances during
 * a pause, so tweens added meanwhile run while frozen ones are skipped, and resuming moves the
 * start of the frozen ones by the time they lost.
 */
#include "engine/core/Transitions.h"

#include <algorithm>
#include <cassert>

#include "engine/core/ErrorGuard.h"

namespace qv {

Transitions::Transitions(const ErrorGuard& guard) : guard_(guard) {}

Transitions::Id Transitions::add(std::vector<Channel> channels, TransitionOptions options,
                                 CallbackTarget target) {
  Tween t;
  options.delayMs = std::max(0.0, options.delayMs);
  options.timeMs = std::max(0.0, options.timeMs);
  t.startMs = runMs_ + options.delayMs;
  t.options = std::move(options);
  t.channels = std::move(channels);
  return tweens_.add(std::move(t), std::move(target));
}

Transitions::Id Transitions::value(std::function<void(double)> setter, double fromValue,
                                   double toValue, TransitionOptions options,
                                   CallbackTarget target) {
  assert(setter);
  std::vector<Channel> ch;
  // step() overwrites from with what get() returns, so the getter has to give the fixed start
  // value.
  ch.push_back({[fromValue] { return fromValue; }, std::move(setter), toValue, fromValue});
  return add(std::move(ch), std::move(options), std::move(target));
}

bool Transitions::cancel(Id id) { return tweens_.remove(id); }

int Transitions::cancel(const void* targetKey) { return tweens_.removeFor(targetKey); }

void Transitions::cancelAll() { tweens_.clear(); }

bool Transitions::isActive(Id id) const { return tweens_.find(id) != nullptr; }

std::size_t Transitions::count() const { return tweens_.count(); }

void Transitions::pauseAll() {
  paused_ = true;
  tweens_.forEachLive([&](Tween& t) {
    if (t.frozen) return;
    t.frozen = true;
    t.frozenAtMs = runMs_;
  });
}

void Transitions::resumeAll() {
  paused_ = false;
  tweens_.forEachLive([&](Tween& t) {
    if (!t.frozen) return;
    t.frozen = false;
    // Keeps the progress: with a start of 100, frozen at 300 and resumed at 800, the start becomes
    // 600 and 200 ms have still elapsed.
    t.startMs += runMs_ - t.frozenAtMs;
  });
}

void Transitions::update(double nowMs) {
  assert(!tweens_.walking() && "Transitions::update is not re-entrant");
  // The transition clock follows the game clock, except while paused.
  const double dt = lastNowMs_ ? std::max(0.0, nowMs - *lastNowMs_) : 0.0;
  runMs_ += dt;
  if (!paused_) clockMs_ += dt;
  lastNowMs_ = nowMs;

  tweens_.walk([&](DeferredList<Tween>::Entry& e) {
    Tween& t = e.item;
    if (t.frozen || runMs_ < t.startMs) return;
    if (!e.target.isAlive()) { e.dead = true; return; }
    bool finished = true;
    // A getter or setter that throws ends the tween here, without onComplete.
    if (!guard_.run([&] { finished = step(t); })) { e.dead = true; return; }
    if (!finished) return;
    e.dead = true;
    // The setters just called may have released the object, so the target is tested again.
    if (t.options.onComplete && e.target.isAlive()) {
      auto done = std::move(t.options.onComplete);
      guard_.run(done);
    }
  });
}

bool Transitions::step(Tween& t) {
  if (!t.started) {
    t.started = true;
    // Read on the first step and not in add(), so changes made during the delay count.
    for (auto& c : t.channels) c.from = c.get();
  }
  // A time of zero counts as finished at once, which also avoids a division by zero.
  double k = t.options.timeMs > 0 ? (runMs_ - t.startMs) / t.options.timeMs : 1.0;
  bool finished = k >= 1.0;
  double eased = finished ? 1.0 : ease(t.options.easing, k);
  for (auto& c : t.channels) c.set(finished ? c.to : c.from + (c.to - c.from) * eased);
  return finished;
}

}  // namespace qv
