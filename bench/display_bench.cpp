// Frame cost of the display tree against the same draw list issued as raw SDL calls, and the
// saving of culling. Headless: SDL's offscreen driver and the software renderer (pass
// --renderer=opengl after the benchmark flags to use OpenGL where it exists).

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/FontCache.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "engine/display/Texture.h"

namespace {

using namespace qv;

// Set by main from the flags before the benchmarks run and read by each Scene as it is built, so
// the tree and the raw list are timed on the same kind of renderer.
RendererKind gRenderer = RendererKind::Software;
constexpr int kFrames = 16;  // 4 x 4 frames of 32 x 32 in a 128 x 128 sheet

// Fills a 28-pixel square inside each 32-pixel cell, which leaves a 2-pixel transparent border
// around it; the sixth frame (i = 5) is filled from (34, 34). Each call overwrites the same file.
std::string makeSheetImage() {
  const auto dir = std::filesystem::temp_directory_path() / "qv_display_bench";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "bench.png").string();
  SurfaceHandle s(SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_ABGR8888));
  for (int i = 0; i < kFrames; ++i) {
    SDL_Rect r{(i % 4) * 32 + 2, (i / 4) * 32 + 2, 28, 28};
    SDL_FillRect(s.get(), &r, SDL_MapRGBA(s->format, 60 + i * 12, 255 - i * 10, 128, 255));
  }
  IMG_SavePNG(s.get(), path.c_str());
  return path;
}

// Must describe the same grid as makeSheetImage. Frame numbers count from 1 while the vector
// counts from 0: "f6" maps to 6, whose rectangle is frames[5] at (32, 32).
SheetDescription benchSheet() {
  SheetDescription d;
  d.sheetContentWidth = d.sheetContentHeight = 128;
  for (int i = 0; i < kFrames; ++i) {
    d.frames.push_back({(i % 4) * 32, (i / 4) * 32, 32, 32});
    std::string name = "f";
    name += std::to_string(i + 1);  // not "f" + ...: GCC 12 warns falsely on that at -O2
    d.frameIndex[name] = i + 1;
  }
  return d;
}

// One sprite's placement, the same numbers for the tree and the raw list.
struct Placement {
  double x, y, rotation, scale;
  Color tint;
  int frame;
  int group;
};

// Builds the display tree and records the same placements as plain data, so that the raw benchmark
// can compute its quads without walking the tree. The log is declared before the display that is
// given it, and so is destroyed after it.
struct Scene {
  Log log;
  std::unique_ptr<Display> display;
  std::shared_ptr<ImageSheet> sheet;
  std::vector<Placement> sprites;
  std::vector<Affine> groupTransforms;  // content space from each group's space
  std::vector<std::shared_ptr<Text>> texts;

  // When the display fails, the constructor stops with the sheet null and the lists empty, so a
  // benchmark checks display->ok() before it uses anything else.
  Scene(int numSprites, int numTexts, double offScreenShare) {
    DisplayOptions o;
    o.pixelWidth = 640;
    o.pixelHeight = 1138;
    o.headless = true;
    o.renderer = gRenderer;
    display = std::make_unique<Display>(o, log);
    if (!display->ok()) return;
    sheet = display->loadImageSheet(makeSheetImage(), benchSheet());
    // Ten groups, two levels deep: five outer groups each holding one inner group.
    std::vector<std::shared_ptr<Group>> groups;
    for (int g = 0; g < 10; ++g) {
      auto group = std::make_shared<Group>();
      if (g % 2 == 0) {
        group->setPosition(160 + (g - 4) * 3, 284);
        group->setRotation(g * 2.0);
        display->stage().insert(group);
      } else {
        group->setPosition(-4, 6);
        group->setScale(1.02);
        // An odd group goes into the even one pushed just before it, so group 3 sits inside group
        // 2; this relies on the push_back at the end of each pass.
        groups.back()->insert(group);
      }
      groups.push_back(group);
    }
    // Taken once all groups are placed and nested; the copies stay right only while no group moves
    // afterwards.
    for (auto& g : groups) groupTransforms.push_back(g->contentTransform());
    // The first sprites by index go off screen: 300 with a share of 0.5 gives 150, spread evenly
    // over the ten groups because the group is i % 10.
    const int offScreen = static_cast<int>(numSprites * offScreenShare);
    for (int i = 0; i < numSprites; ++i) {
      Placement p;
      p.group = i % 10;
      p.x = -140 + (i * 37) % 280;
      p.y = -260 + (i * 53) % 520;
      if (i < offScreen) p.x += 2000;  // far to the right of the screen
      p.rotation = (i * 13) % 360;
      p.scale = 0.6 + (i % 5) * 0.1;
      p.tint = {1.f, 0.5f + (i % 3) * 0.25f, 1.f - (i % 4) * 0.2f, 1.f};
      p.frame = 1 + i % kFrames;
      sprites.push_back(p);
      // The sprite takes its values from the record just stored; a property set only here would
      // make the two benchmarks draw different pictures.
      auto s = newSprite(sheet, p.frame);
      s->setPosition(p.x, p.y);
      s->setRotation(p.rotation);
      s->setScale(p.scale);
      s->setTint(p.tint);
      groups[p.group]->insert(s);
    }
    for (int i = 0; i < numTexts; ++i) {
      std::string label = "Score ";
      label += std::to_string(i * 7);
      auto t = display->newText({label, "", 14, 0, TextAlign::Left, {0, 0, 0, 1}});
      t->setPosition(20 + (i % 10) * 30, 20 + (i / 10) * 26);
      display->stage().insert(t);
      texts.push_back(t);
    }
    // Done here so that the timed loops do not pay for the rasterising.
    display->render();  // rasterises the texts once
  }
};

// Times update and render together on a scene whose placements do not change; range(0) is the
// number of sprites, range(1) the number of texts. The counters describe the last frame alone.
void BM_DisplayTreeFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0.0);
  if (!scene.display->ok()) return state.SkipWithError("no renderer");
  double now = 0;
  for (auto _ : state) {
    now += 1000.0 / 60.0;
    scene.display->update(now);
    scene.display->render();
  }
  state.counters["drawn"] = scene.display->lastFrameStats().objectsDrawn;
  state.counters["batches"] = scene.display->lastFrameStats().batches;
  state.SetLabel(scene.display->rendererName());
}
// The arguments must match those of BM_RawSdlFrame, or the two times cannot be compared.
BENCHMARK(BM_DisplayTreeFrame)->Args({2000, 200})->Unit(benchmark::kMillisecond);

// The same sprites and texts as hand-written SDL: one geometry call for the sheet's quads,
// computed from the same placements each frame, one per text, then present.
void BM_RawSdlFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0.0);
  if (!scene.display->ok()) return state.SkipWithError("no renderer");
  SDL_Renderer* r = scene.display->sdlRenderer();
  const ContentArea& area = scene.display->area();
  const Affine toPixels = area.contentToPixels();
  SDL_Texture* sheetTex = scene.sheet->texture()->get();
  // The texts as plain textures of the same rasters.
  struct RawText { SDL_Texture* tex; SDL_FRect dst; };
  std::vector<RawText> texts;
  // The font is opened at its size in pixels, so the rasters need no stretching: at an area scale
  // of 2 the 14-point text is loaded at 28.
  TTF_Font* font = scene.display->fonts().get("", static_cast<int>(std::lround(14 * area.scale)));
  for (auto& t : scene.texts) {
    SurfaceHandle s(TTF_RenderUTF8_Blended_Wrapped(font, t->text().c_str(), {255, 255, 255, 255}, 0));
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, s.get());
    // The raster is white, so a colour modulation of zero turns it black and leaves its alpha,
    // matching the black of the scene's texts.
    SDL_SetTextureColorMod(tex, 0, 0, 0);
    // Treats the text's position as its centre: half the raster, brought back to content units, is
    // taken off first. At a scale of 2, a raster 100 pixels wide at x = 170 starts at 145.
    const Vec2 p = toPixels.apply({t->x() - s->w / area.scale / 2, t->y() - s->h / area.scale / 2});
    texts.push_back({tex, {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(s->w),
                           static_cast<float>(s->h)}});
  }
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
    SDL_RenderClear(r);
    verts.clear();
    indices.clear();
    for (const Placement& p : scene.sprites) {
      // The rightmost factor applies first: scale, rotate, move within the group, then the group's
      // transform, then pixels. Another order would move the sprites away from where the tree puts
      // them.
      const Affine m = toPixels * scene.groupTransforms[p.group] * Affine::translate(p.x, p.y) *
                       Affine::rotateDegrees(p.rotation) * Affine::scale(p.scale, p.scale);
      const SheetFrame& f = scene.sheet->description().frames[p.frame - 1];
      // Texture coordinates are fractions of the 128-pixel sheet: the frame at (32, 32) spans 0.25
      // to 0.5 both ways.
      const float u0 = f.x / 128.f, v0 = f.y / 128.f, u1 = (f.x + 32) / 128.f, v1 = (f.y + 32) / 128.f;
      const SDL_Color c = toSdlColor(p.tint, 1.f);
      // The corners lie around the origin so that scaling and rotation act about the sprite's
      // middle.
      const Vec2 corners[4] = {{-16, -16}, {16, -16}, {16, 16}, {-16, 16}};
      const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      const int base = static_cast<int>(verts.size());
      for (int k = 0; k < 4; ++k) {
        const Vec2 q = m.apply(corners[k]);
        verts.push_back({{static_cast<float>(q.x), static_cast<float>(q.y)}, c, uv[k]});
      }
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    // One call is enough because all the sprites share the sheet's texture; each text has a
    // texture of its own and needs its own copy, drawn over the sprites.
    SDL_RenderGeometry(r, sheetTex, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
    for (auto& t : texts) SDL_RenderCopyF(r, t.tex, nullptr, &t.dst);
    SDL_RenderPresent(r);
  }
  for (auto& t : texts) SDL_DestroyTexture(t.tex);
  state.SetLabel(scene.display->rendererName());
}
BENCHMARK(BM_RawSdlFrame)->Args({2000, 200})->Unit(benchmark::kMillisecond);

// 300 sprites, the given percentage of them off screen: culled ones cost no fill.
void BM_CullingFrame(benchmark::State& state) {
  // The argument is a percentage, so 50 puts 150 of the 300 sprites off screen. Only render is
  // timed, with no update between frames.
  Scene scene(300, 0, static_cast<double>(state.range(0)) / 100.0);
  if (!scene.display->ok()) return state.SkipWithError("no renderer");
  for (auto _ : state) scene.display->render();
  state.counters["drawn"] = scene.display->lastFrameStats().objectsDrawn;
  state.counters["culled"] = scene.display->lastFrameStats().culled;
}
BENCHMARK(BM_CullingFrame)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before any benchmark opens a display; a driver already named in the environment is kept.
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    // The renderer flags are taken out here and the rest, program name included, goes on to the
    // benchmark library. If both are given, the last one wins.
    if (a == "--renderer=opengl") gRenderer = RendererKind::OpenGL;
    else if (a == "--renderer=software") gRenderer = RendererKind::Software;
    else rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
