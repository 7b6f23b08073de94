#pragma once
// One touch event, in content coordinates. Delivered front to back to the visible objects
// under the point; a handler that answers true has handled it and stops the delivery.

#include <memory>

namespace qv {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  int id = 0;                 // one per finger; the mouse is finger 0
  double x = 0.0, y = 0.0;    // content units
  double xStart = 0.0, yStart = 0.0;  // where this finger went down, content units
  double timeMs = 0.0;        // game clock
  DisplayObject* target = nullptr;  // the object the event is being offered to; not owned
};

}  // namespace qv
