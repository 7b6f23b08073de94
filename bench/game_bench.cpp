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

#include "bench/GameSession.h"
#include "engine/display/Display.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/Layers.h"
#include "game/gameplay/Score.h"
#include "game/hazards/Flies.h"
#include "game/hazards/Pickups.h"
#include "game/hazards/Sequences.h"

namespace {

using nlohmann::json;
using quorvel::RunState;
using quorvel::bench::GameSession;
using quorvel::bench::SessionOptions;

bool gOpenGL = false;
std::string gShot;  // --shot=FILE: a picture of the busiest pattern as it is measured
constexpr int kFramesMeasured = 600;  // ten seconds of play per measurement
constexpr double kHoldMs = 600000;    // the pattern's hazards stay for ten minutes

// A session whose character hovers at the start of a run, nothing launched yet.
std::unique_ptr<GameSession> hoveringGame() {
  SessionOptions o;
  o.autoplay = false;
  o.headless = !gOpenGL;
  auto s = std::make_unique<GameSession>(o);
  if (!s->ok()) return nullptr;
  if (!s->until([&] { return s->gameplay() && s->gameplay()->state() == RunState::Menu; }, 10000))
    return nullptr;
  s->gameplay()->startRun();
  if (!s->until([&] { return s->gameplay()->character() != nullptr; }, 5000)) return nullptr;
  s->frames(180);  // the intro float has arrived
  return s;
}

json step(double time, json extra = json::object()) {
  extra["time"] = time;
  return extra;
}

// Three lasers firing across the upper screen, four blades on arms about the edges, and five
// launchers down the right edge firing one after another, two seconds apart.
json busiestPattern() {
  json blades = json::array();
  for (double y : {90.0, 150.0, 210.0})
    blades.push_back({{"isLaser", true},
                      {"start", {{"x", -40}, {"y", y}, {"rotation", 0}}},
                      {"positions", {step(100, {{"turnOn", true}}), step(kHoldMs)}}});
  const double places[4][3] = {{30, 280, 0}, {290, 280, 1}, {40, 30, 0}, {280, 30, 1}};
  for (const auto& p : places)
    blades.push_back({{"start", {{"x", p[0]}, {"y", p[1]}, {"dir", p[2] ? -1 : 1}, {"scale", 0.6},
                                 {"arm", 1}, {"armAngle", p[2] ? 0 : 180}}},
                      {"positions", {step(100, {{"turnOn", true}}), step(kHoldMs)}}});
  for (int i = 0; i < 5; ++i)
    blades.push_back({{"start", {{"x", "W + 10"}, {"y", 250 + 30 * i}, {"dir", -1}, {"scale", 1},
                                 {"arm", 3}, {"armAngle", 0}}},
                      {"positions", {step(500 + 2000 * i), step(1, {{"fire", 180}}), step(kHoldMs)}}});
  return json::array({{{"name", "busiest"}, {"difficulty", 7}, {"blades", blades}}});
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
  auto s = hoveringGame();
  if (!s) return state.SkipWithError("the game did not reach its hover");
  auto& sequences = s->app().sequences;
  sequences.loadRecords(busiestPattern());
  sequences.playRecord(sequences.records().at(0), false);
  if (auto* flies = s->gameplay()->flies()) flies->makeFlies(5);
  s->frames(120);  // the lasers have charged and fire
  if (!gShot.empty()) {
    s->engine().render();
    s->engine().display().saveWindow(gShot);
  }
  quorvel::Gameplay* scene = s->gameplay();
  measure(state, *s, state.range(0) == 1, [&](int frame) {
    if (frame % 15 == 0 && scene->character())
      scene->layers().effects().particleBurst(scene->character()->position());
  });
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
