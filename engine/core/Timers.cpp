#include "engine/core/Timers.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Clock.h"
#include "engine/core/ErrorGuard.h"

namespace qv {

Timers::Timers(const Clock& clock, const ErrorGuard& guard) : clock_(clock), guard_(guard) {}

Timers::Id Timers::after(double delayMs, Callback fn, int iterations, CallbackTarget target) {
  assert(fn && "a timer needs a callback");
  assert(iterations >= 0);
  Timer t;
  t.delayMs = delayMs < 0 ? 0 : delayMs;
  t.dueMs = clock_.nowMs() + t.delayMs;
  t.iterationsLeft = iterations;
  t.fn = std::move(fn);
  return timers_.add(std::move(t), std::move(target));
}

Timers::Timer* Timers::find(Id id) {
  auto* e = timers_.find(id);
  return e ? &e->item : nullptr;
}

const Timers::Timer* Timers::find(Id id) const { return const_cast<Timers*>(this)->find(id); }

bool Timers::cancel(Id id) { return timers_.remove(id); }

bool Timers::pause(Id id) {
  Timer* t = find(id);
  if (!t || t->paused) return false;
  t->paused = true;
  t->pausedRemainingMs = std::max(0.0, t->dueMs - clock_.nowMs());
  return true;
}

bool Timers::resume(Id id) {
  Timer* t = find(id);
  if (!t || !t->paused) return false;
  t->paused = false;
  t->dueMs = clock_.nowMs() + t->pausedRemainingMs;
  return true;
}

int Timers::cancel(const void* targetKey) { return timers_.removeFor(targetKey); }

void Timers::cancelAll() { timers_.clear(); }

bool Timers::isActive(Id id) const { return find(id) != nullptr; }

double Timers::remainingMs(Id id) const {
  const Timer* t = find(id);
  if (!t) return 0;
  return t->paused ? t->pausedRemainingMs : std::max(0.0, t->dueMs - clock_.nowMs());
}

std::size_t Timers::count() const { return timers_.count(); }

void Timers::update() {
  assert(!timers_.walking() && "Timers::update is not re-entrant");
  const double now = clock_.nowMs();
  timers_.walk([&](DeferredList<Timer>::Entry& e) {
    Timer& t = e.item;
    if (t.paused || t.dueMs > now) return;
    if (!e.target.isAlive()) { e.dead = true; return; }
    bool last = t.iterationsLeft != kForever && --t.iterationsLeft <= 0;
    if (last) e.dead = true;  // gone for the callback already: it sees no active timer
    else t.dueMs += std::max(t.delayMs, 1e-9);
    current_ = e.id;
    // Called in place: the entry stays put until the walk is over, even if cancelled, and a
    // callback that keeps state of its own keeps it from one firing to the next.
    guard_.run(t.fn);
    current_ = 0;
  });
}

}  // namespace qv
