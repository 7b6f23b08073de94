/*
 * Plays game controllers as one simulated finger and a "back" key. handle() records what button A
 * and the left stick do, then update() compares the finger that state asks for with the one now
 * down and posts the touches that lead from one to the other. The pad that last took the finger is
 * its owner, and a stick on another pad is ignored while the finger is down.
 */
#include "engine/input/ControllerInput.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace qv {

namespace {

double axisValue(Sint16 raw) {
  // The raw range is lopsided: -32768 / 32767 falls just below -1, hence the clamp.
  const double v = raw / 32767.0;
  return std::clamp(v, -1.0, 1.0);
}

}  // namespace

ControllerInput::ControllerInput(Input& input, Log& log, PointFn point)
    : input_(input), log_(log), point_(std::move(point)) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log_.write(std::string("Game controllers unavailable: ") + SDL_GetError());
    return;
  }
  // Tells the destructor that the subsystem was started and has to be quit.
  ok_ = true;
  // Plugged in before the start: SDL also queues an added event for each, which open() skips.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

ControllerInput::~ControllerInput() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void ControllerInput::open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // Pads are keyed by instance id, which stays with a device while it is connected; device indices
  // shift as others come and go.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || pads_.count(id)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    log_.write(std::string("Game controller not opened: ") + SDL_GetError());
    return;
  }
  pads_[id] = pad;
  const char* name = SDL_GameControllerName(pad);
  log_.write(std::string("Game controller connected: ") + (name ? name : "unnamed"));
}

void ControllerInput::close(SDL_JoystickID id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  const char* name = SDL_GameControllerName(it->second);
  log_.write(std::string("Game controller disconnected: ") + (name ? name : "unnamed"));
  SDL_GameControllerClose(it->second);
  pads_.erase(it);
  if (owner_ == id) {
    // Letting go of everything before update() makes it post Ended, so unplugging a pad in
    // mid-press does not leave the finger down.
    aHeld_ = false;
    stickX_ = stickY_ = 0;
    update();
    owner_ = -1;
  }
}

Vec2 ControllerInput::stickOffset() const {
  const double dead = kDeadZone / 32767.0;
  // The dead zone is round, judged on both axes together. Past it the offset is not rescaled: a
  // stick at (0.6, 0.8) gives 0.6 and 0.8 of kReach.
  if (std::hypot(stickX_, stickY_) < dead) return {0, 0};
  return {stickX_ * kReach, stickY_ * kReach};
}

void ControllerInput::update() {
  const Vec2 off = stickOffset();
  const bool stickOut = off.x != 0 || off.y != 0;
  const bool wantDown = aHeld_ || stickOut;
  if (wantDown && !fingerDown_) {
    // Asked for once per press; the stick then moves the finger around this fixed point. With the
    // stick already out, Began is posted here and Moved follows below in the same call, so a swipe
    // starts at the anchor.
    anchor_ = point_ ? point_() : Vec2{0, 0};
    at_ = anchor_;
    input_.postTouch(TouchPhase::Began, kTouchId, at_.x, at_.y);
    fingerDown_ = true;
  }
  if (!fingerDown_) return;
  if (!wantDown) {
    // Lifts where the finger last was: a stick springing back without A held ends the swipe there,
    // while with A held the finger returns to the anchor.
    input_.postTouch(TouchPhase::Ended, kTouchId, at_.x, at_.y);
    fingerDown_ = false;
    return;
  }
  const Vec2 next{anchor_.x + off.x, anchor_.y + off.y};
  if (next.x != at_.x || next.y != at_.y) {
    at_ = next;
    input_.postTouch(TouchPhase::Moved, kTouchId, at_.x, at_.y);
  }
}

bool ControllerInput::handle(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device `which` is a device index, for a removed one the instance id, as
      // open() and close() expect.
      open(ev.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(ev.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_B) {
        input_.postKey("back", down ? KeyPhase::Down : KeyPhase::Up);
        return true;
      }
      if (ev.cbutton.button != SDL_CONTROLLER_BUTTON_A) return false;
      if (down) {
        // A fresh press is a fresh tap, even while the stick is still swiping.
        if (fingerDown_) {
          // With the finger marked up, update() posts a new Began at a newly asked point.
          input_.postTouch(TouchPhase::Ended, kTouchId, at_.x, at_.y);
          fingerDown_ = false;
        }
        owner_ = ev.cbutton.which;
        aHeld_ = true;
      } else if (owner_ == ev.cbutton.which) {
        // Reached for the owner's release only; another pad letting go of A changes nothing. The
        // finger stays down if the stick is still out.
        aHeld_ = false;
      }
      update();
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto axis = ev.caxis.axis;
      if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return false;
      if (fingerDown_ && owner_ != ev.caxis.which) return true;  // another pad has the finger
      owner_ = ev.caxis.which;
      (axis == SDL_CONTROLLER_AXIS_LEFTX ? stickX_ : stickY_) = axisValue(ev.caxis.value);
      update();
      return true;
    }
    default:
      return false;
  }
}

nlohmann::json ControllerInput::state() const {
  nlohmann::json names = nlohmann::json::array();
  for (const auto& [id, pad] : pads_) {
    const char* n = SDL_GameControllerName(pad);
    names.push_back(n ? n : "unnamed");
  }
  // Stays null while no finger is down.
  nlohmann::json finger = nullptr;
  if (fingerDown_) finger = {{"x", at_.x}, {"y", at_.y}};
  return {{"connected", names}, {"finger", finger}};
}

}  // namespace qv
