/*
 * Runs per-frame callbacks by leaving storage, ids and removal to a DeferredList and passing each
 * call through the error guard, so a listener that throws is reported and the walk goes on to the
 * next one.
 */
#include "engine/core/FrameListeners.h"

#include <cassert>

#include "engine/core/ErrorGuard.h"

namespace qv {

FrameListeners::FrameListeners(const ErrorGuard& guard) : guard_(guard) {}

FrameListeners::Id FrameListeners::add(Listener fn, CallbackTarget target) {
  assert(fn);
  return listeners_.add(std::move(fn), std::move(target));
}

bool FrameListeners::remove(Id id) { return listeners_.remove(id); }

int FrameListeners::remove(const void* targetKey) { return listeners_.removeFor(targetKey); }

void FrameListeners::clear() { listeners_.clear(); }

std::size_t FrameListeners::count() const { return listeners_.count(); }

void FrameListeners::update(double nowMs) {
  assert(!listeners_.walking() && "FrameListeners::update is not re-entrant");
  listeners_.walk([&](DeferredList<Listener>::Entry& e) {
    // Tested before the call, since the callback may rely on its object; a dead target only marks
    // the entry.
    if (!e.target.isAlive()) { e.dead = true; return; }
    // Called in place (no copy each frame): the entry stays put until the walk is over.
    guard_.run([&] { e.item(nowMs); });
  });
}

}  // namespace qv
