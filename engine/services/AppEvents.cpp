#include "engine/services/AppEvents.h"

#include <algorithm>

#include "engine/core/ErrorGuard.h"

namespace qv {

AppEvents::AppEvents(const ErrorGuard& guard) : guard_(guard) {}

AppEvents::Id AppEvents::add(Listener listener) {
  Id id = nextId_++;
  (firing_ ? pending_ : entries_).push_back({id, std::move(listener), false});
  return id;
}

bool AppEvents::remove(Id id) {
  for (auto* list : {&entries_, &pending_})
    for (auto& e : *list)
      if (e.id == id && !e.dead) {
        e.dead = true;
        return true;
      }
  return false;
}

std::size_t AppEvents::count() const {
  auto live = [](const Entry& e) { return !e.dead; };
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), live) +
                                  std::count_if(pending_.begin(), pending_.end(), live));
}

void AppEvents::fire(const AppEvent& event) {
  queued_.push_back(event);
  if (firing_) return;  // delivered by the walk already running
  while (!queued_.empty()) {
    AppEvent next = queued_.front();
    queued_.pop_front();
    deliver(next);
  }
}

void AppEvents::deliver(const AppEvent& event) {
  firing_ = true;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].dead) continue;
    Listener fn = entries_[i].fn;  // a copy: the entry may be removed while it runs
    guard_([&] { fn(event); });
  }
  firing_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  for (auto& e : pending_)
    if (!e.dead) entries_.push_back(std::move(e));
  pending_.clear();
}

}  // namespace qv
