#pragma once
// Value transitions: animate an object's properties, or any value through a setter, from the
// value at start to a target over time with an easing. Delay, time, easing, onComplete;
// cancel by handle or by object; a global pause that freezes the transitions that exist when it
// starts (the hit-stop): a frozen one resumes where it stood, while one added during the pause
// runs at once, so what reacts to the frozen moment still moves. Work whose object is gone stops quietly,
// without onComplete. A transition added from inside a callback first moves in the next update;
// one cancelled from inside a callback stops at once (see DeferredList).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/CallbackTarget.h"
#include "engine/core/DeferredList.h"
#include "engine/core/Easing.h"

namespace qv {

class ErrorGuard;

// The properties a display-object transition may drive; unset ones are left alone.
// Positions in the parent's space (content units), rotation in degrees.
struct TweenProps {
  std::optional<double> x{}, y{}, xScale{}, yScale{}, rotation{}, alpha{};
};

struct TransitionOptions {
  double delayMs = 0;
  double timeMs = 500;
  Easing easing = Easing::Linear;
  std::function<void()> onComplete{};  // runs once after the last value was set
};

class Transitions {
 public:
  using Id = std::uint64_t;  // 0 is never a transition
  // One animated value: read when the transition starts (after its delay), written each frame.
  struct Channel {
    std::function<double()> get;
    std::function<void(double)> set;
    double to = 0;
    double from = 0;  // filled at start
  };

  explicit Transitions(const ErrorGuard& guard);  // not owned; must outlive this
  Transitions(const Transitions&) = delete;
  Transitions& operator=(const Transitions&) = delete;

  // The general form. No channels is allowed: a pure delay that ends in onComplete and pauses
  // and cancels with the other transitions.
  Id add(std::vector<Channel> channels, TransitionOptions options, CallbackTarget target = {});

  // Animates the object's properties to the given values. T: a display object.
  template <class T>
  Id to(const std::shared_ptr<T>& object, const TweenProps& props, TransitionOptions options) {
    return add(channelsFor(object, props), std::move(options), CallbackTarget::of(object));
  }
  // Sets the properties to the given values now and animates back to the current ones.
  template <class T>
  Id from(const std::shared_ptr<T>& object, const TweenProps& props, TransitionOptions options) {
    auto channels = channelsFor(object, props);
    for (auto& c : channels) {
      double start = c.to;
      c.to = c.get();
      c.set(start);
    }
    return add(std::move(channels), std::move(options), CallbackTarget::of(object));
  }
  // A plain value through a setter, from `fromValue` to `toValue`.
  Id value(std::function<void(double)> setter, double fromValue, double toValue,
           TransitionOptions options, CallbackTarget target = {});

  bool cancel(Id id);
  int cancel(const void* targetKey);  // every transition of that object
  template <class T>
  int cancelFor(const std::shared_ptr<T>& object) { return cancel(static_cast<const void*>(object.get())); }
  template <class T>
  int cancel(const std::shared_ptr<T>& object) { return cancelFor(object); }
  void cancelAll();

  // Global pause: every transition there is now, running or delayed, stops where it is until
  // resumeAll(); those added meanwhile are not held.
  void pauseAll();
  void resumeAll();
  bool paused() const { return paused_; }

  bool isActive(Id id) const;
  std::size_t count() const;
  // The transition clock: game time minus the pauses, the clock that work frozen from before a
  // pause keeps.
  double clockMs() const { return clockMs_; }

  // Advances to game time nowMs (ms) and applies every transition.
  void update(double nowMs);

 private:
  struct Tween {
    double startMs = 0;  // on runMs_, delay included; moved on by each pause it was frozen in
    TransitionOptions options;
    std::vector<Channel> channels;
    bool started = false;
    bool frozen = false;
    double frozenAtMs = 0;  // on runMs_
  };
  template <class T>
  static std::vector<Channel> channelsFor(const std::shared_ptr<T>& object, const TweenProps& p);
  bool step(Tween& t);  // true when finished

  const ErrorGuard& guard_;
  DeferredList<Tween> tweens_;
  bool paused_ = false;
  double clockMs_ = 0;
  double runMs_ = 0;  // game time since the first update, pauses included
  std::optional<double> lastNowMs_;
};

template <class T>
std::vector<Transitions::Channel> Transitions::channelsFor(const std::shared_ptr<T>& object,
                                                           const TweenProps& p) {
  std::vector<Channel> out;
  std::weak_ptr<T> weak = object;
  auto prop = [&](const std::optional<double>& target, double (T::*get)() const,
                  void (T::*set)(double)) {
    if (!target) return;
    out.push_back({[weak, get] { auto o = weak.lock(); return o ? ((*o).*get)() : 0.0; },
                   [weak, set](double v) { if (auto o = weak.lock()) ((*o).*set)(v); },
                   *target, 0.0});
  };
  prop(p.x, &T::x, &T::setX);
  prop(p.y, &T::y, &T::setY);
  prop(p.xScale, &T::xScale, &T::setXScale);
  prop(p.yScale, &T::yScale, &T::setYScale);
  prop(p.rotation, &T::rotation, &T::setRotation);
  prop(p.alpha, &T::alpha, &T::setAlpha);
  return out;
}

}  // namespace qv
