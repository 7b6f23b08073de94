#pragma once
// The window's icon (title bars, task switchers): the game's face from the share folder,
// icons/quorvel-128.png, the same picture the desktop entry installs.

#include <SDL_video.h>

#include <string>

namespace qv {

class Log;

class WindowIcon {
 public:
  static constexpr const char* kFile = "icons/quorvel-128.png";
  // False (logged) when there is no window or the picture could not be read.
  static bool apply(SDL_Window* window, const std::string& shareDir, Log& log);
};

}  // namespace qv
