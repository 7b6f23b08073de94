#pragma once
// One key event. Names: "back" (Escape, Android back; Backspace in simulator mode),
// "volumeUp", "volumeDown", "up", "down", "left", "right"; other keys by their SDL name in
// lower case ("space", "a").

#include <string>

namespace qv {

enum class KeyPhase { Down, Up };

struct KeyEvent {
  std::string keyName;
  KeyPhase phase = KeyPhase::Down;
  double timeMs = 0.0;  // game clock
};

}  // namespace qv
