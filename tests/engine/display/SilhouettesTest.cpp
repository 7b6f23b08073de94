// White silhouettes made from a sheet's alpha: the coded alpha reads back as it was, each
// silhouette holds what a whole white copy of the sheet holds round its frame, and a sprite of
// one draws the same pixels as a sprite of that whole white sheet, upright, scaled and turned.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Silhouettes.h"
#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"
#include "tests/engine/display/DisplayTestSupport.h"

namespace qv {
namespace {

using testing::ScratchDir;

// A w x h sheet in RGBA bytes: shapes of every alpha, softened edges, colours that vary.
SurfaceHandle paintedSheet(int w, int h, bool white) {
  SurfaceHandle s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
  auto* px = static_cast<Uint32*>(s->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Two discs per 40 x 40 cell, reaching the cell's edges, and a faint band along the rows.
      const double cx = (x % 40) - 19.5, cy = (y % 40) - 19.5;
      const double d = std::sqrt(cx * cx + cy * cy);
      int a = d < 16 ? 255 : d < 21 ? static_cast<int>(255 * (21 - d) / 5) : 0;
      if (a == 0 && (y % 40) < 3) a = 40 + (x % 7) * 10;
      const Uint8 r = static_cast<Uint8>(white ? 255 : (x * 5) % 256), g = static_cast<Uint8>(white ? 255 : (y * 3) % 256);
      const Uint8 b = static_cast<Uint8>(white ? 255 : 90);
      px[y * (s->pitch / 4) + x] = a ? SDL_MapRGBA(s->format, r, g, b, static_cast<Uint8>(a)) : 0;
    }
  return s;
}

TEST(AlphaRuns, ReadBackAsCodedInAnyWindowOfARow) {
  SurfaceHandle s = paintedSheet(120, 80, false);
  const AlphaRuns runs = codeAlpha(*s);
  ASSERT_EQ(runs.width, 120);
  ASSERT_EQ(runs.height, 80);
  EXPECT_EQ(runs.format, static_cast<Uint32>(SDL_PIXELFORMAT_ABGR8888)) << "the decoded layout is kept";
  EXPECT_LT(runs.value.size(), std::size_t{120 * 80 / 2}) << "runs, not texels";
  struct Window { int y, x0, x1; };
  // Whole rows, a window inside, windows that stick out of the plane on either side, rows
  // above and below it.
  for (const Window w : {Window{0, 0, 120}, Window{45, 0, 120}, Window{20, 13, 57}, Window{79, -5, 10},
                         Window{3, 110, 130}, Window{-1, 0, 120}, Window{80, 0, 120}}) {
    SCOPED_TRACE(std::to_string(w.y) + ": " + std::to_string(w.x0) + " to " + std::to_string(w.x1));
    std::vector<std::uint8_t> got(static_cast<std::size_t>(w.x1 - w.x0), 7);
    runs.readRow(w.y, w.x0, w.x1, got.data());
    for (int x = w.x0; x < w.x1; ++x) {
      Uint8 r, g, b, a = 0;
      if (w.y >= 0 && w.y < 80 && x >= 0 && x < 120)
        SDL_GetRGBA(static_cast<Uint32*>(s->pixels)[w.y * (s->pitch / 4) + x], s->format, &r, &g, &b, &a);
      ASSERT_EQ(got[static_cast<std::size_t>(x - w.x0)], a) << "x " << x;
    }
  }
}

TEST(AlphaRuns, OtherLayoutsAreConvertedFirst) {
  SurfaceHandle painted = paintedSheet(40, 40, false);
  SurfaceHandle argb(SDL_ConvertSurfaceFormat(painted.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  SurfaceHandle rgb(SDL_ConvertSurfaceFormat(painted.get(), SDL_PIXELFORMAT_RGB24, 0));
  const AlphaRuns a = codeAlpha(*argb), same = codeAlpha(*painted), opaque = codeAlpha(*rgb);
  EXPECT_EQ(a.format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
  EXPECT_EQ(opaque.format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888)) << "converted";
  std::uint8_t got[40], want[40], full[40];
  int partly = 0;
  for (int y = 0; y < 40; ++y) {
    a.readRow(y, 0, 40, got);
    same.readRow(y, 0, 40, want);
    opaque.readRow(y, 0, 40, full);
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(got[x], want[x]) << x << "," << y;
      ASSERT_EQ(full[x], 255) << "no alpha: every texel covered";
      partly += want[x] > 0 && want[x] < 255;
    }
  }
  EXPECT_GT(partly, 40) << "soft edges were compared";
}

TEST(SilhouetteLayout, TheFrameAndAMarginAtItsPlaceOnAPage) {
  SheetDescription sheet;
  sheet.sheetContentWidth = 100;
  sheet.sheetContentHeight = 60;
  struct Case {
    int scale;
    SheetFrame frame;
    int x, y;  // on a 512 x 512 page
    TexelBox texels;
  };
  for (const Case& c : {Case{1, {10, 5, 20, 30}, 0, 0, {9, 4, 31, 36}},
                        Case{2, {10, 5, 20, 30}, 0, 0, {18, 8, 62, 72}},
                        Case{2, {10, 5, 20, 30}, 100, 40, {18, 8, 62, 72}},
                        Case{4, {3, 2, 14, 7}, 8, 400, {8, 4, 72, 40}},
                        Case{2, {40, 1, 31, 15}, 10, 0, {78, 0, 144, 34}}}) {
    SCOPED_TRACE("@" + std::to_string(c.scale) + "x frame at " + std::to_string(c.frame.x) + " placed at " +
                 std::to_string(c.x) + "," + std::to_string(c.y));
    const auto layout = silhouetteLayout(c.frame, sheet, 100 * c.scale, 60 * c.scale, "aWhite", c.x, c.y, 512, 512);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->texels, c.texels);
    EXPECT_EQ(layout->width(), c.texels.x1 - c.texels.x0);
    const SheetDescription& d = layout->description;
    EXPECT_EQ(d.sheetContentWidth * c.scale, 512) << "the sheet's own texel scale";
    EXPECT_EQ(d.sheetContentHeight * c.scale, 512);
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.frames[0].x, c.x / c.scale + 1);
    EXPECT_EQ(d.frames[0].y, c.y / c.scale + 1);
    EXPECT_EQ(d.frames[0].width, c.frame.width);
    EXPECT_EQ(d.frames[0].height, c.frame.height);
    EXPECT_EQ(d.frameIndex.at("aWhite"), 1);
    // The page's corner as a texel and a content unit of the whole sheet.
    EXPECT_EQ(layout->cut.texelX, c.texels.x0 - c.x);
    EXPECT_EQ(layout->cut.texelY, c.texels.y0 - c.y);
    EXPECT_EQ(layout->cut.contentX, c.frame.x - 1 - c.x / c.scale);
    EXPECT_EQ(layout->cut.contentY, c.frame.y - 1 - c.y / c.scale);
    EXPECT_EQ(layout->cut.width, 100 * c.scale);
    EXPECT_EQ(layout->cut.height, 60 * c.scale);
  }
  EXPECT_FALSE(silhouetteLayout({10, 5, 20, 30}, sheet, 150, 90, "aWhite")) << "a scale of 1.5";
  EXPECT_FALSE(silhouetteLayout({10, 5, 20, 30}, sheet, 200, 120, "aWhite", 3, 0, 512, 512))
      << "a place between two content units";
}

TEST(SilhouetteMoves, ExactLeftOfTheTexelAndCheckedRightOfIt) {
  // A page corner at or left of the texel: the move takes whole units off a float and stays
  // exact, for every texel of a sheet 2336 texels wide.
  int inexact = 0;
  for (int texel = 0; texel <= 2336; ++texel) {
    ASSERT_TRUE(movesExactly(texel, Reach::BoxSide, 1, 2336, texel)) << texel;
    ASSERT_TRUE(movesExactly(texel, Reach::BoxSide, 1, 2336, texel / 2)) << texel;
    if (texel % 2 == 0) {
      ASSERT_TRUE(movesExactly(texel / 2, Reach::FrameSide, 2, 2336, texel)) << texel;
    }
    // Right of it: a larger number, whose float may not hold the same fraction.
    inexact += !movesExactly(texel, Reach::BoxSide, 1, 2336, texel - 1500);
  }
  EXPECT_GT(inexact, 0) << "some moves right of the texel round, and are found";
}

TEST(SilhouettePixels, WhiteWhereCoveredClearElsewhere) {
  SurfaceHandle painted = paintedSheet(120, 80, false), white = paintedSheet(120, 80, true);
  const AlphaRuns runs = codeAlpha(*painted);
  for (const TexelBox box : {TexelBox{38, 18, 81, 61}, TexelBox{-2, -2, 30, 20}, TexelBox{100, 70, 124, 84}}) {
    SCOPED_TRACE(std::to_string(box.x0) + "," + std::to_string(box.y0));
    SurfaceHandle s = silhouettePixels(runs, box);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ABGR8888));
    ASSERT_EQ(s->w, box.x1 - box.x0);
    ASSERT_EQ(s->h, box.y1 - box.y0);
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const int wx = box.x0 + x, wy = box.y0 + y;
        const bool inside = wx >= 0 && wy >= 0 && wx < 120 && wy < 80;
        const Uint32 got = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
        const Uint32 want = inside ? static_cast<Uint32*>(white->pixels)[wy * (white->pitch / 4) + wx] : 0;
        ASSERT_EQ(got, want) << x << "," << y;
      }
  }
}

// A sheet of four 20 x 20 frames side by side at @2x, touching each other (the painting runs
// on across them) and two content units in from the sheet's sides, as the packer leaves them;
// its white twin as a sheet of its own, and silhouettes made from the first.
class SilhouetteSprites : public ::testing::TestWithParam<RendererKind> {
 protected:
  void SetUp() override {
    DisplayOptions o;
    o.pixelWidth = 200;
    o.pixelHeight = 200;
    o.headless = true;
    o.renderer = GetParam();
    o.assetRoot = scratch.path().string();
    display = std::make_unique<Display>(o, log);
    if (!display->ok() && GetParam() == RendererKind::OpenGL) GTEST_SKIP() << "no OpenGL renderer here";
    ASSERT_TRUE(display->ok());
    SurfaceHandle painted = paintedSheet(168, 48, false), white = paintedSheet(168, 48, true);
    // Twice the description's size: two texels a content unit, as an @2x variant has.
    ASSERT_EQ(IMG_SavePNG(painted.get(), scratch.file("s.png").c_str()), 0);
    ASSERT_EQ(IMG_SavePNG(white.get(), scratch.file("w.png").c_str()), 0);
    nlohmann::json frames = nlohmann::json::array(), index = nlohmann::json::object();
    for (int i = 0; i < 4; ++i) {
      frames.push_back({{"x", 2 + 20 * i}, {"y", 2}, {"width", 20}, {"height", 20}});
      index["f" + std::to_string(i)] = i + 1;
    }
    Log quiet;
    description = *parseSheetDescription(
        nlohmann::json{{"sheetContentWidth", 84}, {"sheetContentHeight", 24}, {"frames", frames}, {"frameIndex", index}}.dump(),
        "s.json", quiet);
    colored = display->loadImageSheet(scratch.file("s.png"), description, whites.keeper());
    whole = display->loadImageSheet(scratch.file("w.png"), description);
    ASSERT_TRUE(colored && whole);
    whites.setSource(colored);
  }

  SurfaceHandle draw(const std::shared_ptr<Sprite>& s, double x, double y, double scale, double turn) {
    if (shown_) shown_->removeSelf();
    shown_ = s;
    s->setPosition(x, y);
    s->setScale(scale, scale);
    s->setRotation(turn);
    s->setTint(1.f, 0.8f, 0.6f);
    display->stage().insert(s);
    display->render();
    return display->windowPixels();
  }

  ScratchDir scratch;
  Log log;
  std::unique_ptr<Display> display;
  SheetDescription description;
  Silhouettes whites;
  std::shared_ptr<ImageSheet> colored, whole;
  std::shared_ptr<Sprite> shown_;
};

TEST_P(SilhouetteSprites, DrawTheSamePixelsAsTheWholeWhiteSheet) {
  struct Place { double x, y, scale, turn; };
  // Upright on whole and on half pixels, shrunk, grown, turned a little and a lot.
  const Place places[] = {{50, 50, 1, 0}, {50.5, 61.25, 1, 0}, {70, 80, 0.7, 0}, {100, 100, 2.3, 0},
                          {90, 90, 1, 17}, {100, 100, 1.6, 33}, {80, 120, 0.8, -71}, {110, 90, 2.7, 145}};
  std::vector<std::shared_ptr<const ImageSheet>> held;
  for (int frame = 1; frame <= 4; ++frame) {
    const std::string name = "f" + std::to_string(frame - 1) + "White";
    auto sheet = whites.get(frame, name, *display);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->cutFrom());
    EXPECT_EQ(sheet->frameIndex(name), 1);
    EXPECT_EQ(sheet->texture()->width(), Silhouettes::kPageSide);
    EXPECT_FALSE(sheet->texture()->decoded()) << "its pixels go onto the page when first drawn";
    held.push_back(sheet);
    for (const Place& p : places) {
      SCOPED_TRACE("frame " + std::to_string(frame) + " at " + std::to_string(p.x) + "," + std::to_string(p.y) +
                   " x" + std::to_string(p.scale) + " turned " + std::to_string(p.turn));
      SurfaceHandle want = draw(newSprite(whole, frame), p.x, p.y, p.scale, p.turn);
      SurfaceHandle got = draw(newSprite(sheet, 1), p.x, p.y, p.scale, p.turn);
      ASSERT_TRUE(want && got);
      int differ = 0, covered = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
          const auto a = testing::pixelAt(want.get(), x, y), b = testing::pixelAt(got.get(), x, y);
          differ += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
          covered += a.r != 255 || a.g != 255 || a.b != 255;
        }
      EXPECT_GT(covered, 20) << "something was drawn";
      EXPECT_EQ(differ, 0);
    }
  }
  std::set<const SDL_Texture*> pages;
  for (const auto& sheet : held) pages.insert(sheet->texture()->get());
  EXPECT_EQ(pages.size(), 1u) << "four silhouettes on one page";
}

TEST_P(SilhouetteSprites, OneIsKeptWhileShownAndMadeAgainAfter) {
  EXPECT_EQ(whites.alive(), 0);
  auto first = whites.get(2, "f1White", *display);
  ASSERT_TRUE(first);
  EXPECT_EQ(whites.get(2, "f1White", *display), first) << "the same while held";
  EXPECT_EQ(whites.alive(), 1);
  auto sprite = newSprite(first, 1);
  first.reset();
  EXPECT_EQ(whites.alive(), 1) << "a sprite still shows it";
  sprite.reset();
  EXPECT_EQ(whites.alive(), 0);
  EXPECT_TRUE(whites.get(2, "f1White", *display)) << "made again";
  EXPECT_FALSE(whites.get(5, "f4White", *display)) << "no fifth frame";
  EXPECT_FALSE(whites.get(0, "none", *display));
  Silhouettes unsourced;
  EXPECT_FALSE(unsourced.get(1, "f0White", *display));
}

INSTANTIATE_TEST_SUITE_P(Renderers, SilhouetteSprites,
                         ::testing::Values(RendererKind::Software, RendererKind::OpenGL),
                         [](const auto& info) { return info.param == RendererKind::Software ? "Software" : "OpenGL"; });

}  // namespace
}  // namespace qv
