/*
 * Turns a wait into a transition without values; a zero or negative time makes both halves 0, so
 * no negative duration is passed on.
 */
#include "game/presentation/TransitionTimer.h"

#include <cassert>

namespace quorvel {

qv::Transitions::Id transitionTimer(qv::Transitions& transitions, double timeMs,
                                    std::function<void()> fn, qv::CallbackTarget target) {
  assert(fn);
  const double half = timeMs > 0 ? timeMs / 2 : 0;
  return transitions.add({}, {.delayMs = half, .timeMs = half, .onComplete = std::move(fn)},
                         std::move(target));
}

}  // namespace quorvel
