#pragma once
// Turns SDL mouse, finger and key events into queued touches and keys of an Input; the window
// losing focus cancels every touch in progress.
// The mouse is finger 0 (only while its left button is down); each SDL finger gets a small
// id of its own from 1 up, reused once it lifts. Mouse events that SDL synthesises from
// fingers are ignored, so a touch screen does not deliver every touch twice.

#include <SDL.h>

#include <functional>
#include <map>

#include "engine/display/Geometry.h"

namespace qv {

class Input;

class SdlEventTranslator {
 public:
  // Window pixels to content units.
  using ToContent = std::function<Vec2(double pixelX, double pixelY)>;

  // Neither is owned. simulator: Backspace acts as the back key.
  SdlEventTranslator(Input& input, ToContent toContent, bool simulator = false);

  // The window's size in pixels, for SDL's normalised finger positions.
  void setWindowSize(int pixelW, int pixelH) { windowW_ = pixelW; windowH_ = pixelH; }
  void setSimulator(bool on) { simulator_ = on; }

  // Answers whether the event was a touch or key it queued.
  bool translate(const SDL_Event& ev);

  // The key name used by key events ("back", "volumeUp", "left", ...; "" for none).
  static const char* keyName(SDL_Keycode key, bool simulator);

 private:
  int fingerId(SDL_FingerID finger, bool lifting);

  Input& input_;
  ToContent toContent_;
  bool simulator_;
  bool mouseDown_ = false;
  int windowW_ = 1, windowH_ = 1;
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace qv
