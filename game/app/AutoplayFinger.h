#pragma once
// The bot's one finger. Every touch goes into the engine's input queue under the finger's own
// id, exactly as the platform layer posts a real finger's, and arrives in the next frame's
// input phase. Besides single downs, moves and ups (the launches of a run), the finger makes
// gestures that run over several frames on their own: a button press (down, held, up on the
// clock) and a drag (down, a move a frame along a straight line, up).

#include "engine/display/Geometry.h"

namespace qv {
class Input;
}

namespace quorvel {

class AutoplayFinger {
 public:
  // The input is not owned and must outlive the finger.
  AutoplayFinger(qv::Input& input, int id) : input_(input), id_(id) {}

  int id() const { return id_; }
  bool isDown() const { return down_; }
  // A press or a drag is under way (it lifts by itself).
  bool gesturing() const { return gesture_ != Gesture::None; }
  // Where the finger is (or last was), content units.
  qv::Vec2 at() const { return at_; }
  // Game time (ms) of the last touch it posted; a long quiet spell wakes the watchdog.
  double lastTouchMs() const { return lastTouchMs_; }

  void down(qv::Vec2 p, double nowMs);
  void move(qv::Vec2 p, double nowMs);
  // Lifts where the finger is; nothing when it is up. Ends any gesture.
  void up(double nowMs);

  // A button press: down now, up holdMs later (ms of the game clock).
  void press(qv::Vec2 p, double nowMs, double holdMs);
  // A drag from `from` to `to` in `frames` moves, one a frame, then up.
  void drag(qv::Vec2 from, qv::Vec2 to, int frames, double nowMs);
  // Carries a gesture on by one frame; call once a frame before deciding anything else.
  void update(double nowMs);

 private:
  enum class Gesture { None, Press, Drag };
  void post(int phase, qv::Vec2 p, double nowMs);

  qv::Input& input_;
  int id_;
  bool down_ = false;
  qv::Vec2 at_;
  double lastTouchMs_ = 0;
  Gesture gesture_ = Gesture::None;
  double upAtMs_ = 0;                  // a press
  qv::Vec2 dragFrom_, dragTo_;         // a drag
  int dragFrames_ = 0, dragStep_ = 0;
};

}  // namespace quorvel
