#pragma once
// Per-frame callbacks, called once a frame in the order they were added. A listener that
// belongs to an object is dropped once the object is gone. A listener added during a frame first
// runs next frame; one removed during a frame is not called again, not even later in that frame
// (see DeferredList).

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/CallbackTarget.h"
#include "engine/core/DeferredList.h"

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
  const ErrorGuard& guard_;
  DeferredList<Listener> listeners_;
};

}  // namespace qv
