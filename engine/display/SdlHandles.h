#pragma once
// Single owners of the SDL handles the display holds: the video subsystem (SDL counts its
// starts, so several displays in one process are fine), the window and the renderer.

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace qv {

class SdlVideo {
 public:
  // offscreen: use SDL's offscreen driver unless SDL_VIDEODRIVER already names one.
  // The driver hint steers only this start: left set, it would give a later windowed display in
  // the same process the offscreen driver too.
  // For a window, beforeVideo runs once SDL has started its events (and opened the libraries it
  // opens at its start) and before the video driver connects to the display server; the
  // headless start does not run it.
  explicit SdlVideo(bool offscreen, const std::function<void()>& beforeVideo = {}) {
    if (!offscreen || SDL_getenv("SDL_VIDEODRIVER")) {
      if (beforeVideo) {
        events_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
        beforeVideo();
      }
      ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      return;
    }
    const char* before = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const std::string saved = before ? before : "";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (before) SDL_SetHint(SDL_HINT_VIDEODRIVER, saved.c_str());
    else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  ~SdlVideo() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (events_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool events_ = false;  // started on their own, ahead of the video
};

struct SdlWindowDestroy { void operator()(SDL_Window* w) const { if (w) SDL_DestroyWindow(w); } };
struct SdlRendererDestroy { void operator()(SDL_Renderer* r) const { if (r) SDL_DestroyRenderer(r); } };
struct SdlSurfaceFree { void operator()(SDL_Surface* s) const { if (s) SDL_FreeSurface(s); } };
using WindowHandle = std::unique_ptr<SDL_Window, SdlWindowDestroy>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlRendererDestroy>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlSurfaceFree>;

}  // namespace qv
