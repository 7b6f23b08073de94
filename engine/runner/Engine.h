#pragma once
// The engine aggregate: one object a test can create fresh, owning every platform piece.
// Nothing here is process-wide; two engines may live side by side (each with its own window or
// offscreen target).
//
// One frame (frame()) is a fixed 60 Hz step, phase by phase in this order: input, timers,
// transitions, frame listeners, physics step, contact events, services (network answers,
// audio), display update. Rendering is separate (render()): the windowed loop draws every
// frame, the headless loop only when a picture is asked for.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/ErrorGuard.h"
#include "engine/core/FrameListeners.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Timers.h"
#include "engine/core/Transitions.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"

namespace qv {

class AppEvents;
class Audio;
class Display;
class DocumentsFolder;
class Group;
class Http;
class Physics;
class SceneManager;
class Suspension;
class ControllerInput;
class WindowState;
struct ContentArea;
struct PlatformServices;

struct EngineOptions {
  int pixelWidth = 540, pixelHeight = 960;  // window or offscreen target, pixels
  bool headless = true;   // offscreen video, software renderer, no audio device
  std::uint64_t seed = 1;
  std::string title = "Quorvel";
  std::string assetRoot;  // the share folder (sprites/, sounds/, ...); "" when none
  std::string dataDir;    // the documents folder; "" for the platform's per-user default
  PlatformKind platform = PlatformKind::Desktop;
  bool echoLog = false;   // copy log lines to stderr
  // A window drawn by SDL's software renderer rather than OpenGL (headless always is).
  bool softwareRenderer = false;
  // A window's first frame's images, decoded while the window opens (see DisplayOptions).
  std::vector<std::string> firstFrameImages;
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // False when the display could not be opened (logged); the engine must not be run then.
  bool ok() const;
  const EngineOptions& options() const { return options_; }

  Log& log() { return log_; }
  Clock& clock() { return clock_; }
  Random& random() { return random_; }
  ErrorGuard& errors() { return errors_; }
  Timers& timers() { return timers_; }
  Transitions& transitions() { return transitions_; }
  FrameListeners& frameListeners() { return frameListeners_; }
  Input& input() { return input_; }
  Device& device() { return device_; }
  Display& display() { return *display_; }
  SceneManager& scenes() { return *scenes_; }
  Physics& physics() { return *physics_; }
  Audio& audio() { return *audio_; }
  Http& http() { return *http_; }
  DocumentsFolder& documents() { return *documents_; }
  // Leaderboards, cloud store, share sheet, analytics, haptics, open-URL (desktop versions).
  PlatformServices& services() { return *services_; }
  // Start, resume, resize and quit, fired by the loops.
  AppEvents& appEvents() { return *appEvents_; }
  // Whether the game is in the background (focus lost, minimised); the loops take no frames then.
  Suspension& suspension() { return *suspension_; }
  // The desktop window (fullscreen, stored size) and the game controllers: the windowed loop
  // sets them up; null headless and in tests.
  WindowState* windowState() { return windowState_.get(); }
  ControllerInput* controllers() { return controllers_.get(); }
  void setWindowState(std::unique_ptr<WindowState> w);
  void setControllers(std::unique_ptr<ControllerInput> c);
  // The root of the display tree; scene views live directly under it.
  Group& stage();
  std::shared_ptr<Group> stagePtr();
  const ContentArea& area() const;

  // Runs before the input phase of every frame with the new game time (ms): the script
  // runner and the harness queue their touches here.
  void setInputSource(std::function<void(double nowMs)> source) { inputSource_ = std::move(source); }
  // Work for the services phase (network answers, store and service callbacks), in order.
  void addServicePump(std::function<void(double nowMs)> pump) { servicePumps_.push_back(std::move(pump)); }

  // One fixed step of the game: advances the clock by one frame and runs every phase.
  void frame();
  // The same with a step of another length (ms): for tests of timing rules to the millisecond.
  void frame(double stepMs);
  void render();
  // The window changed size (window coordinates): the content area, whose size is fixed at
  // launch, is fitted into it anew and a resize event fired.
  void resize(int pixelWidth, int pixelHeight);

  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

 private:
  void deliverInput(double now);
  void runTimers();
  void runTransitions(double now);
  void runFrameListeners(double now);
  void stepPhysics();
  void deliverContacts();
  void runServices(double now);
  void advanceDisplay(double now);

  EngineOptions options_;
  // Declaration order is construction order: the log and guard come first and go last.
  Log log_;
  Clock clock_;
  Random random_;
  ErrorGuard errors_;
  Device device_;
  Timers timers_;
  Transitions transitions_;
  FrameListeners frameListeners_;
  Input input_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Http> http_;
  std::unique_ptr<DocumentsFolder> documents_;
  std::unique_ptr<PlatformServices> services_;
  std::unique_ptr<AppEvents> appEvents_;
  std::unique_ptr<Suspension> suspension_;
  std::unique_ptr<WindowState> windowState_;
  std::unique_ptr<ControllerInput> controllers_;
  std::unique_ptr<SceneManager> scenes_;
  std::function<void(double)> inputSource_;
  std::vector<std::function<void(double)>> servicePumps_;
  bool quit_ = false;
};

}  // namespace qv
