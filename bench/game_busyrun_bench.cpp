// Frame cost of a busy run: ten stars on screen, a launch (with its particle burst) every 24
// frames, five juice splats a second and the multiplier meter filled, measured as the engine's
// frame with its render (software and OpenGL renderers) and as the logic alone. The drawing
// is set against a raw-draw baseline: as many textured quads as the run drew in its frame,
// issued as one SDL geometry call on the same renderer, then presented.
//
//   game_busyrun_bench [--benchmark_filter=...]
// Headless: SDL's offscreen driver and the software renderer; the OpenGL case opens a window on
// the offscreen driver and uses OpenGL where it exists (the label names the renderer used).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/GameSession.h"
#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/Score.h"
#include "game/hazards/Pickups.h"
#include "game/hazards/Sequences.h"

namespace {

using namespace quorvel;
using bench::GameSession;
using bench::SessionOptions;

constexpr int kStars = 10;
constexpr int kLaunchEvery = 24;  // frames: the character stays in the middle of the screen
constexpr int kSplatEvery = 12;   // frames: five a second
constexpr int kPointsEvery = 30;  // frames: the meter never drains

class BusyRun {
 public:
  explicit BusyRun(bool headless) : session_(options(headless)) {
    if (!session_.ok()) return;
    session_.until([&] { return session_.gameplay() != nullptr; }, 7000);
    if (!session_.gameplay()) return;
    // Patterns of stars only: no hazard ends the run while it is measured.
    session_.app().sequences.setTestRecord(2);
    session_.gameplay()->startRun();
    session_.frames(216);  // placement at 1000 ms, then the 2500 ms intro float
    ready_ = session_.gameplay()->character() != nullptr;
  }
  bool ready() const { return ready_; }
  qv::Engine& engine() { return session_.engine(); }

  // One frame of play: keep the stage busy, then the engine's frame.
  void logic() {
    Gameplay* g = session_.gameplay();
    if (g) busy(*g);
    session_.engine().frame();
    ++frame_;
  }
  void render() { session_.engine().render(); }

 private:
  static SessionOptions options(bool headless) {
    SessionOptions o;
    o.autoplay = false;
    o.headless = headless;
    return o;
  }
  void busy(Gameplay& g) {
    App& app = session_.app();
    qv::Input& input = session_.engine().input();
    if (frame_ % kLaunchEvery == 0) {
      if (CharacterBody* c = g.character()) {
        input.postTouch(qv::TouchPhase::Began, 0, c->x(), c->y() + 40);
        input.postTouch(qv::TouchPhase::Ended, 0, c->x(), c->y() + 40);
      }
    }
    // Stars along the edges, away from the character's column.
    for (int i = app.gameVars.pickupsOnScreen; i < kStars && g.pickups(); ++i) {
      StarOptions o;
      o.score = 1 + i % 3;
      o.x = i % 2 ? 30 : app.env.W - 30;
      o.y = 60 + (i / 2) * 70;
      o.life = 4000;
      g.pickups()->create(o);
    }
    if (frame_ % kSplatEvery == 0) g.layers().effects().juiceSplat(std::nullopt, 1.0, frame_ % 2 == 0);
    if (frame_ % kPointsEvery == 0 && g.score()) g.score()->addPoints(1);
  }

  GameSession session_;
  bool ready_ = false;
  long frame_ = 0;
};

// As many 32 x 32 textured quads as the run drew, in one geometry call, then present.
double rawDrawMs(qv::Engine& engine, int quads, int frames) {
  SDL_Renderer* r = engine.display().sdlRenderer();
  if (!r || quads <= 0) return 0;
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
  std::vector<Uint32> pixels(32 * 32, 0xff80c0ff);
  SDL_UpdateTexture(tex, nullptr, pixels.data(), 32 * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
    SDL_RenderClear(r);
    verts.clear();
    indices.clear();
    for (int i = 0; i < quads; ++i) {
      const float x = static_cast<float>((i * 37) % 600), y = static_cast<float>((i * 53) % 900);
      const SDL_Color c{255, 255, 255, 255};
      const int base = static_cast<int>(verts.size());
      verts.push_back({{x, y}, c, {0, 0}});
      verts.push_back({{x + 32, y}, c, {1, 0}});
      verts.push_back({{x + 32, y + 32}, c, {1, 1}});
      verts.push_back({{x, y + 32}, c, {0, 1}});
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
    SDL_RenderPresent(r);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
  SDL_DestroyTexture(tex);
  return ms;
}

// Logic and drawing of one frame; range(0): 1 software (headless), 0 a window (OpenGL where
// it exists).
void BM_BusyRunFrame(benchmark::State& state) {
  BusyRun run(state.range(0) == 1);
  if (!run.ready()) return state.SkipWithError("the run did not start");
  for (int i = 0; i < 120; ++i) {  // the stage fills: stars, splats, the meter
    run.logic();
    run.render();
  }
  double spent = 0;
  int frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run.logic();
    run.render();
    spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  const int drawn = run.engine().display().lastFrameStats().objectsDrawn;
  const double raw = rawDrawMs(run.engine(), drawn, 120);
  const double perFrame = frames ? spent / frames : 0;
  state.counters["drawn"] = drawn;
  state.counters["frameMs"] = perFrame;
  state.counters["rawDrawMs"] = raw;
  state.counters["ratio"] = raw > 0 ? perFrame / raw : 0;
  state.SetLabel(run.engine().display().rendererName());
}
BENCHMARK(BM_BusyRunFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(600);

// The logic alone: the engine's frame with the busy stage, no render.
void BM_BusyRunLogic(benchmark::State& state) {
  BusyRun run(true);
  if (!run.ready()) return state.SkipWithError("the run did not start");
  for (int i = 0; i < 120; ++i) run.logic();
  for (auto _ : state) run.logic();
}
BENCHMARK(BM_BusyRunLogic)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
