#pragma once
// The object that delayed work belongs to: a key for cancel-by-object and a liveness check.
// Managers (timers, transitions, frame listeners) are keyed by it, so a display node keeps no
// bookkeeping of its own. Held weakly: the work never keeps its object alive.

#include <functional>
#include <memory>

namespace qv {

struct CallbackTarget {
  const void* key = nullptr;          // identity only, never dereferenced
  std::function<bool()> alive;        // empty: always alive (plain work with no object)

  bool isAlive() const { return !alive || alive(); }

  // T needs isRemoved(): an object that was removed from the tree counts as gone.
  template <class T>
  static CallbackTarget of(const std::shared_ptr<T>& object) {
    std::weak_ptr<T> weak = object;
    return {object.get(), [weak] {
              auto p = weak.lock();
              return p && !p->isRemoved();
            }};
  }
};

}  // namespace qv
