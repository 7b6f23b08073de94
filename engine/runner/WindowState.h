#pragma once
// The desktop window's own state: F11 or Alt+Enter switch between the window and fullscreen on
// the desktop's own resolution (the content area letterboxed into it, as for any size), and
// the window's size and mode are kept between launches in "window.json" of the documents
// folder. A stored file that is broken or names an absurd size is ignored (logged); a window
// restored larger than the screen it opens on is shrunk to fit, its shape kept.

#include <SDL_events.h>
#include <SDL_video.h>

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace qv {

class Log;

struct StoredWindow {
  int width = 0, height = 0;  // the window's size when windowed, window coordinates
  bool fullscreen = false;
};

class WindowState {
 public:
  static constexpr const char* kFileName = "window.json";
  static constexpr int kMinSide = 160;     // a window smaller than this is not worth restoring
  static constexpr int kMaxSide = 16384;   // nor one larger than this

  // The application id the desktop entry and the metainfo are named by.
  static constexpr const char* kAppId = "org.quorvel.Quorvel";
  // Before the window opens: the window class (X11) and app id (Wayland) are set to kAppId,
  // so a desktop matches the window to its entry and icon. What the user set is kept.
  static void announceAppId();

  // The stored window from the file's text; nullopt, with why, when it is not a sane one.
  static std::optional<StoredWindow> parse(const std::string& text, std::string& why);
  static std::string serialise(const StoredWindow& stored);
  // The stored window of a documents folder; nullopt when there is none (why empty) or it is
  // not sane (why says so).
  static std::optional<StoredWindow> load(const std::filesystem::path& dataDir, std::string& why);

  // The window is not owned. restored: its size came from the stored file, so it is fitted to
  // the screen, and it goes fullscreen when it was left so.
  WindowState(SDL_Window* window, Log& log, const std::optional<StoredWindow>& restored = {});
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;

  // F11 and Alt+Enter (key down, not repeats) toggle fullscreen; size changes of the window
  // are remembered while it is windowed. Answers whether the event was a toggle key, which
  // then goes no further.
  bool handle(const SDL_Event& event);
  static bool isToggleKey(const SDL_Event& event);

  bool fullscreen() const;
  // False (logged) when SDL refused the change.
  bool setFullscreen(bool on);
  bool toggleFullscreen() { return setFullscreen(!fullscreen()); }

  StoredWindow current() const;
  // Writes the window to the documents folder; false, logged, when it could not.
  bool save(const std::filesystem::path& dataDir) const;

  // For QA state files: fullscreen, and the windowed size that would be stored.
  nlohmann::json state() const;

 private:
  void fitToScreen();

  SDL_Window* window_;
  Log& log_;
  int windowedW_ = 0, windowedH_ = 0;
};

}  // namespace qv
