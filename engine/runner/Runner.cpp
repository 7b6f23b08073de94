#include "engine/runner/Runner.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Interrupt.h"
#include "engine/device/Device.h"
#include "engine/display/ContentArea.h"
#include "engine/display/Display.h"
#include "engine/input/ControllerInput.h"
#include "engine/input/SdlEventTranslator.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/Engine.h"
#include "engine/runner/FrameTimes.h"
#include "engine/runner/Game.h"
#include "engine/runner/Recorder.h"
#include "engine/runner/ScriptRunner.h"
#include "engine/runner/Suspension.h"
#include "engine/runner/WindowIcon.h"
#include "engine/runner/WindowState.h"
#include "engine/services/AppEvents.h"
#include "engine/storage/DocumentsFolder.h"

namespace qv {

namespace {

constexpr int kMaxCatchUpFrames = 5;  // after a stall the game slows down rather than jumps
constexpr int kSuspendedWaitMs = 100;  // in the background the loop only redraws, this often

// A QA run is over when its script has quit or failed.
bool scriptEnded(const ScriptRunner* s) { return s && (s->quitRequested() || s->error()); }

// SIGINT or SIGTERM ends the game like a quit: the loop stops, the game saves and closes.
bool interrupted(Engine& engine) {
  if (!Interrupt::requested()) return false;
  if (!engine.quitRequested()) {
    engine.log().write(std::string("Interrupted by ") + Interrupt::signalName() + ": saving and closing");
    engine.requestQuit();
  }
  return true;
}

}  // namespace

std::string Runner::shareDir(const std::string& buildTimeDir) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("QV_SHARE_DIR"); env && *env) return env;
  if (char* base = SDL_GetBasePath()) {
    fs::path p = fs::path(base) / ".." / "share" / "quorvel";
    SDL_free(base);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return fs::weakly_canonical(p, ec).string();
  }
  return buildTimeDir;
}

std::string Runner::dataDir(const std::string& requested) {
  return requested.empty() ? DocumentsFolder::platformDefault().string() : requested;
}

int Runner::main(int argc, char** argv, Game& game, const std::string& buildShareDir) {
  CommandLineResult cl = CommandLine::parse(argc, argv);
  if (cl.help) {
    std::fputs(CommandLine::usage(), stdout);
    return 0;
  }
  if (!cl.ok()) {
    std::fprintf(stderr, "quorvel: %s\n%s", cl.error.c_str(), CommandLine::usage());
    return 2;
  }
  cl.options.buildShareDir = buildShareDir;
  return run(cl.options, game);
}

std::string Runner::applyRecordingHeader(RunnerOptions& o) {
  const std::vector<std::string> flags = Recorder::headerFlags(o.scriptPath);
  if (flags.empty()) return "";
  for (const std::string& f : flags) {
    const std::string name = f.substr(0, f.find('='));
    if (name.rfind("--", 0) == 0 && !Recorder::headerFlagAllowed(name))
      return "a recording's header may not carry " + name;
  }
  CommandLineResult header = CommandLine::parse(flags);
  if (!header.ok() || header.help) return "the recording's header: " + header.error;
  const RunnerOptions& h = header.options;
  if (!o.seed) o.seed = h.seed;
  if (!o.sizeGiven && h.sizeGiven) {
    o.pixelWidth = h.pixelWidth;
    o.pixelHeight = h.pixelHeight;
  }
  if (!o.platform) o.platform = h.platform;
  if (!o.clockLocalSeconds) o.clockLocalSeconds = h.clockLocalSeconds;
  if (o.language.empty()) o.language = h.language;
  return "";
}

int Runner::run(const RunnerOptions& given, Game& game) {
  RunnerOptions o = given;
  // The script is read before anything opens, so a broken one fails fast.
  ScriptParseResult script;
  if (!o.scriptPath.empty()) {
    script = Script::load(o.scriptPath);
    if (!script.ok()) {
      std::fprintf(stderr, "quorvel: %s: %s\n", o.scriptPath.c_str(), script.error.c_str());
      return 2;
    }
    if (std::string why = applyRecordingHeader(o); !why.empty()) {
      std::fprintf(stderr, "quorvel: %s: %s\n", o.scriptPath.c_str(), why.c_str());
      return 2;
    }
  }
  std::unique_ptr<FrameTimes> frameTimes;
  if (!o.frameTimesPath.empty()) {
    frameTimes = std::make_unique<FrameTimes>(o.frameTimesPath);
    if (!frameTimes->ok()) {
      std::fprintf(stderr, "quorvel: cannot write the frame times \"%s\"\n", o.frameTimesPath.c_str());
      return 2;
    }
  }
  std::unique_ptr<Recorder> recorder;
  if (!o.recordPath.empty()) {
    recorder = std::make_unique<Recorder>(o.recordPath);
    if (!recorder->ok()) {
      std::fprintf(stderr, "quorvel: cannot write the recording \"%s\"\n", o.recordPath.c_str());
      return 2;
    }
  }
  // Blocks of a megabyte or more (decoded sheets and sounds on their way to the renderer and
  // the audio device) are mapped on their own and go back to the system when freed. Left to
  // itself the allocator raises that bound after the first such free, and then keeps freed
  // pixels resident (a whole sheet's worth in a window) beside the textures made of them.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // Our own handlers, not SDL's: SDL's only post a quit event, which a frame that runs long
  // never gets to read.
  Interrupt::install();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  EngineOptions eo;
  eo.pixelWidth = o.pixelWidth;
  eo.pixelHeight = o.pixelHeight;
  eo.headless = o.headless;
  eo.seed = o.seed ? *o.seed : std::random_device{}();
  eo.assetRoot = shareDir(o.buildShareDir);
  eo.dataDir = dataDir(o.dataDir);
  eo.platform = o.platform.value_or(PlatformKind::Desktop);
  eo.echoLog = true;
  if (!o.headless) eo.firstFrameImages = game.firstFrameImages(eo.assetRoot);
  // A window opens at the size it had when the game last closed, unless --size says otherwise.
  std::optional<StoredWindow> storedWindow;
  std::string storedWhy;
  if (!o.headless) WindowState::announceAppId();
  if (!o.headless && !o.sizeGiven) {
    storedWindow = WindowState::load(eo.dataDir, storedWhy);
    if (storedWindow) {
      eo.pixelWidth = storedWindow->width;
      eo.pixelHeight = storedWindow->height;
    }
  }
  Engine engine(eo);
  if (!engine.ok()) {
    std::fprintf(stderr, "quorvel: the display could not be opened\n");
    return 1;
  }
  if (!storedWhy.empty()) engine.log().write(storedWhy);
  if (!o.headless) {
    SDL_Window* window = engine.display().window();
    WindowIcon::apply(window, eo.assetRoot, engine.log());
    engine.setWindowState(std::make_unique<WindowState>(window, engine.log(), storedWindow));
  }
  if (o.clockLocalSeconds) engine.device().setWallClock(*o.clockLocalSeconds);
  else if (recorder) {
    // A recording starts on the whole minute, as a replay's --clock gives it.
    const std::string minute = engine.device().localTimeText().substr(0, 16);
    if (auto secs = Device::parseClock(minute)) engine.device().setWallClock(*secs);
  }
  if (!o.language.empty()) engine.device().setLanguage(o.language);

  std::unique_ptr<ScriptRunner> runner;
  if (!o.scriptPath.empty()) {
    runner = std::make_unique<ScriptRunner>(engine, &game);
    runner->load(std::move(script.commands));
  }
  if (o.autoplay) game.setAutoplay(true, o.autoplayHands);
  engine.errors().run([&] { game.start(engine); });
  engine.appEvents().fire(AppEventType::Start);
  if (runner) runner->runDue(engine.clock().nowMs());  // the commands at time 0
  Extras extras;
  extras.frameTimes = frameTimes.get();
  extras.recorder = recorder.get();
  extras.windowW = engine.area().pixelWidth;
  extras.windowH = engine.area().pixelHeight;
  if (!o.headless) {
    // The game controllers start once the splash is on screen: SDL's joystick start (device
    // scan, udev, its mapping table) is not the first frame's. A pad's presses reach the game
    // from then on; one plugged in before is found then, as at any start.
    extras.afterFirstPresent = [&engine, &game] {
      engine.setControllers(std::make_unique<ControllerInput>(
          engine.input(), engine.log(), [&engine, &game] {
            std::optional<Vec2> p;
            engine.errors().run([&] { p = game.controllerPoint(); });
            const ContentArea& a = engine.area();
            return p.value_or(Vec2{a.width / 2.0, a.height / 2.0});
          }));
    };
  }
  if (recorder) {
    Recorder::Session session;
    session.seed = eo.seed;
    session.pixelWidth = o.pixelWidth;
    session.pixelHeight = o.pixelHeight;
    session.platform = Device::nameOfPlatform(eo.platform);
    session.clock = engine.device().localTimeText().substr(0, 16);
    session.language = engine.device().locale();
    nlohmann::json state = nlohmann::json::object();
    engine.errors().run([&] { game.addState(state); });
    recorder->begin(session, state.contains("settings") ? state["settings"] : nlohmann::json::object());
    engine.input().setDeliveryObserver([&recorder](const Input::QueuedEvent& e) { recorder->event(e); });
  }
  int status = 0;
  if (!interrupted(engine))  // a signal during start-up: straight to the clean close
    status = o.headless ? runHeadless(engine, runner.get(), extras) : runWindowed(engine, runner.get(), extras);
  if (WindowState* w = engine.windowState()) w->save(eo.dataDir);
  if (recorder) {
    engine.input().setDeliveryObserver(nullptr);
    recorder->end(engine.clock().nowMs());
  }
  engine.appEvents().fire(AppEventType::Quit);
  engine.errors().run([&] { game.stop(engine); });
  return status;
}

int Runner::finish(ScriptRunner* script) {
  if (script && script->error()) {
    std::fprintf(stderr, "quorvel: script error: %s\n", script->error()->c_str());
    return 2;
  }
  return 0;
}

void Runner::handleEvent(Engine& engine, const SDL_Event& ev, SdlEventTranslator* translator) {
  if (ev.type == SDL_QUIT) engine.requestQuit();
  // A hidden (headless) window has no focus to lose: only a real one goes to the background.
  if (!engine.options().headless) engine.suspension().handle(ev);
  if (WindowState* w = engine.windowState(); w && w->handle(ev)) return;  // F11, Alt+Enter
  if (ControllerInput* c = engine.controllers(); c && c->handle(ev)) return;
  if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    engine.resize(ev.window.data1, ev.window.data2);
    if (translator) translator->setWindowSize(ev.window.data1, ev.window.data2);
  }
  if (translator) translator->translate(ev);
}

bool Runner::pumpEvents(Engine& engine, SdlEventTranslator* translator) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) handleEvent(engine, ev, translator);
  return engine.quitRequested();
}

double Runner::step(Engine& engine, Extras& extras) {
  if (!extras.frameTimes) {
    engine.frame();
    return 0;
  }
  const double start = FrameTimes::wallMs();
  engine.frame();
  const double logic = FrameTimes::wallMs() - start;
  return logic;
}

void Runner::draw(Engine& engine, Extras& extras, double lastLogicMs) {
  if (!extras.frameTimes) {
    engine.render();
    return;
  }
  const double start = FrameTimes::wallMs();
  engine.render();
  const double total = FrameTimes::wallMs() - start;
  const double present = engine.display().lastPresentMs();
  extras.frameTimes->add(engine.clock().nowMs(), lastLogicMs, std::max(0.0, total - present), present);
}

void Runner::noteWindowSize(Engine& engine, Extras& extras) {
  const int w = engine.area().pixelWidth, h = engine.area().pixelHeight;
  if (w == extras.windowW && h == extras.windowH) return;
  extras.windowW = w;
  extras.windowH = h;
  if (extras.recorder) extras.recorder->resize(engine.clock().nowMs(), w, h);
}

int Runner::runHeadless(Engine& engine, ScriptRunner* script, Extras& extras) {
  if (!script) engine.log().write("Headless without a script: running until interrupted");
  while (!interrupted(engine) && !engine.quitRequested() && !scriptEnded(script)) {
    // No input reaches a hidden window: an interrupt (Ctrl-C) and the size changes a
    // script's `resize` asks for.
    pumpEvents(engine, nullptr);
    noteWindowSize(engine, extras);
    const double logic = step(engine, extras);
    // Pictures are drawn only when asked for, unless every frame's draw is being timed.
    if (extras.frameTimes) draw(engine, extras, logic);
    if (script && script->done() && !script->quitRequested() && !script->error()) {
      engine.log().write("Script ended without quit");
      break;
    }
  }
  return finish(script);
}

int Runner::runWindowed(Engine& engine, ScriptRunner* script, Extras& extras) {
  // Mouse and finger positions come in window coordinates: through the letterbox in force.
  SdlEventTranslator translator(
      engine.input(), [&](double x, double y) { return engine.display().windowToContent({x, y}); },
      engine.device().isSimulator());
  int windowW = engine.area().pixelWidth, windowH = engine.area().pixelHeight;
  if (SDL_Window* w = engine.display().window()) SDL_GetWindowSize(w, &windowW, &windowH);
  translator.setWindowSize(windowW, windowH);

  const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
  Uint64 last = SDL_GetPerformanceCounter();
  // The first frame is stepped and drawn at once rather than a frame's time after start-up.
  double accumulator = kFrameMs;
  while (!interrupted(engine) && !engine.quitRequested() && !scriptEnded(script)) {
    pumpEvents(engine, &translator);
    noteWindowSize(engine, extras);
    if (engine.suspension().suspended()) {
      // In the background no frame runs: the game clock and everything on it wait here, and
      // the time away is not caught up on return.
      engine.render();
      SDL_WaitEventTimeout(nullptr, kSuspendedWaitMs);
      last = SDL_GetPerformanceCounter();
      accumulator = 0.0;
      continue;
    }
    Uint64 now = SDL_GetPerformanceCounter();
    accumulator += static_cast<double>(now - last) / ticksPerMs;
    last = now;
    if (accumulator > kMaxCatchUpFrames * kFrameMs) accumulator = kMaxCatchUpFrames * kFrameMs;
    bool stepped = false;
    double logic = 0;
    while (accumulator >= kFrameMs && !interrupted(engine) && !engine.quitRequested() &&
           !scriptEnded(script)) {
      // A step not followed by a draw gets its own line; the last one's line comes with the draw.
      if (stepped && extras.frameTimes) extras.frameTimes->add(engine.clock().nowMs(), logic, 0, 0);
      logic = step(engine, extras);
      accumulator -= kFrameMs;
      stepped = true;
    }
    if (stepped) draw(engine, extras, logic);
    else SDL_Delay(1);
    if (extras.afterFirstPresent && engine.display().presented()) {
      const auto later = std::exchange(extras.afterFirstPresent, nullptr);
      later();
    }
  }
  return finish(script);
}

}  // namespace qv
