#pragma once
// The OpenGL driver's libraries, opened on a worker thread of their own while the game thread
// connects to the display server, so that the two overlap on two cores. Loading the driver
// (the GL dispatcher, the GLX vendor library and Mesa's DRI driver with LLVM behind it) is most
// of the time a window takes to open; when SDL opens the same files for the window, the
// dynamic loader finds them loaded and only counts a reference.
//
// Nothing depends on it: a file that cannot be opened ahead is simply opened (or not) by SDL
// as before, and the window falls back to the software renderer as it always did. The worker
// must start after SDL has opened its own libraries at its start (D-Bus): the dynamic loader
// serialises every load, so a driver load begun first would hold SDL's start up instead.

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qv {

class GlDriverPreload {
 public:
  // What an OpenGL window on this system will load, from the environment as SDL and the GL
  // libraries read it: SDL_OPENGL_LIBRARY (else libGL.so.1), the GLX vendor named by
  // __GLX_VENDOR_LIBRARY_NAME (else Mesa's) and, for Mesa, its DRI driver (swrast_dri.so, or
  // MESA_LOADER_DRIVER_OVERRIDE's) found on LIBGL_DRIVERS_PATH or in the dri/ folder beside
  // Mesa's GLX library. Every gallium driver of one Mesa is the same library, so opening the
  // software one covers a GPU's as well. In load order; the driver only when the file exists.
  static std::vector<std::string> defaultFiles();

  // Starts opening the files, in order, on a worker; then runs `then` there (work that would
  // otherwise compete with the driver's loading for the second core), if given.
  explicit GlDriverPreload(std::vector<std::string> files, std::function<void()> then = {});
  // Waits for the worker, then lets go of the files (whoever opened them since keeps them).
  ~GlDriverPreload();
  GlDriverPreload(const GlDriverPreload&) = delete;
  GlDriverPreload& operator=(const GlDriverPreload&) = delete;

  // Waits for the worker: one line for each file that could not be opened, with the loader's
  // reason; empty when all were.
  std::vector<std::string> finish();

 private:
  void run();

  const std::vector<std::string> files_;
  std::function<void()> then_;
  std::vector<void*> handles_;       // written by the worker until joined
  std::vector<std::string> failed_;  // written by the worker until joined
  std::thread worker_;
};

}  // namespace qv
