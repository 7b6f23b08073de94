// Frame cost of the game itself: a real game in the process (GameSession.h), its character
// hovering at the start of a run, with
//  - the busiest pattern: three firing lasers across the screen, four spinning blades on their
//    arms, a launcher firing a rocket every two seconds, flies and particle bursts, all made
//    and driven by the sequence scheduler;
//  - a busy run: ten stars, a particle burst per launch (two a second), five juice splats a
//    second and the score with its multiplier meter.
// Each is measured whole (logic and drawing) and as logic alone (the frame without the
// picture); the idle hover is the logic's floor, so the pattern's logic less the idle's is
// what the scheduler and the hazards cost. Compare the drawn frames with the raw-draw
// baseline, display_bench's BM_RawSdlFrame, on the same renderer.
//
// Software renderer by default; --renderer=opengl (after the benchmark flags) opens the game's
// window on SDL's offscreen driver, where OpenGL works through EGL when a driver exists.
// --shot=FILE saves a picture of the busiest pattern as it is measured.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/Scenes.h"
#include "engine/display/Display.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/Layers.h"
#include "game/gameplay/Score.h"
#include "game/hazards/Flies.h"
#include "game/hazards/Pickups.h"
#include "game/hazards/Sequences.h"

namespace {

using quorvel::RunState;
using quorvel::bench::GameSession;
using quorvel::bench::SessionOptions;

bool gOpenGL = false;
std::string gShot;  // --shot=FILE: a picture of the busiest pattern as it is measured
constexpr int kFramesMeasured = 600;  // ten seconds of play per measurement
using quorvel::bench::kHoldMs;

// A session whose character hovers at the start of a run, nothing launched yet.
std::unique_ptr<GameSession> hoveringGame() {
  SessionOptions o;
  o.autoplay = false;
  o.headless = !gOpenGL;
  return quorvel::bench::hovering(o);
}

void measure(benchmark::State& state, GameSession& s, bool draw, const std::function<void(int)>& perFrame) {
  int frame = 0;
  double totalMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesMeasured; ++i, ++frame) {
      if (perFrame) perFrame(frame);
      s.engine().frame();
      if (draw) s.engine().render();
    }
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms_per_frame"] = frame > 0 ? totalMs / frame : 0;
  state.SetLabel(s.engine().display().rendererName());
}

void BM_BusiestPattern(benchmark::State& state) {
  SessionOptions o;
  o.autoplay = false;
  o.headless = !gOpenGL;
  auto s = quorvel::bench::busiestPatternScene(o);
  if (!s) return state.SkipWithError("the game did not reach its hover");
  if (!gShot.empty()) {
    s->engine().render();
    s->engine().display().saveWindow(gShot);
  }
  GameSession& session = *s;
  measure(state, *s, state.range(0) == 1, [&](int frame) { quorvel::bench::busiestPatternFrame(session, frame); });
}
BENCHMARK(BM_BusiestPattern)->ArgName("drawn")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

void BM_BusyRun(benchmark::State& state) {
  auto s = hoveringGame();
  if (!s) return state.SkipWithError("the game did not reach its hover");
  quorvel::Gameplay* scene = s->gameplay();
  const quorvel::Env& env = s->app().env;
  for (int i = 0; i < 10; ++i)
    scene->pickups()->create({.score = 1 + i % 3, .x = 40.0 + 27 * i, .y = env.C.y - 150 + (i % 2) * 40,
                              .life = kHoldMs});
  if (auto* score = scene->score()) {
    score->show();
    for (int i = 0; i < 12; ++i) score->addPoints(3);  // the meter climbs to a multiplier
  }
  s->frames(30);
  measure(state, *s, state.range(0) == 1, [&](int frame) {
    quorvel::HitEffects& fx = scene->layers().effects();
    const qv::Vec2 at = scene->character() ? scene->character()->position() : env.C;
    if (frame % 30 == 0) fx.particleBurst(at);  // a launch every half second
    if (frame % 12 == 0) fx.juiceSplat(std::nullopt, 1.0, frame % 24 == 0);
  });
}
BENCHMARK(BM_BusyRun)->ArgName("drawn")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

// The floor: the same hovering game with nothing else going on.
void BM_IdleHover(benchmark::State& state) {
  auto s = hoveringGame();
  if (!s) return state.SkipWithError("the game did not reach its hover");
  measure(state, *s, state.range(0) == 1, nullptr);
}
BENCHMARK(BM_IdleHover)->ArgName("drawn")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--renderer=opengl") gOpenGL = true;
    else if (a == "--renderer=software") gOpenGL = false;
    else if (a.rfind("--shot=", 0) == 0) gShot = a.substr(7);
    else rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
