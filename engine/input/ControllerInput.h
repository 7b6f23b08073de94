#pragma once
// Game controllers as a finger: the A button is a tap where the game points (its character,
// else the button in front), the left stick a swipe from that point (pushed sideways it
// steers, as a finger sliding after the tap does), B the back key. Controllers come and go
// while the game runs; one unplugged mid-touch lifts its finger.
//
// All controllers share one finger, kTouchId (SDL's fingers count from 1 and the mouse is 0).

#include <SDL.h>

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/display/Geometry.h"

namespace qv {

class Input;
class Log;

class ControllerInput {
 public:
  // Where A taps and the stick's swipe starts, content units.
  using PointFn = std::function<Vec2()>;
  static constexpr int kTouchId = 90;
  static constexpr int kDeadZone = 8000;  // of the axis' 32767: a resting stick drifts this much
  static constexpr double kReach = 120;   // content units the finger slides at full deflection

  // Neither input nor log is owned; both must outlive this. Opens SDL's controller subsystem
  // and every controller already plugged in.
  ControllerInput(Input& input, Log& log, PointFn point);
  ~ControllerInput();
  ControllerInput(const ControllerInput&) = delete;
  ControllerInput& operator=(const ControllerInput&) = delete;

  bool ok() const { return ok_; }
  // Takes controller events (added, removed, buttons, axes). Answers whether it was one.
  bool handle(const SDL_Event& event);

  std::size_t connected() const { return pads_.size(); }
  bool fingerDown() const { return fingerDown_; }

  // For QA state files: the controllers by name, the finger and where it is.
  nlohmann::json state() const;

 private:
  void open(int deviceIndex);
  void close(SDL_JoystickID id);
  void update();
  Vec2 stickOffset() const;

  Input& input_;
  Log& log_;
  PointFn point_;
  bool ok_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;  // owned; closed by close()
  SDL_JoystickID owner_ = -1;  // the controller moving the finger
  bool aHeld_ = false;
  double stickX_ = 0, stickY_ = 0;  // -1 .. 1
  bool fingerDown_ = false;
  Vec2 anchor_{}, at_{};
};

}  // namespace qv
