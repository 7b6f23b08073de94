// Frame cost of the game-over panel while its juice curtain drops and its medal rows count,
// as a ratio to the play field drawn on its own (the same run, the character hovering, no
// panel, measured just before the death). Headless: SDL's offscreen driver and the software
// renderer on the virtual clock. Each frame is the engine's update and a render. The scenes'
// set-ups are bench/Scenes.h, shared with the scene table.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "bench/Scenes.h"

namespace {

using namespace quorvel::bench;

SessionOptions headless() {
  SessionOptions o;
  o.autoplay = false;
  return o;
}

double msPerFrame(GameSession& s, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) s.drawnFrame();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_PlayField(benchmark::State& state) {
  auto s = playField(headless());
  if (!s) return state.SkipWithError("the run did not start");
  for (auto _ : state) s->drawnFrame();
}
BENCHMARK(BM_PlayField)->Unit(benchmark::kMillisecond);

// The curtain runs for the first 3.5 s of the panel and the rows count from about 2.3 s after
// its build; the 480 measured frames cover both, and the ratio counter sets them against the play
// field of the same run measured just before the death.
void BM_GameOverPanel(benchmark::State& state) {
  auto s = playField(headless());
  if (!s) return state.SkipWithError("the run did not start");
  const double baseline = msPerFrame(*s, 120);
  dieWithMedals(*s);
  double spent = 0;
  int frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    s->drawnFrame();
    spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  state.counters["baselineMs"] = baseline;
  state.counters["panelMs"] = frames ? spent / frames : 0;
  state.counters["ratio"] = frames && baseline > 0 ? (spent / frames) / baseline : 0;
}
// 480 frames: the first 8 s of the panel, curtain and counting (one panel per run).
BENCHMARK(BM_GameOverPanel)->Unit(benchmark::kMillisecond)->Iterations(480);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
