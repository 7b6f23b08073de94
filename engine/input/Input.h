#pragma once
// Touch and key delivery. Raw touches (content units, one id per finger) and keys are queued
// by the platform layer or the script runner and delivered in the frame's input phase.
//
// A touch goes front to back to the visible objects under the point (invisible or fully
// transparent ones only when hit-testable); a group is offered the event after its hit
// children, as a listener for its subtree. A handler that answers true stops the delivery.
// An object may take the focus of one finger: it then alone gets that finger's events until
// it releases the focus, the finger ends, or the object is removed.
// Key listeners are asked in the order they were added until one answers handled. One added
// while a key is being delivered is first asked about the next key; one removed then is not
// asked again, not even about that key.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/DeferredList.h"
#include "engine/display/Geometry.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/TouchEvent.h"

namespace qv {

class DisplayObject;
class ErrorGuard;
class Group;

class Input {
 public:
  using KeyListener = std::function<bool(const KeyEvent&)>;  // true: handled
  using Id = std::uint64_t;

  explicit Input(const ErrorGuard& guard);  // not owned; must outlive this
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The tree touches are delivered into; not owned. Null: touches go nowhere.
  void setRoot(std::shared_ptr<Group> root) { root_ = std::move(root); }

  // Queue for the next input phase (content units, ms of the game clock).
  void postTouch(TouchPhase phase, int id, double x, double y);
  void postKey(const std::string& keyName, KeyPhase phase);
  // Every finger that is down gets a cancelled event (the window lost focus mid-touch).
  void postCancelAll();
  // Delivers every queued event, oldest first; timeMs stamps them.
  void deliverQueued(double nowMs);
  // Sees every queued event just before it is delivered, with the game time of its frame (a
  // session's recorder). One observer; an empty function removes it.
  struct QueuedEvent {
    bool isKey = false;
    TouchPhase phase = TouchPhase::Began;  // a touch
    int id = 0;
    double x = 0, y = 0;                   // content units
    std::string keyName;                   // a key
    KeyPhase keyPhase = KeyPhase::Down;
    double timeMs = 0;
  };
  void setDeliveryObserver(std::function<void(const QueuedEvent&)> fn) { observer_ = std::move(fn); }

  // Immediate delivery (also used by deliverQueued). Answers whether a handler took it.
  bool dispatchTouch(TouchPhase phase, int id, double x, double y, double nowMs);
  bool dispatchKey(const KeyEvent& e);

  // Focus: the object alone gets this finger's events. Does not take ownership.
  void setFocus(const std::shared_ptr<DisplayObject>& object, int touchId);
  void releaseFocus(int touchId);
  void releaseFocus(const DisplayObject* object);  // every finger it holds
  std::shared_ptr<DisplayObject> focus(int touchId) const;

  Id addKeyListener(KeyListener fn);
  bool removeKeyListener(Id id);

  // With multi-touch off, a finger that goes down while another is down is ignored until it
  // lifts (as on a device that reports one touch at a time). On by default.
  void setMultitouch(bool on) { multitouch_ = on; }
  bool multitouch() const { return multitouch_; }

  // Fingers currently down and where (content units).
  bool isDown(int touchId) const { return fingers_.count(touchId) != 0; }
  std::size_t fingersDown() const { return fingers_.size(); }

  // The last touch event delivered (content units), for QA state files; none before the first.
  struct DeliveredTouch {
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    double x = 0, y = 0;
    double timeMs = 0;
  };
  const std::optional<DeliveredTouch>& lastTouch() const { return lastTouch_; }

  // The objects a touch at this content point would be offered to, front first.
  std::vector<std::shared_ptr<DisplayObject>> hitList(Vec2 contentPoint) const;

 private:
  struct Posted {
    bool isKey = false;
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    double x = 0, y = 0;
    KeyEvent key;
  };
  bool offer(const std::shared_ptr<DisplayObject>& object, TouchEvent& e);

  const ErrorGuard& guard_;
  std::shared_ptr<Group> root_;
  std::vector<Posted> queue_;
  std::map<int, std::weak_ptr<DisplayObject>> focus_;
  std::map<int, Vec2> fingers_;  // start points of the fingers that are down
  DeferredList<KeyListener> keyListeners_;
  bool multitouch_ = true;
  std::optional<DeliveredTouch> lastTouch_;
  std::function<void(const QueuedEvent&)> observer_;
};

}  // namespace qv
