#pragma once
// Single owners of the SDL handles the display holds: the video subsystem (SDL counts its
// starts, so several displays in one process are fine), the window and the renderer.

#include <SDL.h>

#include <memory>

namespace qv {

class SdlVideo {
 public:
  // offscreen: use SDL's offscreen driver unless SDL_VIDEODRIVER already names one.
  explicit SdlVideo(bool offscreen) {
    if (offscreen && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  ~SdlVideo() { if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

struct SdlWindowDestroy { void operator()(SDL_Window* w) const { if (w) SDL_DestroyWindow(w); } };
struct SdlRendererDestroy { void operator()(SDL_Renderer* r) const { if (r) SDL_DestroyRenderer(r); } };
struct SdlSurfaceFree { void operator()(SDL_Surface* s) const { if (s) SDL_FreeSurface(s); } };
using WindowHandle = std::unique_ptr<SDL_Window, SdlWindowDestroy>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlRendererDestroy>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlSurfaceFree>;

}  // namespace qv
