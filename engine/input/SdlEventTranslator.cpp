/*
 * Each SDL event is filtered against what is already held, converted to content units or a key
 * name, and posted to the Input's queue; no handler runs from here. mouseDown_ and fingers_ carry
 * the state between events, so events must come in SDL's order.
 */
#include "engine/input/SdlEventTranslator.h"

#include <cctype>
#include <string>

#include "engine/input/Input.h"

namespace qv {

SdlEventTranslator::SdlEventTranslator(Input& input, ToContent toContent, bool simulator)
    : input_(input), toContent_(std::move(toContent)), simulator_(simulator) {}

const char* SdlEventTranslator::keyName(SDL_Keycode key, bool simulator) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return "back";
    // "deleteBack" is not empty, so translate does not go on to SDL's own name for the key.
    case SDLK_BACKSPACE: return simulator ? "back" : "deleteBack";
    case SDLK_VOLUMEUP: return "volumeUp";
    case SDLK_VOLUMEDOWN: return "volumeDown";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    default: return "";
  }
}

// With ids 1 and 2 held, lifting the first frees 1, and the next new finger gets 1 while the other
// keeps 2.
int SdlEventTranslator::fingerId(SDL_FingerID finger, bool lifting) {
  auto it = fingers_.find(finger);
  int id = 0;
  if (it != fingers_.end()) {
    id = it->second;
  } else {
    // The smallest id from 1 that no finger holds.
    for (id = 1;; ++id) {
      bool used = false;
      for (const auto& kv : fingers_) used |= kv.second == id;
      if (!used) break;
    }
    fingers_[finger] = id;
  }
  if (lifting) fingers_.erase(finger);
  return id;
}

bool SdlEventTranslator::translate(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return false;
      bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      // A repeated press, or a release whose press was forgotten when the window lost focus, posts
      // nothing.
      if (down == mouseDown_) return false;
      mouseDown_ = down;
      Vec2 p = toContent_(ev.button.x, ev.button.y);
      input_.postTouch(down ? TouchPhase::Began : TouchPhase::Ended, 0, p.x, p.y);
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
      Vec2 p = toContent_(ev.motion.x, ev.motion.y);
      input_.postTouch(TouchPhase::Moved, 0, p.x, p.y);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      bool up = ev.type == SDL_FINGERUP;
      // A motion must not claim an id: a finger still sliding after a focus loss stays silent
      // until it goes down again.
      if (!up && ev.type == SDL_FINGERMOTION && !fingers_.count(ev.tfinger.fingerId)) return false;
      int id = fingerId(ev.tfinger.fingerId, up);
      // SDL gives finger positions as 0 to 1, so 0.5 in a window 1080 wide is pixel 540. Until
      // setWindowSize is called the size is 1 by 1.
      Vec2 p = toContent_(ev.tfinger.x * windowW_, ev.tfinger.y * windowH_);
      TouchPhase phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                         : up                      ? TouchPhase::Ended
                                                   : TouchPhase::Moved;
      input_.postTouch(phase, id, p.x, p.y);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so a held key gives one Down.
      if (ev.key.repeat) return false;
      std::string name = keyName(ev.key.keysym.sym, simulator_);
      if (name.empty()) {
        name = SDL_GetKeyName(ev.key.keysym.sym);
        // The cast matters: tolower is undefined for negative values, which bytes of a non-ASCII
        // key name can be.
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.empty()) return false;
      }
      input_.postKey(name, ev.type == SDL_KEYDOWN ? KeyPhase::Down : KeyPhase::Up);
      return true;
    }
    case SDL_WINDOWEVENT: {
      if (ev.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
      // Lost mid-touch, the ups may never come: every finger down ends cancelled, and the
      // mouse and fingers start afresh, so the next press is not taken for one still held.
      mouseDown_ = false;
      fingers_.clear();
      input_.postCancelAll();
      return true;
    }
    default: return false;
  }
}

}  // namespace qv
