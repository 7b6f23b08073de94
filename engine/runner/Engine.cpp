#include "engine/runner/Engine.h"

#include <SDL.h>

#include <filesystem>

#include "engine/audio/AlDevice.h"
#include "engine/audio/Audio.h"
#include "engine/core/Interrupt.h"
#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/net/Http.h"
#include "engine/physics/Physics.h"
#include "engine/input/ControllerInput.h"
#include "engine/runner/Suspension.h"
#include "engine/runner/WindowState.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/AppEvents.h"
#include "engine/services/PlatformServices.h"
#include "engine/storage/DocumentsFolder.h"

namespace qv {

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      errors_(log_),
      device_(clock_),
      timers_(clock_, errors_),
      transitions_(errors_),
      frameListeners_(errors_),
      input_(errors_) {
  log_.setEcho(options_.echoLog);
  device_.setPlatform(options_.platform);
  DisplayOptions d;
  d.pixelWidth = options_.pixelWidth;
  d.pixelHeight = options_.pixelHeight;
  d.headless = options_.headless;
  // Headless: the same pixels on every machine.
  if (options_.headless || options_.softwareRenderer) d.renderer = RendererKind::Software;
  d.title = options_.title;
  d.assetRoot = options_.assetRoot;
  d.decodeImagesOnFirstUse = options_.headless;
  d.decodeImagesBehind = !options_.headless;
  if (d.decodeImagesBehind) d.firstFrameImages = options_.firstFrameImages;
  // Headless draws straight into the window's memory: without this SDL would put an OpenGL
  // texture behind the software window surface, loading a GL driver for nothing.
  if (options_.headless) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  AudioOptions a;
  a.tryDevice = !options_.headless;
  // A window's sound output opens while the window and its renderer are made.
  std::shared_ptr<AlDeviceOpening> opening;
  if (a.tryDevice) opening = std::make_shared<AlDeviceOpening>(Audio::kChannels);
  display_ = std::make_unique<Display>(d, log_);
  physics_ = std::make_unique<Physics>(log_, errors_);
  audio_ = std::make_unique<Audio>(log_, a, std::move(opening));
  http_ = std::make_unique<Http>(errors_, log_);
  documents_ = std::make_unique<DocumentsFolder>(
      options_.dataDir.empty() ? DocumentsFolder::platformDefault()
                               : std::filesystem::path(options_.dataDir),
      log_);
  services_ = std::make_unique<PlatformServices>(PlatformServices::desktop(*documents_, log_));
  appEvents_ = std::make_unique<AppEvents>(errors_);
  suspension_ = std::make_unique<Suspension>(*audio_, *appEvents_, log_, clock_);
  scenes_ = std::make_unique<SceneManager>(display_->stagePtr(), errors_, log_);
  input_.setRoot(display_->stagePtr());
  transitions_.update(clock_.nowMs());
}

Engine::~Engine() {
  // Scenes first: their destroy events still reach timers, physics and audio.
  scenes_->removeAll();
  timers_.cancelAll();
  transitions_.cancelAll();
  frameListeners_.clear();
  scenes_.reset();
  input_.setRoot(nullptr);
  controllers_.reset();
  windowState_.reset();
  suspension_.reset();
  appEvents_.reset();
  services_.reset();
  http_.reset();  // joins its worker; answers still queued are dropped
  documents_.reset();
  audio_.reset();
  physics_.reset();
  display_.reset();
}

void Engine::setWindowState(std::unique_ptr<WindowState> w) { windowState_ = std::move(w); }
void Engine::setControllers(std::unique_ptr<ControllerInput> c) { controllers_ = std::move(c); }

bool Engine::ok() const { return display_ && display_->ok(); }

Group& Engine::stage() { return display_->stage(); }
std::shared_ptr<Group> Engine::stagePtr() { return display_->stagePtr(); }
const ContentArea& Engine::area() const { return display_->area(); }

void Engine::frame() { frame(kFrameMs); }

void Engine::frame(double stepMs) {
  clock_.step(stepMs);
  const double now = clock_.nowMs();
  // After a SIGINT or SIGTERM the rest of the frame is skipped: the loop then closes the game.
  const auto phase = [](auto&& run) {
    if (!Interrupt::requested()) run();
  };
  phase([&] { deliverInput(now); });
  phase([&] { runTimers(); });
  phase([&] { runTransitions(now); });
  phase([&] { runFrameListeners(now); });
  phase([&] { stepPhysics(); });
  phase([&] { deliverContacts(); });
  phase([&] { runServices(now); });
  phase([&] { advanceDisplay(now); });
}

void Engine::deliverInput(double now) {
  if (inputSource_) errors_.run([&] { inputSource_(now); });
  input_.deliverQueued(now);
}

void Engine::runTimers() { timers_.update(); }
void Engine::runTransitions(double now) { transitions_.update(now); }
void Engine::runFrameListeners(double now) { frameListeners_.update(now); }
void Engine::stepPhysics() { physics_->step(); }
void Engine::deliverContacts() { physics_->dispatchContacts(); }

void Engine::runServices(double now) {
  http_->poll();  // finished requests answer here, on the game thread
  for (auto& pump : servicePumps_) errors_.run([&] { pump(now); });
  // End-of-sound callbacks run from here; one that throws is reported and the rest stay queued
  // for the next frame.
  errors_.run([&] { audio_->update(now); });
}

void Engine::advanceDisplay(double now) {
  // Frame animations call their end callbacks from here; one that throws is reported like any
  // other escaped error. The rest of the tree catches up on the next frame (animations follow
  // the clock, not a frame count).
  errors_.run([&] { display_->update(now); });
}

void Engine::render() { display_->render(); }

void Engine::resize(int pixelWidth, int pixelHeight) {
  display_->resize(pixelWidth, pixelHeight);
  appEvents_->fire(AppEvent{AppEventType::Resize, pixelWidth, pixelHeight});
}

}  // namespace qv
