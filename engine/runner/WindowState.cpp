/*
 * Carries the window's windowed size and fullscreen flag from one launch to the next, and switches
 * between the two modes. load reads the stored file and parse checks it; the constructor takes the
 * result, shrinks a window that is too large and enters fullscreen last. From then on handle keeps
 * the windowed size up to date, and save writes it together with the mode.
 */
#include "engine/runner/WindowState.h"

#include <SDL_stdinc.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace qv {

namespace {

constexpr std::size_t kMaxFileBytes = 4096;  // a few numbers; anything longer is not ours

// Reads the number as 64 bits before the range check, so one too large for an int is refused, not
// cut short. 160 and 16384 pass, 159 and 800.0 do not; out is written only on success.
bool saneSide(const nlohmann::json& v, int& out) {
  if (!v.is_number_integer()) return false;
  const auto n = v.get<std::int64_t>();
  if (n < WindowState::kMinSide || n > WindowState::kMaxSide) return false;
  out = static_cast<int>(n);
  return true;
}

}  // namespace

void WindowState::announceAppId() {
  // The 0 tells SDL not to overwrite a variable that is already set.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
}

std::optional<StoredWindow> WindowState::parse(const std::string& text, std::string& why) {
  // The false turns exceptions off: broken text comes back as a discarded value, tested next.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  StoredWindow w;
  // contains is asked first because doc is const, and [] on a const object must not be given a
  // missing key.
  if (!doc.contains("width") || !saneSide(doc["width"], w.width) || !doc.contains("height") ||
      !saneSide(doc["height"], w.height)) {
    why = "width and height must be whole numbers from " + std::to_string(kMinSide) + " to " +
          std::to_string(kMaxSide);
    return std::nullopt;
  }
  // The flag is optional: a file without it means a windowed start, but a value of the wrong type
  // rejects the whole file.
  if (doc.contains("fullscreen")) {
    if (!doc["fullscreen"].is_boolean()) {
      why = "fullscreen must be true or false";
      return std::nullopt;
    }
    w.fullscreen = doc["fullscreen"].get<bool>();
  }
  return w;
}

std::string WindowState::serialise(const StoredWindow& w) {
  return nlohmann::json{{"width", w.width}, {"height", w.height}, {"fullscreen", w.fullscreen}}
             .dump(2) +
         "\n";
}

std::optional<StoredWindow> WindowState::load(const std::filesystem::path& dataDir,
                                              std::string& why) {
  why.clear();
  const auto path = dataDir / kFileName;
  std::error_code ec;
  // With ec a failed lookup does not throw; it counts as no file and leaves why empty.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::string error;
  const auto text = AtomicFile::read(path, error, kMaxFileBytes);
  if (!text) {
    why = "Window size not restored: " + error;
    return std::nullopt;
  }
  auto w = parse(*text, error);
  if (!w) why = "Window size not restored: " + std::string(kFileName) + ": " + error;
  return w;
}

WindowState::WindowState(SDL_Window* window, Log& log, const std::optional<StoredWindow>& restored)
    : window_(window), log_(log) {
  if (!window_) return;
  // The order matters: fit, then measure, then go fullscreen. The size remembered must be the
  // windowed one, after any shrinking, and SDL would report the fullscreen size later.
  if (restored) fitToScreen();
  SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  if (restored && restored->fullscreen) setFullscreen(true);
}

void WindowState::fitToScreen() {
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_Rect usable;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 ||
      usable.h <= 0)
    return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= usable.w && h <= usable.h) return;
  // The smaller ratio makes both sides fit: 2560x1440 on a usable 1920x1200 gives min(0.75, 0.83)
  // = 0.75, so 1920x1080. The floor of 1 below keeps a very thin window from losing a side.
  const double k = std::min(static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h);
  const int fw = std::max(1, static_cast<int>(std::floor(w * k)));
  const int fh = std::max(1, static_cast<int>(std::floor(h * k)));
  log_.write("Window " + std::to_string(w) + "x" + std::to_string(h) + " is larger than the screen: " +
             std::to_string(fw) + "x" + std::to_string(fh));
  SDL_SetWindowSize(window_, fw, fh);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

bool WindowState::isToggleKey(const SDL_Event& ev) {
  if (ev.type != SDL_KEYDOWN) return false;
  const SDL_Keycode k = ev.key.keysym.sym;
  if (k == SDLK_F11) return true;
  return (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (ev.key.keysym.mod & KMOD_ALT) != 0;
}

bool WindowState::handle(const SDL_Event& ev) {
  if (isToggleKey(ev)) {
    // A held key sends repeated key downs; they are swallowed too but toggle nothing, so the mode
    // changes once per press.
    if (!ev.key.repeat) toggleFullscreen();
    return true;
  }
  // The key up of a toggle is swallowed as well, so the game never sees half a key.
  if (ev.type == SDL_KEYUP &&
      (ev.key.keysym.sym == SDLK_F11 ||
       ((ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER) &&
        (ev.key.keysym.mod & KMOD_ALT) != 0)))
    return true;
  // Fullscreen, minimised and maximised sizes are not the one to go back to, so they leave the
  // remembered size alone. The event still goes on to the game, hence the false below.
  if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window_ &&
      !fullscreen() && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  }
  return false;
}

bool WindowState::fullscreen() const {
  // SDL's desktop flag includes the plain fullscreen bit, so either kind of fullscreen counts.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool WindowState::setFullscreen(bool on) {
  if (!window_) return false;
  if (on == fullscreen()) return true;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log_.write(std::string("Fullscreen could not be ") + (on ? "entered: " : "left: ") +
               SDL_GetError());
    return false;
  }
  log_.write(on ? "Fullscreen on" : "Fullscreen off");
  return true;
}

StoredWindow WindowState::current() const {
  return {windowedW_, windowedH_, fullscreen()};
}

bool WindowState::save(const std::filesystem::path& dataDir) const {
  // parse would refuse a side under kMinSide at the next launch, so whatever file is there stays
  // untouched.
  if (!window_ || windowedW_ < kMinSide || windowedH_ < kMinSide) return false;
  std::error_code ec;
  // ec is not looked at: the result of the write below decides.
  std::filesystem::create_directories(dataDir, ec);
  std::string error;
  if (!AtomicFile::write(dataDir / kFileName, serialise(current()), error)) {
    log_.write("Window size not saved: " + error);
    return false;
  }
  return true;
}

nlohmann::json WindowState::state() const {
  const StoredWindow w = current();
  return {{"fullscreen", w.fullscreen}, {"windowedWidth", w.width}, {"windowedHeight", w.height}};
}

}  // namespace qv
