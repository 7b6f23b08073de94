/*
 * Posted touches and keys wait in one queue until deliverQueued hands them, oldest first, to
 * dispatchTouch or dispatchKey. A touch goes to the object holding its finger's focus or, without
 * one, down the hit list until a handler answers true; a key goes down the listener list. fingers_
 * keeps a start point from Began to Ended or Cancelled and decides which later events count.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/ErrorGuard.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Group.h"

namespace qv {

namespace {

bool takesTouches(const DisplayObject& o) {
  bool shown = o.isVisible() && o.alpha() > 0.0;
  return shown || o.hitTestable;
}

// Front to back: children last-drawn first; a group after its hit children.
bool collect(const std::shared_ptr<DisplayObject>& node, Vec2 p,
             std::vector<std::shared_ptr<DisplayObject>>& out) {
  // A group refused here takes its whole subtree with it, even children that are hit-testable
  // themselves.
  if (!takesTouches(*node)) return false;
  if (Group* g = node->asGroup()) {
    bool any = false;
    // No handler runs during the collection, so the tree cannot change under it.
    const auto& children = g->children();
    // No early exit: overlapping siblings all enter the list, so one behind still gets a touch the
    // front one declines.
    for (auto it = children.rbegin(); it != children.rend(); ++it) any |= collect(*it, p, out);
    // A group is not hit-tested itself, so a point between its children misses it. A hit child
    // without a handler still counts for its parent.
    if (any && node->hasTouchHandler()) out.push_back(node);
    return any;
  }
  if (!node->hitTest(p)) return false;
  if (node->hasTouchHandler()) out.push_back(node);
  return true;
}

}  // namespace

Input::Input(const ErrorGuard& guard) : guard_(guard) {}

void Input::postTouch(TouchPhase phase, int id, double x, double y) {
  Posted p;
  p.phase = phase;
  p.id = id;
  p.x = x;
  p.y = y;
  queue_.push_back(std::move(p));
}

void Input::postKey(const std::string& keyName, KeyPhase phase) {
  Posted p;
  p.isKey = true;
  p.key.keyName = keyName;
  p.key.phase = phase;
  queue_.push_back(std::move(p));
}

void Input::postCancelAll() {
  // Posting only queues, so fingers_ does not change under this loop; the entries go when the
  // cancels are dispatched. Each cancel carries the start point, the only position kept per
  // finger.
  for (const auto& [id, start] : fingers_) postTouch(TouchPhase::Cancelled, id, start.x, start.y);
}

void Input::deliverQueued(double nowMs) {
  auto batch = std::move(queue_);  // events posted by handlers wait for the next frame
  queue_.clear();
  for (auto& p : batch) {
    if (observer_) {
      QueuedEvent e;
      e.isKey = p.isKey;
      e.phase = p.phase;
      e.id = p.id;
      e.x = p.x;
      e.y = p.y;
      e.keyName = p.key.keyName;
      e.keyPhase = p.key.phase;
      e.timeMs = nowMs;
      observer_(e);
    }
    if (p.isKey) {
      p.key.timeMs = nowMs;
      dispatchKey(p.key);
    } else {
      dispatchTouch(p.phase, p.id, p.x, p.y, nowMs);
    }
  }
}

std::vector<std::shared_ptr<DisplayObject>> Input::hitList(Vec2 p) const {
  std::vector<std::shared_ptr<DisplayObject>> out;
  if (root_) collect(root_, p, out);
  return out;
}

bool Input::offer(const std::shared_ptr<DisplayObject>& object, TouchEvent& e) {
  // Asked again at each offer, because the hit list was gathered before the earlier handlers ran.
  if (!alive(object)) return false;
  e.target = object.get();
  bool handled = false;
  guard_.run([&] { handled = object->handleTouch(e); });
  return handled;
}

bool Input::dispatchTouch(TouchPhase phase, int id, double x, double y, double nowMs) {
  if (phase == TouchPhase::Began) {
    // The ignored finger never enters fingers_, so its moves and end are refused below too, even
    // once the first finger has lifted. A second Began for a finger already down passes and resets
    // its start point.
    if (!multitouch_ && !fingers_.empty() && !fingers_.count(id)) return false;
    fingers_[id] = {x, y};
  } else if (!fingers_.count(id)) {
    return false;  // a move or end of a finger we never saw go down
  }
  TouchEvent e;
  e.phase = phase;
  e.id = id;
  e.x = x;
  e.y = y;
  e.xStart = fingers_[id].x;
  e.yStart = fingers_[id].y;
  e.timeMs = nowMs;
  lastTouch_ = DeliveredTouch{phase, id, x, y, nowMs};
  bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
  // Erased after the start point is read but before the handlers run: inside an Ended handler
  // isDown(id) is already false.
  if (ending) fingers_.erase(id);

  bool handled = false;
  auto held = focus(id);
  if (held) {
    // A focused object that declines the event ends the delivery; nothing behind it is asked.
    handled = offer(held, e);
  } else {
    for (const auto& o : hitList({x, y}))
      if (offer(o, e)) { handled = true; break; }
  }
  // Released only after the delivery, so the focused object still receives the end of its touch.
  if (ending) releaseFocus(id);
  return handled;
}

bool Input::dispatchKey(const KeyEvent& e) {
  bool handled = false;
  keyListeners_.walk([&](DeferredList<KeyListener>::Entry& l) {
    // Called in place: the entry stays put until the walk is over, even if removed.
    guard_.run([&] { handled = l.item(e); });
    return !handled;
  });
  return handled;
}

void Input::setFocus(const std::shared_ptr<DisplayObject>& object, int touchId) {
  if (!object) { releaseFocus(touchId); return; }
  focus_[touchId] = object;
}

void Input::releaseFocus(int touchId) { focus_.erase(touchId); }

void Input::releaseFocus(const DisplayObject* object) {
  std::erase_if(focus_, [&](const auto& kv) {
    auto p = kv.second.lock();
    return !p || p.get() == object;
  });
}

std::shared_ptr<DisplayObject> Input::focus(int touchId) const {
  auto it = focus_.find(touchId);
  if (it == focus_.end()) return nullptr;
  auto p = it->second.lock();
  // An entry whose object is no longer alive counts as no focus, and the touch falls back to the
  // hit list.
  return alive(p) ? p : nullptr;
}

Input::Id Input::addKeyListener(KeyListener fn) { return keyListeners_.add(std::move(fn)); }

bool Input::removeKeyListener(Id id) { return keyListeners_.remove(id); }

}  // namespace qv
