// Frame cost of a busy run, played through the real game: a fresh game on the virtual clock
// (GameSession.h) with a starter picked, Play, and taps under the character whenever it falls
// past the middle of the screen, so it stays up and every launch throws its particle burst;
// ten stars kept on screen through the pickups module, five juice splats a second through the
// hit effects, the score's multiplier meter kept climbing by the stars it collects.
//
//   busyrun_bench [--frames=N] [benchmark flags]   (N frames measured per case, 600 by default)
//
//   BM_BusyRunFrame   logic and drawing of one frame, and the two apart; the drawing set
//                     against a raw-draw frame of the same number of textured quads (one SDL
//                     geometry call and a present on the same renderer: ratio)
//   BM_BusyRunLogic   the engine's frame alone (input, timers, physics, the game), no picture
//   BM_HitEffects     the character hovering, nothing but the effects: a particle burst every
//                     half second and five splats a second, against the bare hover (effects 0)
//   BM_StandingSplats many splats standing in the splat layers: each is baked into its layer's
//                     picture once when it ends, so standing ones must cost (almost) nothing
//
// Software renderer (offscreen, headless) for renderer:0; renderer:1 opens the game's window on
// SDL's offscreen driver, OpenGL where a driver exists (the label names the renderer used).
// The engine's fixed raw-draw reference (2,000 sprites and 200 texts) is display_bench's
// BM_RawSdlFrame.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/RawDraw.h"
#include "bench/Scenes.h"
#include "engine/display/Display.h"
#include "engine/display/Snapshot.h"
#include "engine/input/Input.h"
#include "engine/physics/Body.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/Layers.h"
#include "game/gameplay/Score.h"
#include "game/hazards/Pickups.h"
#include "game/hazards/Sequences.h"
#include "game/state/GameVars.h"

namespace {

using namespace quorvel;
using bench::BusyRun;
using bench::rawDrawMs;
using bench::GameSession;
using bench::splatCount;
using bench::SessionOptions;
using Ms = std::chrono::duration<double, std::milli>;
using Steady = std::chrono::steady_clock;

constexpr int kWarmFrames = BusyRun::kWarmFrames;

// A game whose run has started: Play pressed, the character placed and its intro float over.
std::unique_ptr<GameSession> startedRun(bool openGL) {
  SessionOptions o;
  o.autoplay = false;
  o.headless = !openGL;
  return bench::hovering(o, true);  // a pattern of stars: no hazard ends the measurement
}

int splatRedraws(GameSession& s) {
  const Layers& l = s.gameplay()->layers();
  return (l.splodgeSnapshot ? l.splodgeSnapshot->redrawCount() : 0) +
         (l.splodge3Snapshot ? l.splodge3Snapshot->redrawCount() : 0);
}

// range(0): 0 software, 1 a window (OpenGL where it exists).
void BM_BusyRunFrame(benchmark::State& state) {
  auto s = startedRun(state.range(0) == 1);
  if (!s) return state.SkipWithError("the run did not start");
  BusyRun run(*s, true, true, true, false);
  auto& engine = s->engine();
  for (int i = 0; i < kWarmFrames; ++i) {
    run.beforeFrame();
    engine.frame();
    engine.render();
  }
  if (!run.alive()) return state.SkipWithError("the character fell during the warm-up");
  const int tapsBefore = run.taps();
  double logicMs = 0, drawMs = 0;
  long drawn = 0;
  int frames = 0;
  for (auto _ : state) {
    const auto t0 = Steady::now();
    run.beforeFrame();
    engine.frame();
    const auto t1 = Steady::now();
    engine.render();
    const auto t2 = Steady::now();
    logicMs += Ms(t1 - t0).count();
    drawMs += Ms(t2 - t1).count();
    drawn += engine.display().lastFrameStats().objectsDrawn;
    ++frames;
  }
  if (!run.alive()) return state.SkipWithError("the character fell while measured");
  const int meanDrawn = static_cast<int>(drawn / std::max(1, frames));
  const double raw = rawDrawMs(engine, meanDrawn, 120);
  const double frameMs = (logicMs + drawMs) / std::max(1, frames);
  state.counters["frameMs"] = frameMs;
  state.counters["logicMs"] = logicMs / std::max(1, frames);
  state.counters["drawMs"] = drawMs / std::max(1, frames);
  state.counters["rawMs"] = raw;
  state.counters["ratio"] = raw > 0 ? frameMs / raw : 0;
  state.counters["drawn"] = meanDrawn;
  state.counters["launchesPerS"] = (run.taps() - tapsBefore) * 60.0 / std::max(1, frames);
  state.counters["splats"] = splatCount(*s);
  state.counters["multiplier"] = s->gameplay()->score() ? s->gameplay()->score()->multiplierStep() : 0;
  state.SetLabel(engine.display().rendererName());
}

// The logic alone: the same busy run, the engine's frame without a picture.
void BM_BusyRunLogic(benchmark::State& state) {
  auto s = startedRun(false);
  if (!s) return state.SkipWithError("the run did not start");
  BusyRun run(*s, true, true, true, false);
  for (int i = 0; i < kWarmFrames; ++i) {
    run.beforeFrame();
    s->engine().frame();
  }
  for (auto _ : state) {
    run.beforeFrame();
    s->engine().frame();
  }
  if (!run.alive()) return state.SkipWithError("the character fell while measured");
  state.counters["splats"] = splatCount(*s);
}

// The hovering character with the effects alone: range(0) renderer, range(1) 1 for bursts and
// splats, 0 for the bare hover.
void BM_HitEffects(benchmark::State& state) {
  auto s = startedRun(state.range(0) == 1);
  if (!s) return state.SkipWithError("the run did not start");
  const bool effects = state.range(1) == 1;
  BusyRun run(*s, false, false, effects, effects);
  auto& engine = s->engine();
  for (int i = 0; i < kWarmFrames; ++i) {
    run.beforeFrame();
    engine.frame();
    engine.render();
  }
  const int redraws = splatRedraws(*s);
  int frames = 0;
  for (auto _ : state) {
    run.beforeFrame();
    engine.frame();
    engine.render();
    ++frames;
  }
  state.counters["splats"] = splatCount(*s);
  state.counters["redrawsPerFrame"] = static_cast<double>(splatRedraws(*s) - redraws) / std::max(1, frames);
  state.SetLabel(engine.display().rendererName());
}

// range(0) renderer, range(1) splats standing, range(2) 1 when one more splat animates at all
// times (a new one each time the last has finished), 0 when all stand still.
void BM_StandingSplats(benchmark::State& state) {
  auto s = startedRun(state.range(0) == 1);
  if (!s) return state.SkipWithError("the run did not start");
  auto& engine = s->engine();
  HitEffects& fx = s->gameplay()->layers().effects();
  for (long i = 0; i < state.range(1); ++i) fx.juiceSplat(std::nullopt, 1.0, i % 2 == 0);
  for (int i = 0; i < 90; ++i) {  // every splat has played its frames and stands
    engine.frame();
    engine.render();
  }
  const bool animating = state.range(2) == 1;
  const int everyFrames = static_cast<int>(HitEffects::kSplatMs / 1000.0 * 60.0) + 1;
  const int redraws = splatRedraws(*s);
  int frames = 0;
  for (auto _ : state) {
    if (animating && frames % everyFrames == 0) fx.juiceSplat(std::nullopt, 1.0, frames % 2 == 0);
    engine.frame();
    engine.render();
    ++frames;
  }
  state.counters["splats"] = splatCount(*s);
  state.counters["redrawsPerFrame"] = static_cast<double>(splatRedraws(*s) - redraws) / std::max(1, frames);
  state.counters["drawn"] = engine.display().lastFrameStats().objectsDrawn;
  state.SetLabel(engine.display().rendererName());
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  // --frames=N: frames measured per case (600, ten seconds of play, unless given).
  int measured = 600;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--frames=", 0) == 0) measured = std::max(1, std::atoi(a.c_str() + 9));
    else rest.push_back(argv[i]);
  }
  using benchmark::RegisterBenchmark;
  RegisterBenchmark("BM_BusyRunFrame", BM_BusyRunFrame)->ArgName("renderer")->Arg(0)->Arg(1)
      ->Iterations(measured)->Unit(benchmark::kMillisecond);
  RegisterBenchmark("BM_BusyRunLogic", BM_BusyRunLogic)->Iterations(4 * measured)->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("BM_HitEffects", BM_HitEffects)->ArgNames({"renderer", "effects"})
      ->ArgsProduct({{0, 1}, {0, 1}})->Iterations(measured)->Unit(benchmark::kMillisecond);
  RegisterBenchmark("BM_StandingSplats", BM_StandingSplats)->ArgNames({"renderer", "standing", "animating"})
      ->ArgsProduct({{0, 1}, {0, 50, 200}, {0, 1}})->Iterations(std::max(1, measured / 4))
      ->Unit(benchmark::kMillisecond);
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
