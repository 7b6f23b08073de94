#include "engine/core/FrameListeners.h"

#include <algorithm>
#include <cassert>

#include "engine/core/ErrorGuard.h"

namespace qv {

FrameListeners::FrameListeners(const ErrorGuard& guard) : guard_(guard) {}

FrameListeners::Id FrameListeners::add(Listener fn, CallbackTarget target) {
  assert(fn);
  Id id = nextId_++;
  (walking_ ? pending_ : entries_).push_back({id, std::move(fn), std::move(target), false});
  return id;
}

bool FrameListeners::remove(Id id) {
  for (auto* list : {&entries_, &pending_})
    for (auto& e : *list)
      if (e.id == id && !e.dead) {
        e.dead = true;
        if (!walking_) sweep();
        return true;
      }
  return false;
}

int FrameListeners::remove(const void* targetKey) {
  if (!targetKey) return 0;
  int n = 0;
  for (auto* list : {&entries_, &pending_})
    for (auto& e : *list)
      if (!e.dead && e.target.key == targetKey) { e.dead = true; ++n; }
  if (!walking_) sweep();
  return n;
}

void FrameListeners::clear() {
  for (auto* list : {&entries_, &pending_})
    for (auto& e : *list) e.dead = true;
  if (!walking_) sweep();
}

std::size_t FrameListeners::count() const {
  std::size_t n = 0;
  for (auto* list : {&entries_, &pending_})
    n += static_cast<std::size_t>(std::count_if(list->begin(), list->end(),
                                                [](const Entry& e) { return !e.dead; }));
  return n;
}

void FrameListeners::update(double nowMs) {
  assert(!walking_ && "FrameListeners::update is not re-entrant");
  walking_ = true;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead) continue;
    if (!e.target.isAlive()) { e.dead = true; continue; }
    Listener fn = e.fn;  // the listener may remove itself
    guard_.run([&] { fn(nowMs); });
  }
  walking_ = false;
  sweep();
}

void FrameListeners::sweep() {
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  for (auto& e : pending_)
    if (!e.dead) entries_.push_back(std::move(e));
  pending_.clear();
}

}  // namespace qv
