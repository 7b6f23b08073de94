/*
 * Turns the bot's taps, presses and drags into touches posted to the engine's input. down(),
 * move() and up() post at once; press() and drag() only land the finger, and update(), called
 * every frame, carries them through to the lift.
 */
#include "game/app/AutoplayFinger.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/input/TouchEvent.h"

namespace quorvel {

void AutoplayFinger::post(int phase, qv::Vec2 p, double nowMs) {
  input_.postTouch(static_cast<qv::TouchPhase>(phase), id_, p.x, p.y);
  at_ = p;
  lastTouchMs_ = nowMs;
}

void AutoplayFinger::down(qv::Vec2 p, double nowMs) {
  if (down_) up(nowMs);  // a finger lands once; a second down would be a new touch anyway
  post(static_cast<int>(qv::TouchPhase::Began), p, nowMs);
  down_ = true;
}

void AutoplayFinger::move(qv::Vec2 p, double nowMs) {
  if (!down_) return;
  post(static_cast<int>(qv::TouchPhase::Moved), p, nowMs);
}

void AutoplayFinger::up(double nowMs) {
  gesture_ = Gesture::None;
  if (!down_) return;
  post(static_cast<int>(qv::TouchPhase::Ended), at_, nowMs);
  down_ = false;
}

void AutoplayFinger::press(qv::Vec2 p, double nowMs, double holdMs) {
  down(p, nowMs);
  // Set after down(), which may call up() and so clear the gesture.
  gesture_ = Gesture::Press;
  upAtMs_ = nowMs + holdMs;
}

void AutoplayFinger::drag(qv::Vec2 from, qv::Vec2 to, int frames, double nowMs) {
  down(from, nowMs);
  gesture_ = Gesture::Drag;
  dragFrom_ = from;
  dragTo_ = to;
  dragFrames_ = std::max(1, frames);
  dragStep_ = 0;
}

void AutoplayFinger::update(double nowMs) {
  switch (gesture_) {
    case Gesture::None: return;
    case Gesture::Press:
      if (nowMs >= upAtMs_) up(nowMs);
      return;
    case Gesture::Drag: {
      // With 4 frames the finger moves a quarter of the way on each update and lifts on the fifth,
      // so it reaches the end point before it is released.
      if (dragStep_ >= dragFrames_) {
        up(nowMs);
        return;
      }
      ++dragStep_;
      const double f = static_cast<double>(dragStep_) / dragFrames_;
      move({dragFrom_.x + (dragTo_.x - dragFrom_.x) * f, dragFrom_.y + (dragTo_.y - dragFrom_.y) * f}, nowMs);
      return;
    }
  }
}

}  // namespace quorvel
