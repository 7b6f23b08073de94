// Frame cost of the character select on its busiest page (every character of the first pack
// unlocked, so every icon wears its face, the ambient sparkles running, the list scrolled into
// the middle), as a ratio to the same scene drawn without the screen (the home menu over the
// play field). And the loader: the longest of its 35 row steps, against one frame (16.7 ms).
// Headless: SDL's offscreen driver and the software renderer on the virtual clock. Each frame
// is the engine's update and a render. The scenes' set-ups are bench/Scenes.h, shared with the
// scene table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "bench/Scenes.h"

namespace {

using namespace quorvel::bench;
using Clock = std::chrono::steady_clock;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

SessionOptions headless() {
  SessionOptions o;
  o.autoplay = false;
  return o;
}

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double msPerFrame(GameSession& s, int frames) {
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) s.drawnFrame();
  return since(start) / frames;
}

// Opens the select and times the update of every frame of its loading (where the rows are
// built; the render is the same as any frame's); answers the longest.
double openTimed(GameSession& s) {
  auto start = Clock::now();
  s.gameplay()->openCharacterSelect();
  double longest = since(start);
  while (s.gameplay()->characterSelect() && !s.gameplay()->characterSelect()->loaded()) {
    start = Clock::now();
    s.engine().frame();
    longest = std::max(longest, since(start));
    s.engine().render();
  }
  return longest;
}

void BM_HomeMenuBaseline(benchmark::State& state) {
  auto s = homeMenuFirstPackUnlocked(headless());
  if (!s) return state.SkipWithError("the home menu did not open");
  for (auto _ : state) s->drawnFrame();
}
BENCHMARK(BM_HomeMenuBaseline)->Unit(benchmark::kMillisecond);

void BM_SelectBusiestPage(benchmark::State& state) {
  auto s = homeMenuFirstPackUnlocked(headless());
  if (!s) return state.SkipWithError("the home menu did not open");
  const double baseline = msPerFrame(*s, 120);
  if (!openSelectBusiestPage(*s)) return state.SkipWithError("the select did not open");
  double spent = 0;
  int frames = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    s->drawnFrame();
    spent += since(start);
    ++frames;
  }
  state.counters["baselineMs"] = baseline;
  state.counters["ratioToBaseline"] = frames ? (spent / frames) / baseline : 0;
}
BENCHMARK(BM_SelectBusiestPage)->Unit(benchmark::kMillisecond);

// Each iteration opens a fresh screen; the counter is the longest update of a loading frame
// (one row step each) in frame budgets: at or below 1 a step never takes more than a frame.
void BM_LoaderLongestStep(benchmark::State& state) {
  auto s = homeMenuFirstPackUnlocked(headless());
  if (!s) return state.SkipWithError("the home menu did not open");
  double longest = 0;
  for (auto _ : state) {
    longest = std::max(longest, openTimed(*s));
    state.PauseTiming();
    if (quorvel::CharacterSelect* select = s->gameplay()->characterSelect()) select->release();
    s->drawnFrame();
    state.ResumeTiming();
  }
  state.counters["longestStepMs"] = longest;
  state.counters["framesPerStep"] = longest / kFrameBudgetMs;
}
BENCHMARK(BM_LoaderLongestStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
