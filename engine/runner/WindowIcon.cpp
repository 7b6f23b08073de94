/*
 * Loads the picture from the share folder and hands it to SDL; an unreadable picture is logged and
 * answers false, so the caller can go on without an icon.
 */
#include "engine/runner/WindowIcon.h"

#include <SDL_image.h>

#include "engine/core/Log.h"

namespace qv {

bool WindowIcon::apply(SDL_Window* window, const std::string& shareDir, Log& log) {
  if (!window || shareDir.empty()) return false;
  const std::string path = shareDir + "/" + kFile;
  SDL_Surface* icon = IMG_Load(path.c_str());
  if (!icon) {
    log.write("No window icon: " + path + ": " + IMG_GetError());
    return false;
  }
  SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
  return true;
}

}  // namespace qv
