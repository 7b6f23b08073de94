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
  Entry e;
  e.id = nextId_++;
  e.delayMs = delayMs < 0 ? 0 : delayMs;
  e.dueMs = clock_.nowMs() + e.delayMs;
  e.iterationsLeft = iterations;
  e.fn = std::move(fn);
  e.target = std::move(target);
  Id id = e.id;
  (walking_ ? pending_ : entries_).push_back(std::move(e));
  return id;
}

Timers::Entry* Timers::find(Id id) {
  for (auto* list : {&entries_, &pending_})
    for (auto& e : *list)
      if (e.id == id && !e.dead) return &e;
  return nullptr;
}

const Timers::Entry* Timers::find(Id id) const { return const_cast<Timers*>(this)->find(id); }

bool Timers::cancel(Id id) {
  Entry* e = find(id);
  if (!e) return false;
  e->dead = true;
  if (!walking_) sweep();
  return true;
}

bool Timers::pause(Id id) {
  Entry* e = find(id);
  if (!e || e->paused) return false;
  e->paused = true;
  e->pausedRemainingMs = std::max(0.0, e->dueMs - clock_.nowMs());
  return true;
}

bool Timers::resume(Id id) {
  Entry* e = find(id);
  if (!e || !e->paused) return false;
  e->paused = false;
  e->dueMs = clock_.nowMs() + e->pausedRemainingMs;
  return true;
}

int Timers::cancel(const void* targetKey) {
  if (!targetKey) return 0;
  int n = 0;
  for (auto* list : {&entries_, &pending_})
    for (auto& e : *list)
      if (!e.dead && e.target.key == targetKey) { e.dead = true; ++n; }
  if (!walking_) sweep();
  return n;
}

void Timers::cancelAll() {
  for (auto* list : {&entries_, &pending_})
    for (auto& e : *list) e.dead = true;
  if (!walking_) sweep();
}

bool Timers::isActive(Id id) const { return find(id) != nullptr; }

double Timers::remainingMs(Id id) const {
  const Entry* e = find(id);
  if (!e) return 0;
  return e->paused ? e->pausedRemainingMs : std::max(0.0, e->dueMs - clock_.nowMs());
}

std::size_t Timers::count() const {
  std::size_t n = 0;
  for (auto* list : {&entries_, &pending_})
    n += static_cast<std::size_t>(std::count_if(list->begin(), list->end(),
                                                [](const Entry& e) { return !e.dead; }));
  return n;
}

void Timers::update() {
  assert(!walking_ && "Timers::update is not re-entrant");
  walking_ = true;
  const double now = clock_.nowMs();
  // Index loop: callbacks only append to pending_, so entries_ does not move under us.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.paused || e.dueMs > now) continue;
    if (!e.target.isAlive()) { e.dead = true; continue; }
    bool last = e.iterationsLeft != kForever && --e.iterationsLeft <= 0;
    if (last) e.dead = true;
    else e.dueMs += std::max(e.delayMs, 1e-9);
    current_ = e.id;
    Callback fn = e.fn;  // the callback may cancel its own timer
    guard_.run(fn);
    current_ = 0;
  }
  walking_ = false;
  sweep();
}

void Timers::sweep() {
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  for (auto& e : pending_)
    if (!e.dead) entries_.push_back(std::move(e));
  pending_.clear();
}

}  // namespace qv
