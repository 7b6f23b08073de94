// Frame cost of the game-over panel while its juice curtain drops and its medal rows count,
// as a ratio to the play field drawn on its own (the same scene, the character hovering, no
// panel). Headless: SDL's offscreen driver on the virtual clock. Each frame is the engine's
// update and a render.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/scene/SceneManager.h"
#include "game/app/QuorvelGame.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/Gameplay.h"
#include "game/hazards/Sequences.h"
#include "game/screens/GameOver.h"
#include "tests/support/Harness.h"

namespace {

using namespace quorvel;

struct Run {
  std::unique_ptr<QuorvelGame> game;
  std::unique_ptr<qv::test::Harness> h;

  Run() {
    AppConfig config;
    config.shareDir = qv::test::shareDir();
    game = std::make_unique<QuorvelGame>(config);
    h = std::make_unique<qv::test::Harness>(qv::test::HarnessOptions{.pixelWidth = 640, .pixelHeight = 1138});
    h->startGame(game.get());
    h->setting("hasPickedStarter", "true");
    h->setting("hadXmasSpecial", "true");
    h->advance(5100);
    game->app()->sequences.setTestRecord(2);
    scene().startRun();
    h->advance(3600);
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
  // The run ends with a score that passes medals in every row; the panel opens 1000 ms later.
  void die() {
    App& app = *game->app();
    app.gameVars.score = 350;
    app.gameVars.lasersSurvived = 10;
    if (CharacterBody* c = scene().character()) c->killObject();
    h->advance(1000);
  }
};

double msPerFrame(Run& run, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) run.frame();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_PlayField(benchmark::State& state) {
  Run run;
  for (auto _ : state) run.frame();
}
BENCHMARK(BM_PlayField)->Unit(benchmark::kMillisecond);

// The curtain runs for the first 3.5 s of the panel and the rows count from about 2.3 s after
// its build; the 480 measured frames cover both, and the ratio counter sets them against the play
// field of the same run measured just before the death.
void BM_GameOverPanel(benchmark::State& state) {
  Run run;
  const double baseline = msPerFrame(run, 120);
  run.die();
  double spent = 0;
  int frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run.frame();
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
  // The generated assets of the build tree, unless the environment names others.
  if (!std::getenv("QV_SHARE_DIR")) setenv("QV_SHARE_DIR", QV_BENCH_SHARE_DIR, 0);
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
