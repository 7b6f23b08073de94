#pragma once
// Per-frame callbacks, called once a frame in the order they were added. A listener that
// belongs to an object is dropped once the object is gone. Adds and removes from inside a
// callback take effect after the walk (a listener added during a frame first runs next frame).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/CallbackTarget.h"

namespace qv {

class ErrorGuard;

class FrameListeners {
 public:
  using Id = std::uint64_t;  // 0 is never a listener
  using Listener = std::function<void(double nowMs)>;  // game clock, ms

  explicit FrameListeners(const ErrorGuard& guard);  // not owned; must outlive this
  FrameListeners(const FrameListeners&) = delete;
  FrameListeners& operator=(const FrameListeners&) = delete;

  Id add(Listener fn, CallbackTarget target = {});
  template <class T>
  Id add(const std::shared_ptr<T>& object, Listener fn) {
    return add(std::move(fn), CallbackTarget::of(object));
  }
  bool remove(Id id);
  int remove(const void* targetKey);
  template <class T>
  int remove(const std::shared_ptr<T>& object) { return remove(static_cast<const void*>(object.get())); }
  void clear();
  std::size_t count() const;

  void update(double nowMs);

 private:
  struct Entry {
    Id id = 0;
    Listener fn;
    CallbackTarget target;
    bool dead = false;
  };
  void sweep();

  const ErrorGuard& guard_;
  std::vector<Entry> entries_, pending_;
  bool walking_ = false;
  Id nextId_ = 1;
};

}  // namespace qv
