/*
 * Fades display objects from one colour to another, with one frame listener for each blend.
 * start() paints the first colour and registers the listener, which recomputes the colour from the
 * elapsed time until the end and then removes itself. running_ maps an object's address to its
 * listener and a weak pointer, so starting again replaces the earlier blend. The times passed to
 * the listener must share the time base of clock_.
 */
#include "game/presentation/TransitionColor.h"

#include <cassert>

#include "engine/core/Clock.h"
#include "engine/display/Shape.h"

namespace quorvel {

void setFill(qv::DisplayObject& object, const qv::Color& rgb) {
  qv::Color c{rgb.r, rgb.g, rgb.b, object.tint().a};
  if (auto* shape = dynamic_cast<qv::Shape*>(&object)) shape->setFillColor(c);
  else object.setTint(c);
}

TransitionColor::TransitionColor(qv::FrameListeners& listeners, const qv::Clock& clock)
    : listeners_(listeners), clock_(clock) {}

TransitionColor::~TransitionColor() { cancelAll(); }

qv::Color TransitionColor::blend(const TransitionColorOptions& o, double elapsedMs) {
  // A time of 0 or less gives the end colour at once. With linear easing, 0.2 to 0.6 over 200 ms
  // stands at 0.3 after 50 ms.
  if (o.time <= 0 || elapsedMs >= o.time) return {o.endColor.r, o.endColor.g, o.endColor.b, 1.f};
  if (elapsedMs < 0) elapsedMs = 0;
  auto one = [&](float from, float to) {
    return static_cast<float>(qv::ease(o.transition, elapsedMs, o.time, from, to - from));
  };
  return {one(o.startColor.r, o.endColor.r), one(o.startColor.g, o.endColor.g),
          one(o.startColor.b, o.endColor.b), 1.f};
}

void TransitionColor::start(const std::shared_ptr<qv::DisplayObject>& object,
                            const TransitionColorOptions& options) {
  assert(object);
  prune();
  cancel(object.get());
  setFill(*object, options.startColor);
  const double startMs = clock_.nowMs();
  std::weak_ptr<qv::DisplayObject> weak = object;
  const qv::DisplayObject* key = object.get();
  // The listener must know its own id, which exists only once add() returns, so both share this
  // box.
  auto id = std::make_shared<qv::FrameListeners::Id>(0);
  *id = listeners_.add(
      [this, weak, options, startMs, key, id](double nowMs) {
        auto o = weak.lock();
        if (!o) return;
        const double elapsed = nowMs - startMs;
        setFill(*o, blend(options, elapsed));
        if (elapsed < options.time) return;
        listeners_.remove(*id);
        auto it = running_.find(key);
        // The id check spares an entry that a newer blend has put under the same address.
        if (it != running_.end() && it->second.listener == *id) running_.erase(it);
      },
      qv::CallbackTarget::of(object));
  running_[key] = {weak, *id};
}

bool TransitionColor::cancel(const qv::DisplayObject* object) {
  // The pointer serves only as a key and is not dereferenced.
  auto it = running_.find(object);
  if (it == running_.end()) return false;
  listeners_.remove(it->second.listener);
  running_.erase(it);
  return true;
}

void TransitionColor::cancelAll() {
  for (auto& [key, r] : running_) listeners_.remove(r.listener);
  running_.clear();
}

bool TransitionColor::isRunning(const qv::DisplayObject* object) const {
  auto it = running_.find(object);
  return it != running_.end() && qv::alive(it->second.object);
}

std::size_t TransitionColor::running() const {
  std::size_t n = 0;
  // Entries of vanished objects stay until the next start(), so they are filtered out here.
  for (const auto& [key, r] : running_) n += qv::alive(r.object) ? 1 : 0;
  return n;
}

// A blend whose object went away leaves its entry behind (the listener drops itself); the
// entry is cleared before a new object can take the same address.
void TransitionColor::prune() {
  std::erase_if(running_, [](const auto& kv) { return !qv::alive(kv.second.object); });
}

}  // namespace quorvel
