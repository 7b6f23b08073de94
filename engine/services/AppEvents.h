#pragma once
// Application events the runner fires: start, suspend (sent to the background: the window lost
// its focus or was minimised), resume (back from the background), resize of the window
// (pixels) and quit. Listeners run in the order they were added, inside the error guard.
// A listener added while an event is being delivered first hears the next event; one removed
// then hears nothing more, not even the rest of that event. An event fired from a listener is
// delivered once the current one is done.

#include <cstdint>
#include <deque>
#include <functional>

#include "engine/core/DeferredList.h"

namespace qv {

class ErrorGuard;

enum class AppEventType { Start, Resume, Resize, Quit, Suspend };

struct AppEvent {
  AppEventType type = AppEventType::Start;
  int width = 0, height = 0;  // Resize only: the new window size in pixels
};

class AppEvents {
 public:
  using Id = std::uint64_t;  // 0 is never a listener
  using Listener = std::function<void(const AppEvent&)>;

  explicit AppEvents(const ErrorGuard& guard);  // not owned; must outlive this
  AppEvents(const AppEvents&) = delete;
  AppEvents& operator=(const AppEvents&) = delete;

  Id add(Listener listener);
  bool remove(Id id);
  std::size_t count() const;

  void fire(const AppEvent& event);
  void fire(AppEventType type) { fire(AppEvent{type, 0, 0}); }

 private:
  const ErrorGuard& guard_;
  void deliver(const AppEvent& event);

  DeferredList<Listener> listeners_;
  std::deque<AppEvent> queued_;
};

}  // namespace qv
