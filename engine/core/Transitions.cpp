#include "engine/core/Transitions.h"

#include <algorithm>
#include <cassert>

#include "engine/core/ErrorGuard.h"

namespace qv {

Transitions::Transitions(const ErrorGuard& guard) : guard_(guard) {}

Transitions::Id Transitions::add(std::vector<Channel> channels, TransitionOptions options,
                                 CallbackTarget target) {
  Entry e;
  e.id = nextId_++;
  options.delayMs = std::max(0.0, options.delayMs);
  options.timeMs = std::max(0.0, options.timeMs);
  e.startMs = clockMs_ + options.delayMs;
  e.options = std::move(options);
  e.channels = std::move(channels);
  e.target = std::move(target);
  Id id = e.id;
  (walking_ ? pending_ : entries_).push_back(std::move(e));
  return id;
}

Transitions::Id Transitions::value(std::function<void(double)> setter, double fromValue,
                                   double toValue, TransitionOptions options,
                                   CallbackTarget target) {
  assert(setter);
  std::vector<Channel> ch;
  ch.push_back({[fromValue] { return fromValue; }, std::move(setter), toValue, fromValue});
  return add(std::move(ch), std::move(options), std::move(target));
}

Transitions::Entry* Transitions::find(Id id) {
  for (auto* list : {&entries_, &pending_})
    for (auto& e : *list)
      if (e.id == id && !e.dead) return &e;
  return nullptr;
}

bool Transitions::cancel(Id id) {
  Entry* e = find(id);
  if (!e) return false;
  e->dead = true;
  if (!walking_) sweep();
  return true;
}

int Transitions::cancel(const void* targetKey) {
  if (!targetKey) return 0;
  int n = 0;
  for (auto* list : {&entries_, &pending_})
    for (auto& e : *list)
      if (!e.dead && e.target.key == targetKey) { e.dead = true; ++n; }
  if (!walking_) sweep();
  return n;
}

void Transitions::cancelAll() {
  for (auto* list : {&entries_, &pending_})
    for (auto& e : *list) e.dead = true;
  if (!walking_) sweep();
}

bool Transitions::isActive(Id id) const { return const_cast<Transitions*>(this)->find(id); }

std::size_t Transitions::count() const {
  std::size_t n = 0;
  for (auto* list : {&entries_, &pending_})
    n += static_cast<std::size_t>(std::count_if(list->begin(), list->end(),
                                                [](const Entry& e) { return !e.dead; }));
  return n;
}

void Transitions::update(double nowMs) {
  assert(!walking_ && "Transitions::update is not re-entrant");
  // The transition clock follows the game clock, except while paused.
  if (lastNowMs_ && !paused_) clockMs_ += std::max(0.0, nowMs - *lastNowMs_);
  lastNowMs_ = nowMs;
  if (paused_) return;

  walking_ = true;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead || clockMs_ < e.startMs) continue;
    if (!e.target.isAlive()) { e.dead = true; continue; }
    bool finished = true;
    if (!guard_.run([&] { finished = step(e); })) { e.dead = true; continue; }
    if (!finished) continue;
    e.dead = true;
    if (e.options.onComplete && e.target.isAlive()) {
      auto done = std::move(e.options.onComplete);
      guard_.run(done);
    }
  }
  walking_ = false;
  sweep();
}

bool Transitions::step(Entry& e) {
  if (!e.started) {
    e.started = true;
    for (auto& c : e.channels) c.from = c.get();
  }
  double t = e.options.timeMs > 0 ? (clockMs_ - e.startMs) / e.options.timeMs : 1.0;
  bool finished = t >= 1.0;
  double k = finished ? 1.0 : ease(e.options.easing, t);
  for (auto& c : e.channels) c.set(finished ? c.to : c.from + (c.to - c.from) * k);
  return finished;
}

void Transitions::sweep() {
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  for (auto& e : pending_)
    if (!e.dead) entries_.push_back(std::move(e));
  pending_.clear();
}

}  // namespace qv
