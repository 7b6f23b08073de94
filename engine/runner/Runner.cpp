#include "engine/runner/Runner.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/core/Interrupt.h"
#include "engine/display/ContentArea.h"
#include "engine/display/Display.h"
#include "engine/input/SdlEventTranslator.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Game.h"
#include "engine/runner/ScriptRunner.h"
#include "engine/services/AppEvents.h"
#include "engine/storage/DocumentsFolder.h"

namespace qv {

namespace {

constexpr int kMaxCatchUpFrames = 5;  // after a stall the game slows down rather than jumps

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

int Runner::run(const RunnerOptions& o, Game& game) {
  // The script is read before anything opens, so a broken one fails fast.
  ScriptParseResult script;
  if (!o.scriptPath.empty()) {
    script = Script::load(o.scriptPath);
    if (!script.ok()) {
      std::fprintf(stderr, "quorvel: %s: %s\n", o.scriptPath.c_str(), script.error.c_str());
      return 2;
    }
  }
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
  Engine engine(eo);
  if (!engine.ok()) {
    std::fprintf(stderr, "quorvel: the display could not be opened\n");
    return 1;
  }
  if (o.clockLocalSeconds) engine.device().setWallClock(*o.clockLocalSeconds);
  if (!o.language.empty()) engine.device().setLanguage(o.language);

  std::unique_ptr<ScriptRunner> runner;
  if (!o.scriptPath.empty()) {
    runner = std::make_unique<ScriptRunner>(engine, &game);
    runner->load(std::move(script.commands));
  }
  if (o.autoplay) game.setAutoplay(true);
  engine.errors().run([&] { game.start(engine); });
  engine.appEvents().fire(AppEventType::Start);
  if (runner) runner->runDue(engine.clock().nowMs());  // the commands at time 0
  int status = 0;
  if (!interrupted(engine))  // a signal during start-up: straight to the clean close
    status = o.headless ? runHeadless(engine, runner.get()) : runWindowed(engine, runner.get());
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
  if (ev.type == SDL_APP_DIDENTERFOREGROUND ||
      (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_RESTORED))
    engine.appEvents().fire(AppEventType::Resume);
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

int Runner::runHeadless(Engine& engine, ScriptRunner* script) {
  if (!script) engine.log().write("Headless without a script: running until interrupted");
  while (!interrupted(engine) && !engine.quitRequested() && !scriptEnded(script)) {
    // No input reaches a hidden window: an interrupt (Ctrl-C) and the size changes a
    // script's `resize` asks for.
    pumpEvents(engine, nullptr);
    engine.frame();
    if (script && script->done() && !script->quitRequested() && !script->error()) {
      engine.log().write("Script ended without quit");
      break;
    }
  }
  return finish(script);
}

int Runner::runWindowed(Engine& engine, ScriptRunner* script) {
  // Mouse and finger positions come in window coordinates: through the letterbox in force.
  SdlEventTranslator translator(
      engine.input(), [&](double x, double y) { return engine.display().windowToContent({x, y}); },
      engine.device().isSimulator());
  int windowW = engine.area().pixelWidth, windowH = engine.area().pixelHeight;
  if (SDL_Window* w = engine.display().window()) SDL_GetWindowSize(w, &windowW, &windowH);
  translator.setWindowSize(windowW, windowH);

  const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
  Uint64 last = SDL_GetPerformanceCounter();
  double accumulator = 0.0;
  while (!interrupted(engine) && !engine.quitRequested() && !scriptEnded(script)) {
    pumpEvents(engine, &translator);
    Uint64 now = SDL_GetPerformanceCounter();
    accumulator += static_cast<double>(now - last) / ticksPerMs;
    last = now;
    if (accumulator > kMaxCatchUpFrames * kFrameMs) accumulator = kMaxCatchUpFrames * kFrameMs;
    bool stepped = false;
    while (accumulator >= kFrameMs && !interrupted(engine) && !engine.quitRequested() &&
           !scriptEnded(script)) {
      engine.frame();
      accumulator -= kFrameMs;
      stepped = true;
    }
    if (stepped) engine.render();
    else SDL_Delay(1);
  }
  return finish(script);
}

}  // namespace qv
