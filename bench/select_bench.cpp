// Frame cost of the character select on its busiest page (every character of the first pack
// unlocked, so every icon wears its face, the ambient sparkles running, the list scrolled into
// the middle), as a ratio to the same scene drawn without the screen (the home menu over the
// play field). And the loader: the longest of its 35 row steps, against one frame (16.7 ms).
// Headless: SDL's offscreen driver on the virtual clock. Each frame is the engine's update and
// a render.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/scene/SceneManager.h"
#include "game/app/QuorvelGame.h"
#include "game/gameplay/Gameplay.h"
#include "game/screens/CharacterSelect.h"
#include "tests/support/Harness.h"

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

struct Run {
  std::unique_ptr<QuorvelGame> game;
  std::unique_ptr<qv::test::Harness> h;

  Run() {
    AppConfig config;
    config.shareDir = qv::test::shareDir();
    game = std::make_unique<QuorvelGame>(config);
    h = std::make_unique<qv::test::Harness>(qv::test::HarnessOptions{.pixelWidth = 640, .pixelHeight = 1138});
    h->startGame(game.get());
    h->setting("hasPickedStarter", "1");
    h->setting("hadXmasSpecial", "1");
    h->setting("selectedCharacter", "30");
    h->advance(5100);  // the splash, then the home menu
    App& app = *game->app();
    auto& store = app.playerData.settings();
    for (const auto& n : app.objects.getObjectList())
      if (app.objects.getPage(app.objects.getObjectNum(n)) == 1) store.set("c_" + n, 1);
  }
  ~Run() {
    h.reset();
    game.reset();
  }
  Gameplay& scene() { return *static_cast<Gameplay*>(h->engine().scenes().current()); }
  void frame() {
    h->engine().frame();
    h->engine().render();
  }
  double timedFrame() {
    const auto start = Clock::now();
    frame();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  // Opens the select and times the update of every frame of its loading (where the rows are
  // built; the render is the same as any frame's); answers the longest.
  double openTimed() {
    auto since = [](Clock::time_point t) {
      return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    auto start = Clock::now();
    scene().openCharacterSelect();
    double longest = since(start);
    while (scene().characterSelect() && !scene().characterSelect()->loaded()) {
      start = Clock::now();
      h->engine().frame();
      longest = std::max(longest, since(start));
      h->engine().render();
    }
    return longest;
  }
};

double msPerFrame(Run& run, int frames) {
  double spent = 0;
  for (int i = 0; i < frames; ++i) spent += run.timedFrame();
  return spent / frames;
}

void BM_HomeMenuBaseline(benchmark::State& state) {
  Run run;
  for (auto _ : state) run.frame();
}
BENCHMARK(BM_HomeMenuBaseline)->Unit(benchmark::kMillisecond);

void BM_SelectBusiestPage(benchmark::State& state) {
  Run run;
  const double baseline = msPerFrame(run, 120);
  run.openTimed();
  CharacterSelect* select = run.scene().characterSelect();
  select->setScrollTarget(-1200);  // the middle rows of the first pack
  run.h->advance(1000);
  double spent = 0;
  int frames = 0;
  for (auto _ : state) {
    spent += run.timedFrame();
    ++frames;
  }
  state.counters["baselineMs"] = baseline;
  state.counters["ratioToBaseline"] = frames ? (spent / frames) / baseline : 0;
}
BENCHMARK(BM_SelectBusiestPage)->Unit(benchmark::kMillisecond);

// Each iteration opens a fresh screen; the counter is the longest update of a loading frame
// (one row step each) in frame budgets: at or below 1 a step never takes more than a frame.
void BM_LoaderLongestStep(benchmark::State& state) {
  Run run;
  double longest = 0;
  for (auto _ : state) {
    longest = std::max(longest, run.openTimed());
    state.PauseTiming();
    if (CharacterSelect* s = run.scene().characterSelect()) s->release();
    run.frame();
    state.ResumeTiming();
  }
  state.counters["longestStepMs"] = longest;
  state.counters["framesPerStep"] = longest / kFrameBudgetMs;
}
BENCHMARK(BM_LoaderLongestStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // The generated assets of the build tree, unless the environment names others; no window.
  if (!std::getenv("QV_SHARE_DIR")) setenv("QV_SHARE_DIR", QV_BENCH_SHARE_DIR, 0);
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
