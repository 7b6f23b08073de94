#include "engine/services/AppEvents.h"

#include "engine/core/ErrorGuard.h"

namespace qv {

AppEvents::AppEvents(const ErrorGuard& guard) : guard_(guard) {}

AppEvents::Id AppEvents::add(Listener listener) { return listeners_.add(std::move(listener)); }

bool AppEvents::remove(Id id) { return listeners_.remove(id); }

std::size_t AppEvents::count() const { return listeners_.count(); }

void AppEvents::fire(const AppEvent& event) {
  queued_.push_back(event);
  if (listeners_.walking()) return;  // delivered by the walk already running
  while (!queued_.empty()) {
    AppEvent next = queued_.front();
    queued_.pop_front();
    deliver(next);
  }
}

void AppEvents::deliver(const AppEvent& event) {
  listeners_.walk([&](DeferredList<Listener>::Entry& e) {
    Listener fn = e.item;  // runs a copy: the stored listener stays as added for every event
    guard_([&] { fn(event); });
  });
}

}  // namespace qv
