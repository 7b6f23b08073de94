#pragma once
// One-shot and repeating timers on the game clock, with pause, resume and cancel (by handle or
// by the object they belong to). Callbacks run between frames, inside the error guard: one
// that throws is logged and the next timer still runs. A timer added from inside a callback is
// first looked at in the next update; one cancelled from inside a callback does not fire again,
// not even later in the same update (see DeferredList).

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/CallbackTarget.h"
#include "engine/core/DeferredList.h"

namespace qv {

class Clock;
class ErrorGuard;

class Timers {
 public:
  using Id = std::uint64_t;  // 0 is never a timer
  using Callback = std::function<void()>;
  static constexpr int kForever = 0;

  // Neither is owned; both must outlive the timers.
  Timers(const Clock& clock, const ErrorGuard& guard);
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  // Runs fn delayMs from now, `iterations` times (kForever: until cancelled), delayMs apart.
  // A timer fires at most once per update.
  Id after(double delayMs, Callback fn, int iterations = 1, CallbackTarget target = {});
  // Same, belonging to an object: does nothing once it is gone, cancel(object) stops it.
  template <class T>
  Id after(const std::shared_ptr<T>& object, double delayMs, Callback fn, int iterations = 1) {
    return after(delayMs, std::move(fn), iterations, CallbackTarget::of(object));
  }

  // Answer whether the timer existed (and, for pause/resume, was in the other state).
  bool cancel(Id id);
  bool pause(Id id);
  bool resume(Id id);
  // Cancels every timer of the object with this key.
  int cancel(const void* targetKey);
  template <class T>
  int cancelFor(const std::shared_ptr<T>& object) { return cancel(static_cast<const void*>(object.get())); }
  template <class T>
  int cancel(const std::shared_ptr<T>& object) { return cancelFor(object); }
  void cancelAll();

  bool isActive(Id id) const;             // scheduled, paused or not
  double remainingMs(Id id) const;        // 0 when unknown
  std::size_t count() const;              // live timers, pending ones included
  Id current() const { return current_; } // the timer whose callback is running, else 0

  // Fires every timer due at the clock's time.
  void update();

 private:
  struct Timer {
    double dueMs = 0, delayMs = 0, pausedRemainingMs = 0;
    int iterationsLeft = 1;  // kForever: no limit
    bool paused = false;
    Callback fn;
  };
  Timer* find(Id id);
  const Timer* find(Id id) const;

  const Clock& clock_;
  const ErrorGuard& guard_;
  DeferredList<Timer> timers_;
  Id current_ = 0;
};

}  // namespace qv
