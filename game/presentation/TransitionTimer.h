#pragma once
// `transitionTimer`: a delay made from a value transition with no values, so it runs on the
// transition clock: it stands still while the hit-stop freezes every transition, and
// cancelling an object's transitions cancels it too.

#include <functional>
#include <memory>

#include "engine/core/CallbackTarget.h"
#include "engine/core/Transitions.h"

namespace quorvel {

// Calls fn once, timeMs (ms, on the transition clock) from now: a transition with a delay of
// half the time and a duration of the other half. With a target, nothing runs once the target
// is gone and cancelling the target's transitions cancels it. Returns the transition's id.
qv::Transitions::Id transitionTimer(qv::Transitions& transitions, double timeMs,
                                    std::function<void()> fn, qv::CallbackTarget target = {});

template <class T>
qv::Transitions::Id transitionTimer(qv::Transitions& transitions, const std::shared_ptr<T>& target,
                                    double timeMs, std::function<void()> fn) {
  return transitionTimer(transitions, timeMs, std::move(fn), qv::CallbackTarget::of(target));
}

}  // namespace quorvel
