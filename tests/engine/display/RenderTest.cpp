// Draws into a small offscreen window with each renderer and checks the pixels.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/display/CircleShape.h"
#include "engine/display/Display.h"
#include "engine/display/FontCache.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/LineShape.h"
#include "engine/display/RectShape.h"
#include "engine/display/Snapshot.h"
#include "engine/display/Sprite.h"
#include "engine/display/StretchCache.h"
#include "engine/display/Text.h"
#include "engine/display/Texture.h"
#include "tests/engine/display/DisplayTestSupport.h"

namespace qv {
namespace {

using testing::pixelAt;
using testing::Rgba;
using testing::ScratchDir;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

bool isColor(Rgba p, int r, int g, int b, int tolerance = 8) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

std::string describe(Rgba p) {
  std::ostringstream out;
  out << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
  return out.str();
}

class Render : public ::testing::TestWithParam<RendererKind> {
 protected:
  void SetUp() override { open(320, 480); }

  void open(int w, int h) {
    display.reset();
    DisplayOptions o;
    o.pixelWidth = w;
    o.pixelHeight = h;
    o.headless = true;
    o.renderer = GetParam();
    o.assetRoot = scratch.path().string();
    display = std::make_unique<Display>(o, log);
    if (!display->ok() && GetParam() == RendererKind::OpenGL)
      GTEST_SKIP() << "no OpenGL renderer here";
    ASSERT_TRUE(display->ok());
    ASSERT_EQ(display->rendererName() == "software", GetParam() == RendererKind::Software);
  }

  // Renders a frame and reads the window's pixels back.
  SurfaceHandle frame() {
    display->render();
    auto s = display->windowPixels();
    EXPECT_TRUE(s);
    return s;
  }

  // A sheet painted with boxes, its frames named in order from 1.
  std::shared_ptr<ImageSheet>
  paintedSheet(const std::string &file, int w, int h,
               const std::vector<testing::ColoredBox> &boxes,
               const std::vector<std::pair<std::string, SheetFrame>> &frames) {
    testing::writePng(scratch.file(file), w, h, boxes);
    SheetDescription d;
    d.sheetContentWidth = w;
    d.sheetContentHeight = h;
    for (const auto &[name, f] : frames) {
      d.frames.push_back(f);
      d.frameIndex[name] = static_cast<int>(d.frames.size());
    }
    auto sheet = display->loadImageSheet(file, d);
    EXPECT_TRUE(sheet);
    return sheet;
  }

  // A frame as SDL's own stretches, mirrors and turns draw it, with no kept
  // copies (what the kept ones must match).
  SurfaceHandle sdlsOwnFrame() {
    display->stretchCache().setEnabled(false);
    auto s = frame();
    display->stretchCache().setEnabled(true);
    return s;
  }

  std::shared_ptr<RectShape> rect(double x, double y, double w, double h, Color c) {
    auto r = newRect(w, h);
    r->setPosition(x, y);
    r->setFillColor(c);
    display->stage().insert(r);
    return r;
  }

  // The game's turned playfield in small: a full-screen sky gradient from top to bottom under
  // a camera group turned and zoomed about the bottom centre, with a group inside it that
  // brings the screen's coordinates back.
  struct TurnedField {
    std::shared_ptr<Group> master, camera, inside;
    std::shared_ptr<RectShape> sky;
  };
  TurnedField turnedField(const Color& top, const Color& bottom) {
    TurnedField f;
    f.master = std::make_shared<Group>();
    display->stage().insert(f.master);
    f.sky = newRect(320, 480);
    f.sky->setPosition(160, 240);
    f.sky->setGradient(top, bottom);
    f.master->insert(f.sky);
    f.camera = std::make_shared<Group>();
    f.camera->setPosition(160, 480);
    f.master->insert(f.camera);
    f.inside = std::make_shared<Group>();
    f.inside->setPosition(-160, -480);
    f.camera->insert(f.inside);
    return f;
  }

  // How many recent log lines hold the text.
  int linesHolding(const std::string& text) const {
    int n = 0;
    for (const auto& line : log.recent())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }
  // The images of that sheet (its @2x variant's second frame is green, so the two can be told from each other).
  void writeWhiteBlueImages() {
    testing::writePng(scratch.file("sheet.png"), 30, 20,
                      {{0, 0, 20, 20, {255, 255, 255, 255}}, {20, 0, 10, 10, {0, 0, 255, 255}}});
    testing::writePng(scratch.file("sheet@2x.png"), 60, 40,
                      {{0, 0, 40, 40, {255, 255, 255, 255}}, {40, 0, 20, 20, {0, 255, 0, 255}}});
  }
  // A 2-frame sheet: a white 20x20 frame and a blue 10x10 one, as sheet.png and sheet@2x.png.
  std::shared_ptr<ImageSheet> whiteBlueSheet() {
    writeWhiteBlueImages();
    SheetDescription d;
    d.sheetContentWidth = 30;
    d.sheetContentHeight = 20;
    d.frames = {{0, 0, 20, 20}, {20, 0, 10, 10}};
    d.frameIndex = {{"white", 1}, {"blue", 2}};
    return display->loadImageSheet("sheet.png", d);
  }

  ScratchDir scratch;
  Log log;
  std::unique_ptr<Display> display;
};

TEST_P(Render, RectIsWhereItShouldBe) {
  rect(100, 100, 100, 50, kRed);  // spans x 50..150, y 75..125
  auto s = frame();
  struct { int x, y; bool red; } probes[] = {{55, 80, true}, {145, 120, true}, {100, 100, true},
                                             {45, 80, false}, {155, 120, false}, {100, 70, false},
                                             {100, 130, false}};
  for (auto p : probes) {
    Rgba c = pixelAt(s.get(), p.x, p.y);
    EXPECT_EQ(isColor(c, 255, 0, 0), p.red) << p.x << "," << p.y << " " << describe(c);
    if (!p.red) {
      EXPECT_TRUE(isColor(c, 255, 255, 255)) << describe(c);  // the white background
    }
  }
}

TEST_P(Render, RotationTurnsClockwiseInsideGroups) {
  auto g = std::make_shared<Group>();
  g->setPosition(160, 240);
  g->setRotation(45);
  display->stage().insert(g);
  auto bar = newRect(100, 10);
  bar->setAnchor(0, 0.5);  // from the group's origin towards its +x
  bar->setFillColor(kRed);
  bar->setRotation(45);    // 90 in all: the bar points straight down
  g->insert(bar);
  auto s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 160, 300), 255, 0, 0)) << describe(pixelAt(s.get(), 160, 300));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 160, 180), 255, 255, 255));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 220, 240), 255, 255, 255));
}

TEST_P(Render, SpriteTintOpacityAndAdditiveBlend) {
  auto sheet = whiteBlueSheet();
  ASSERT_TRUE(sheet);
  auto tinted = newSprite(sheet, "white");
  tinted->setPosition(50, 50);
  tinted->setTint(kRed);
  auto faded = newSprite(sheet, "white");
  faded->setPosition(100, 50);
  faded->setTint(0, 0, 0);
  faded->setAlpha(0.5);
  display->stage().insert(tinted);
  display->stage().insert(faded);
  rect(200, 50, 20, 20, {0.5f, 0.5f, 0.5f, 1});
  auto flash = rect(200, 50, 20, 20, {0.5f, 0, 0, 1});
  flash->setBlendMode(BlendMode::Add);
  rect(250, 50, 20, 20, {0.5f, 0.5f, 0.5f, 1});
  auto glow = newSprite(sheet, "white");
  glow->setPosition(250, 50);
  glow->setTint(0, 0, 0.5f);
  glow->setBlendMode(BlendMode::Add);
  display->stage().insert(glow);
  auto s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 50, 50), 255, 0, 0)) << describe(pixelAt(s.get(), 50, 50));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 100, 50), 128, 128, 128)) << describe(pixelAt(s.get(), 100, 50));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 200, 50), 255, 128, 128)) << describe(pixelAt(s.get(), 200, 50));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 250, 50), 128, 128, 255)) << describe(pixelAt(s.get(), 250, 50));
  // Outside the 20x20 frame nothing of the sheet shows.
  EXPECT_TRUE(isColor(pixelAt(s.get(), 50, 62), 255, 255, 255));
}

TEST_P(Render, VerticalGradientRunsTopToBottom) {
  auto r = rect(160, 240, 320, 480, kRed);
  r->setGradient(kRed, kBlue);
  auto s = frame();
  Rgba top = pixelAt(s.get(), 160, 2), mid = pixelAt(s.get(), 160, 240), bottom = pixelAt(s.get(), 160, 477);
  EXPECT_GT(top.r, 240);
  EXPECT_LT(top.b, 15);
  EXPECT_GT(bottom.b, 240);
  EXPECT_LT(bottom.r, 15);
  EXPECT_NEAR(mid.r, 128, 12) << describe(mid);
  EXPECT_NEAR(mid.b, 128, 12) << describe(mid);
}

TEST_P(Render, CirclesAndLinesFillTheirShapes) {
  auto c = newCircle(20);
  c->setPosition(80, 80);
  c->setFillColor(kBlue);
  display->stage().insert(c);
  auto l = newLine(10, 200, 300, 200);
  l->setWidth(6);
  l->setTint(kRed);
  display->stage().insert(l);
  auto s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 80, 80), 0, 0, 255));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 80, 98), 0, 0, 255));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 96, 96), 255, 255, 255));  // outside the round edge
  EXPECT_TRUE(isColor(pixelAt(s.get(), 150, 200), 255, 0, 0));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 150, 206), 255, 255, 255));
}

TEST_P(Render, TextDrawsAndIsCachedUntilItChanges) {
  auto t = display->newText({"HELLO", "NoSuchFont", 40, 0, TextAlign::Left, {0, 0, 0, 1}});
  t->setPosition(160, 240);
  display->stage().insert(t);
  EXPECT_GT(t->width(), 40);  // measured before the first draw
  EXPECT_TRUE(log.contains("NoSuchFont"));  // the fallback font was logged
  auto count = [&](SDL_Surface* s) {
    int dark = 0;
    for (int y = 200; y < 280; ++y)
      for (int x = 0; x < 320; ++x) dark += pixelAt(s, x, y).r < 100;
    return dark;
  };
  const int before = count(frame().get());
  EXPECT_GT(before, 100);
  const int rasters = t->rasterCount();
  t->setTint(kRed);
  t->setPosition(150, 240);
  frame();
  frame();
  EXPECT_EQ(t->rasterCount(), rasters);  // colour and place need no new raster
  t->setText("HELLO");
  frame();
  EXPECT_EQ(t->rasterCount(), rasters);
  t->setText("HI");
  frame();
  EXPECT_EQ(t->rasterCount(), rasters + 1);
}

TEST_P(Render, WrappedTextStaysInsideItsWidth) {
  auto t = display->newText({"one two three four five six seven", "", 20, 100, TextAlign::Center, {0, 0, 0, 1}});
  t->setPosition(160, 240);
  display->stage().insert(t);
  EXPECT_DOUBLE_EQ(t->width(), 100);
  EXPECT_GT(t->height(), 40);  // several lines
  auto s = frame();
  for (int y = 0; y < 480; ++y) {
    ASSERT_GT(pixelAt(s.get(), 105, y).r, 200) << y;  // nothing left of 110
    ASSERT_GT(pixelAt(s.get(), 215, y).r, 200) << y;  // nothing right of 210
  }
}

TEST_P(Render, ChangingTheAlignmentMovesTheLinesOfAText) {
  // A short line over a long one: the short one follows the alignment inside the box.
  auto t = display->newText({"I\nWWWWWWWW", "", 30, 0, TextAlign::Left, {0, 0, 0, 1}});
  t->setPosition(160, 240);
  display->stage().insert(t);
  // Dark pixels of the top line left or right of the middle (one pixel per unit here).
  auto topLine = [&](bool rightHalf) {
    auto s = frame();
    const Rect b = t->contentBounds();
    const int x0 = rightHalf ? 160 : static_cast<int>(b.x);
    const int x1 = rightHalf ? static_cast<int>(b.x + b.w) : 160;
    int dark = 0;
    for (int y = static_cast<int>(b.y); y < static_cast<int>(b.y + b.h / 2); ++y)
      for (int x = x0; x < x1; ++x) dark += pixelAt(s.get(), x, y).r < 100;
    return dark;
  };
  EXPECT_GT(topLine(false), 0);
  EXPECT_EQ(topLine(true), 0);
  t->setAlign(TextAlign::Right);
  EXPECT_EQ(topLine(false), 0);
  EXPECT_GT(topLine(true), 0);
}

TEST_P(Render, CullsWhatCannotShow) {
  for (int i = 0; i < 10; ++i) rect(20 + i * 25, 50, 10, 10, kRed);
  for (int i = 0; i < 5; ++i) rect(-100 - i * 30, 50, 10, 10, kRed);    // left of the screen
  rect(160, 900, 10, 10, kRed);                                           // below it
  for (int i = 0; i < 3; ++i) rect(100, 300, 10, 10, kRed)->setVisible(false);
  rect(100, 300, 10, 10, kRed)->setAlpha(0);
  rect(100, 300, 10, 10, {1, 0, 0, 0});                                   // clear tint
  auto hidden = std::make_shared<Group>();
  hidden->setVisible(false);
  hidden->insert(newRect(10, 10));
  display->stage().insert(hidden);
  display->render();
  EXPECT_EQ(display->lastFrameStats().objectsDrawn, 10);
  EXPECT_EQ(display->lastFrameStats().culled, 6);
  // A rect half off the edge is still drawn.
  rect(-4, 50, 10, 10, kRed);
  display->render();
  EXPECT_EQ(display->lastFrameStats().objectsDrawn, 11);
}

TEST_P(Render, WhatAnOpaqueFullScreenFillCoversIsLeftOutAndEverythingThatShowsIsKept) {
  // Under the page: a red square at the left edge, inside a group; the page (a blue fill in a
  // group of its own) over the screen; above it a red square that must always show.
  struct Case {
    const char* what;
    double pageAlpha, pageWidth;
    bool covered;  // the square below is left out (OpenGL) and cannot show anywhere
  } cases[] = {{"opaque over the whole screen", 1.0, 320, true},
               {"translucent", 0.5, 320, false},
               {"a pixel short of the left edge", 1.0, 318, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto below = std::make_shared<Group>();
    auto square = newRect(20, 20);
    square->setPosition(10, 10);  // x 0..20
    square->setFillColor(kRed);
    below->insert(square);
    display->stage().insert(below);
    auto page = std::make_shared<Group>();
    page->setAlpha(c.pageAlpha);
    auto fill = newRect(c.pageWidth, 480);
    fill->setPosition(160, 240);  // 318 wide: x 1..319
    fill->setFillColor(kBlue);
    page->insert(fill);
    display->stage().insert(page);
    auto above = rect(200, 200, 10, 10, kRed);
    auto s = frame();
    const bool gl = GetParam() == RendererKind::OpenGL;
    EXPECT_EQ(display->lastFrameStats().objectsDrawn, gl && c.covered ? 2 : 3);
    EXPECT_TRUE(isColor(pixelAt(s.get(), 200, 200), 255, 0, 0)) << describe(pixelAt(s.get(), 200, 200));
    const Rgba edge = pixelAt(s.get(), 0, 10);
    if (c.pageAlpha < 1) {
      EXPECT_TRUE(isColor(edge, 128, 0, 127, 2)) << describe(edge);  // half blue over red
    } else if (c.covered) {
      EXPECT_TRUE(isColor(edge, 0, 0, 255)) << describe(edge);
    } else {
      EXPECT_TRUE(isColor(edge, 255, 0, 0)) << describe(edge);
    }
    const Rgba open = pixelAt(s.get(), 30, 30);  // the page over the white background
    const int w = c.pageAlpha < 1 ? 128 : 0;
    EXPECT_TRUE(isColor(open, w, w, 255, 2)) << describe(open);
    below->removeSelf();
    page->removeSelf();
    above->removeSelf();
  }
}

// A sheet whose frames have fully transparent margins: frame 1 (20x20) holds a half
// transparent box around an opaque one well inside it, frame 2 (10x10) a box touching its top
// and right edges, frame 3 (10x10) nothing at all.
TEST_P(Render, SpritesSendOnlyWhatOfTheirFrameIsNotTransparentAndDrawTheSamePixels) {
  auto cropped = paintedSheet("margins.png", 40, 30,
                              {{5, 6, 9, 8, {255, 200, 0, 128}},
                               {7, 8, 4, 3, {20, 40, 250, 255}},
                               {25, 0, 5, 4, {0, 220, 90, 255}}},
                              {{"inside", {0, 0, 20, 20}},
                               {"edge", {20, 0, 10, 10}},
                               {"empty", {0, 20, 10, 10}}});
  ASSERT_TRUE(cropped);
  ASSERT_TRUE(cropped->texture()->get());
  // Texels with alpha above 0, one more on each side, kept inside the frame.
  ASSERT_TRUE(cropped->drawnBox(1) && cropped->drawnBox(2) && cropped->drawnBox(3));
  EXPECT_EQ(*cropped->drawnBox(1), (TexelBox{4, 5, 15, 15}));
  EXPECT_EQ(*cropped->drawnBox(2), (TexelBox{24, 0, 30, 5}));
  EXPECT_TRUE(cropped->drawnBox(3)->empty());
  // The same texture without the boxes draws every frame whole.
  auto whole = std::make_shared<ImageSheet>(cropped->description(), cropped->texture(), cropped->loadedPath());
  ASSERT_FALSE(whole->drawnBox(1));

  struct Case {
    const char* name;
    const char* frame;
    double x, y, scaleX, scaleY, rotation;
    BlendMode blend;
  };
  const Case cases[] = {
      {"upright", "inside", 40, 40, 1, 1, 0, BlendMode::Normal},
      {"upright, whole pixels scaled", "inside", 60.5, 70.5, 3, 3, 0, BlendMode::Normal},
      {"scaled", "inside", 101.3, 90.7, 2.7, 3.1, 0, BlendMode::Normal},
      {"turned", "inside", 150, 200, 2.5, 2.5, 33, BlendMode::Normal},
      {"mirrored", "inside", 120, 300, -2.2, 1.9, 0, BlendMode::Normal},
      {"mirrored and turned, added", "inside", 200, 350, 2, -2.4, -70, BlendMode::Add},
      {"edge, scaled", "edge", 80, 400, 4.3, 4.3, 0, BlendMode::Normal},
      {"edge, turned", "edge", 240, 100, 3.6, 3.6, 15, BlendMode::Add},
  };
  auto backdrop = rect(160, 240, 320, 480, {0.3f, 0.5f, 0.4f, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto drawn = [&](const std::shared_ptr<ImageSheet>& sheet) {
      auto sprite = newSprite(sheet, c.frame);
      sprite->setPosition(c.x, c.y);
      sprite->setScale(c.scaleX, c.scaleY);
      sprite->setRotation(c.rotation);
      sprite->setBlendMode(c.blend);
      display->stage().insert(sprite);
      // Bounds and hit tests keep the whole frame.
      EXPECT_EQ(sprite->localBounds().w, sheet->frame(*sheet->frameIndex(c.frame))->width);
      auto s = frame();
      sprite->removeSelf();
      return s;
    };
    auto a = drawn(cropped), b = drawn(whole);
    ASSERT_TRUE(a && b);
    int differing = 0, changed = 0;
    for (int y = 0; y < a->h; ++y)
      for (int x = 0; x < a->w; ++x) {
        const Rgba p = pixelAt(a.get(), x, y), q = pixelAt(b.get(), x, y);
        if (!isColor(p, q.r, q.g, q.b, 1)) ++differing;
        if (!isColor(q, 77, 128, 102, 2)) ++changed;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(changed, 0);  // the sprite did draw something
  }

  // A wholly transparent frame sends nothing.
  auto empty = newSprite(cropped, "empty");
  empty->setPosition(50, 50);
  display->stage().insert(empty);
  frame();
  EXPECT_EQ(display->lastFrameStats().objectsDrawn, 1);  // the backdrop alone
  auto emptyWhole = newSprite(whole, "empty");
  emptyWhole->setPosition(50, 50);
  display->stage().insert(emptyWhole);
  frame();
  EXPECT_EQ(display->lastFrameStats().objectsDrawn, 2);
  backdrop->removeSelf();
}

TEST_P(Render, SpritesOfOneSheetShareOneTextureAndBatch) {
  auto sheet = whiteBlueSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(display->loadImageSheet("sheet.png"), sheet);  // cached: no second load
  EXPECT_EQ(display->textureLoads(), 1);
  for (int i = 0; i < 50; ++i) {
    auto s = newSprite(sheet, i % 2 ? "white" : "blue");
    s->setPosition(10 + i * 6, 100 + i);
    s->setRotation(i * 7);
    s->setTint(1, 0.5f, 0.5f);
    display->stage().insert(s);
  }
  display->render();
  EXPECT_EQ(display->lastFrameStats().objectsDrawn, 50);
  EXPECT_EQ(display->lastFrameStats().batches, 1);
}

TEST_P(Render, AReleasedSheetLivesOnInItsSpritesAndLoadsAfresh) {
  auto sheet = whiteBlueSheet();
  ASSERT_TRUE(sheet);
  auto sprite = newSprite(sheet, "blue");
  display->stage().insert(sprite);
  std::weak_ptr<ImageSheet> weak = sheet;
  sheet.reset();
  EXPECT_TRUE(display->releaseImageSheet("sheet.png"));
  EXPECT_FALSE(display->releaseImageSheet("sheet.png"));
  EXPECT_FALSE(weak.expired()) << "the sprite still shows it";
  display->render();
  EXPECT_EQ(display->lastFrameStats().objectsDrawn, 1);
  sprite->removeSelf();
  sprite.reset();
  EXPECT_TRUE(weak.expired()) << "the texture went with its last sprite";
  EXPECT_TRUE(whiteBlueSheet());
  EXPECT_EQ(display->textureLoads(), 2);
}

// A display that decodes sheets on first use (headless runs) shows the same pixels; a file
// whose header reads but whose pixels do not is reported once, at the first draw, and draws
// nothing; a file that is not a PNG at all is refused at load as before.
TEST_P(Render, ASheetDecodedOnFirstUseDrawsTheSameAndReportsABrokenFileOnce) {
  display.reset();
  DisplayOptions o;
  o.pixelWidth = 640;
  o.pixelHeight = 960;
  o.headless = true;
  o.renderer = GetParam();
  o.assetRoot = scratch.path().string();
  o.decodeImagesOnFirstUse = true;
  display = std::make_unique<Display>(o, log);
  if (!display->ok()) GTEST_SKIP() << "no such renderer here";

  auto sheet = whiteBlueSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(display->textureLoads(), 1);
  ASSERT_TRUE(sheet->texture());
  EXPECT_FALSE(sheet->texture()->decoded()) << "nothing drew it yet";
  EXPECT_EQ(sheet->texture()->width(), 60) << "the @2x variant's size, from its header";
  EXPECT_EQ(sheet->texture()->height(), 40);
  auto sprite = newSprite(sheet, "blue");
  sprite->setPosition(100, 100);
  display->stage().insert(sprite);
  auto s = frame();
  EXPECT_TRUE(sheet->texture()->decoded());
  EXPECT_TRUE(isColor(pixelAt(s.get(), 200, 200), 0, 255, 0)) << describe(pixelAt(s.get(), 200, 200));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 200 + 12, 200), 255, 255, 255)) << "only the frame is drawn";

  // A PNG header followed by garbage: accepted at load (its header reads), refused at the
  // first draw with the decoder's reason, and not decoded again on the next frames.
  {
    std::ifstream in(scratch.file("sheet.png"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(40);
    bytes += std::string(64, '\x55');
    std::ofstream(scratch.file("broken.png"), std::ios::binary) << bytes;
  }
  SheetDescription d;
  d.sheetContentWidth = 30;
  d.sheetContentHeight = 20;
  d.frames = {{0, 0, 20, 20}};
  d.frameIndex = {{"white", 1}};
  auto broken = display->loadImageSheet("broken.png", d);
  ASSERT_TRUE(broken);
  auto bad = newSprite(broken, "white");
  bad->setPosition(200, 300);
  display->stage().insert(bad);
  s = frame();
  s = frame();
  EXPECT_EQ(linesHolding("broken.png failed to load"), 1);
  EXPECT_TRUE(isColor(pixelAt(s.get(), 400, 600), 255, 255, 255)) << "the broken sheet draws nothing";
  EXPECT_TRUE(isColor(pixelAt(s.get(), 200, 200), 0, 255, 0)) << "the good sheet still draws";

  std::ofstream(scratch.file("text.png"), std::ios::binary) << "not an image at all";
  EXPECT_FALSE(display->loadImageSheet("text.png", d));
  EXPECT_TRUE(log.contains("text.png failed to load"));
}

// A window decodes its sheets on a worker that starts after the first present: the first
// frame's own sheet is decoded on the spot when it is drawn, the others become textures in
// later frames without being drawn, one drawn before the worker has it is waited for (never
// drawn from missing pixels), a broken one is reported once and draws nothing, and a display
// closed with sheets still queued stops its worker cleanly.
TEST_P(Render, SheetsDecodedBehindTheFirstFrameAreReadyAfterItAndWaitedForWhenDrawnEarly) {
  display.reset();
  DisplayOptions o;
  o.pixelWidth = 640;
  o.pixelHeight = 960;
  o.headless = true;
  o.renderer = GetParam();
  o.assetRoot = scratch.path().string();
  o.decodeImagesBehind = true;
  display = std::make_unique<Display>(o, log);
  if (!display->ok()) GTEST_SKIP() << "no such renderer here";

  SheetDescription d;
  d.sheetContentWidth = 30;
  d.sheetContentHeight = 20;
  d.frames = {{0, 0, 20, 20}};
  d.frameIndex = {{"box", 1}};
  auto boxSheet = [&](const std::string& name, Rgba color) {
    testing::writePng(scratch.file(name), 30, 20, {{0, 0, 20, 20, color}});
    return display->loadImageSheet(name, d);
  };
  auto first = whiteBlueSheet();  // the first frame's own
  auto later = boxSheet("later.png", {255, 0, 0, 255});
  ASSERT_TRUE(first && later);
  EXPECT_EQ(display->imagesPending(), 2);
  EXPECT_FALSE(first->texture()->decoded());
  EXPECT_EQ(first->texture()->width(), 60) << "the size is known from the header at once";
  auto sprite = newSprite(first, "blue");
  sprite->setPosition(100, 100);
  display->stage().insert(sprite);

  auto s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 200, 200), 0, 255, 0)) << describe(pixelAt(s.get(), 200, 200));
  EXPECT_TRUE(first->texture()->decoded());
  EXPECT_FALSE(later->texture()->decoded()) << "nothing of it is a texture before the frame after the first";

  // Drawn at once after its load, whether or not the worker has got to it yet.
  auto early = boxSheet("early.png", {0, 0, 255, 255});
  auto earlySprite = newSprite(early, "box");
  earlySprite->setPosition(200, 300);
  display->stage().insert(earlySprite);
  s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 400, 600), 0, 0, 255)) << describe(pixelAt(s.get(), 400, 600));

  for (int i = 0; i < 5000 && display->imagesPending() > 0; ++i) {
    display->render();
    SDL_Delay(1);
  }
  EXPECT_EQ(display->imagesPending(), 0);
  EXPECT_TRUE(later->texture()->decoded()) << "made behind the frames without being drawn";
  EXPECT_TRUE(log.contains("decoded behind the first frame"));
  auto laterSprite = newSprite(later, "box");
  laterSprite->setPosition(60, 400);
  display->stage().insert(laterSprite);
  s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 120, 800), 255, 0, 0)) << describe(pixelAt(s.get(), 120, 800));

  // A PNG header followed by garbage: reported once, when its texture is wanted.
  {
    std::ifstream in(scratch.file("later.png"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(40);
    bytes += std::string(64, '\x55');
    std::ofstream(scratch.file("broken.png"), std::ios::binary) << bytes;
  }
  auto broken = display->loadImageSheet("broken.png", d);
  ASSERT_TRUE(broken);
  auto bad = newSprite(broken, "box");
  bad->setPosition(250, 100);
  display->stage().insert(bad);
  s = frame();
  s = frame();
  EXPECT_EQ(linesHolding("broken.png failed to load"), 1);
  EXPECT_TRUE(isColor(pixelAt(s.get(), 500, 200), 255, 255, 255)) << "the broken sheet draws nothing";

  // Closed with a sheet still queued for the worker.
  EXPECT_TRUE(boxSheet("queued.png", {0, 0, 0, 255}));
  display.reset();
}

// The first frame's own image, named when the display is made, is decoded while the window
// opens: its sheet (the variant for the window's density) draws from the first frame exactly
// as one decoded on the spot does, it does not count among the sheets decoded behind that
// frame, and a named file that does not exist changes nothing.
TEST_P(Render, TheFirstFramesNamedImageDrawsOnTheFirstFrameAndIsNotCountedBehindIt) {
  display.reset();
  writeWhiteBlueImages();
  DisplayOptions o;
  o.pixelWidth = 640;
  o.pixelHeight = 960;
  o.headless = true;
  o.renderer = GetParam();
  o.assetRoot = scratch.path().string();
  o.decodeImagesBehind = true;
  o.firstFrameImages = {"sheet.png", "no-such-picture.png"};
  display = std::make_unique<Display>(o, log);
  if (!display->ok()) GTEST_SKIP() << "no such renderer here";

  SheetDescription wb;
  wb.sheetContentWidth = 30;
  wb.sheetContentHeight = 20;
  wb.frames = {{0, 0, 20, 20}, {20, 0, 10, 10}};
  wb.frameIndex = {{"white", 1}, {"blue", 2}};
  auto first = display->loadImageSheet("sheet.png", wb);
  SheetDescription d;
  d.sheetContentWidth = 30;
  d.sheetContentHeight = 20;
  d.frames = {{0, 0, 20, 20}};
  d.frameIndex = {{"box", 1}};
  testing::writePng(scratch.file("later.png"), 30, 20, {{0, 0, 20, 20, {255, 0, 0, 255}}});
  auto later = display->loadImageSheet("later.png", d);
  ASSERT_TRUE(first && later);
  EXPECT_NE(first->loadedPath().find("sheet@2x.png"), std::string::npos);
  auto sprite = newSprite(first, "blue");
  sprite->setPosition(100, 100);
  display->stage().insert(sprite);
  auto s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 200, 200), 0, 255, 0)) << describe(pixelAt(s.get(), 200, 200));
  EXPECT_TRUE(first->texture()->decoded());
  EXPECT_FALSE(later->texture()->decoded());

  for (int i = 0; i < 5000 && display->imagesPending() > 0; ++i) {
    display->render();
    SDL_Delay(1);
  }
  EXPECT_EQ(display->imagesPending(), 0);
  EXPECT_TRUE(log.contains("Display: 1 sprite sheets decoded behind the first frame"));
  EXPECT_FALSE(log.contains("no-such-picture"));
}

TEST_P(Render, DoubleDensityLoadsTheAt2xImageWithOneXFrames) {
  open(640, 960);  // 2 pixels per unit
  ASSERT_EQ(display->area().imageScale, 2);
  auto sheet = whiteBlueSheet();
  ASSERT_TRUE(sheet);
  EXPECT_NE(sheet->loadedPath().find("sheet@2x.png"), std::string::npos);
  auto s = newSprite(sheet, "blue");  // green in the @2x image
  s->setPosition(100, 100);
  EXPECT_DOUBLE_EQ(s->localBounds().w, 10);  // content units, whatever the image
  display->stage().insert(s);
  auto px = frame();
  // 10 units at 2 px each: window pixels 190..210.
  EXPECT_TRUE(isColor(pixelAt(px.get(), 192, 192), 0, 255, 0)) << describe(pixelAt(px.get(), 192, 192));
  EXPECT_TRUE(isColor(pixelAt(px.get(), 208, 208), 0, 255, 0));
  EXPECT_TRUE(isColor(pixelAt(px.get(), 212, 200), 255, 255, 255));
}

TEST_P(Render, MissingImageIsLoggedAndAnswersNull) {
  SheetDescription d;
  d.sheetContentWidth = d.sheetContentHeight = 4;
  d.frames = {{0, 0, 4, 4}};
  EXPECT_FALSE(display->loadImageSheet("nothing/here.png", d));
  EXPECT_TRUE(log.contains("nothing/here.png"));
  EXPECT_FALSE(display->loadImageSheet("nothing/here.png"));  // no description either
}

TEST_P(Render, SnapshotIsFrozenUntilInvalidated) {
  auto snap = newSnapshot(100, 100);
  snap->setPosition(160, 240);
  display->stage().insert(snap);
  auto inside = newRect(40, 40);
  inside->setFillColor(kRed);
  snap->group().insert(inside);  // at the container's centre
  EXPECT_TRUE(isColor(pixelAt(frame().get(), 160, 240), 255, 0, 0));
  inside->setFillColor(kBlue);
  EXPECT_TRUE(isColor(pixelAt(frame().get(), 160, 240), 255, 0, 0));  // still the old picture
  const int redraws = snap->redrawCount();
  snap->invalidate();
  EXPECT_TRUE(isColor(pixelAt(frame().get(), 160, 240), 0, 0, 255));
  EXPECT_EQ(snap->redrawCount(), redraws + 1);
  snap->setInvalidateEveryFrame(true);
  inside->setPosition(30, 0);  // now centred at 190
  auto s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 190, 240), 0, 0, 255));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 160, 240), 255, 255, 255));
  // Content outside the container's box is cut off.
  inside->setPosition(60, 0);
  s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 225, 240), 255, 255, 255));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 205, 240), 0, 0, 255));
}

TEST_P(Render, ALiveSnapshotShowsTheSamePixelsBeforeAndAfterEachBake) {
  // Two half-clear squares overlapping in the middle: drawn live over the picture, then baked
  // into it one by one, the screen never changes.
  auto snap = newSnapshot(200, 200);
  snap->setPosition(160, 240);
  snap->setDrawsLive(true);
  display->stage().insert(snap);
  auto square = [&](double x, Color c, double alpha) {
    auto r = newRect(80, 80);
    r->setPosition(x, 0);
    r->setFillColor(c);
    r->setAlpha(alpha);
    snap->group().insert(r);
    return r;
  };
  auto red = square(-20, kRed, 0.5), blue = square(20, kBlue, 0.4);
  struct Spot {
    int x;
    int r, g, b;
  };
  // White, then red at half, then blue at 0.4 where they overlap.
  const Spot spots[] = {{110, 255, 128, 128}, {160, 153, 77, 179}, {210, 153, 153, 255}, {20, 255, 255, 255}};
  auto check = [&](const char* when) {
    auto s = frame();
    for (const Spot& p : spots) {
      const Rgba got = pixelAt(s.get(), p.x, 240);
      EXPECT_TRUE(isColor(got, p.r, p.g, p.b, 3)) << when << " at x " << p.x << ": " << describe(got);
    }
  };
  check("both live");
  snap->invalidate();  // a new run's empty layer, say
  check("both live, invalidated");
  EXPECT_FALSE(snap->pictureMade()) << "nothing baked: no picture";
  const int redraws = snap->redrawCount();
  snap->bake(red);
  EXPECT_TRUE(red->isBaked());
  check("red baked");
  EXPECT_TRUE(snap->pictureMade());
  snap->bake(blue);
  check("both baked");
  EXPECT_EQ(snap->bakeCount(), 2);
  EXPECT_EQ(snap->redrawCount(), redraws) << "a bake draws only its object";
  check("standing");
  EXPECT_EQ(snap->bakeCount(), 2) << "each is baked once";
  // A baked object that goes leaves the picture at its next redraw.
  red->removeSelf();
  snap->invalidate();
  auto s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 110, 240), 255, 255, 255)) << describe(pixelAt(s.get(), 110, 240));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 210, 240), 153, 153, 255, 3)) << describe(pixelAt(s.get(), 210, 240));
}

TEST_P(Render, HeavyLiveContentsDrawAtReducedResolutionAndBakeAtFull) {
  // Layers of 300 x 440 at 0.2 over the white screen of 320 x 480 (153,600 pixels): two fill
  // 264,000 pixels, under three screens' worth, and are drawn as they are; four fill 528,000,
  // over it, and go through the picture at a third of the resolution.
  struct Case {
    const char* name;
    std::vector<Color> colours;
    bool reduced;  // through the reduced picture
  };
  const bool software = GetParam() == RendererKind::Software;
  const Case cases[] = {
      {"two layers", {kRed, kRed}, false},
      {"four layers of one colour", {kRed, kRed, kRed, kRed}, true},
      // Without premultiplied blending the picture keeps one colour only.
      {"four layers of two colours", {kRed, kBlue, kRed, kBlue}, !software},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<RectShape>> layers;
    auto picture = [&](bool reducible) {
      auto snap = newSnapshot(320, 480);
      snap->setPosition(160, 240);
      snap->setDrawsLive(true);
      if (reducible) snap->setLiveReduced(1.0 / 3, 3);
      display->stage().insert(snap);
      layers.clear();
      double x = -6;
      for (const Color& colour : c.colours) {
        auto r = newRect(300, 440);
        r->setPosition(x, 0);
        x += 4;
        r->setFillColor(colour);
        r->setAlpha(0.2);
        snap->group().insert(r);
        layers.push_back(r);
      }
      return snap;
    };
    auto direct = picture(false);
    auto reference = frame();
    for (const auto& r : layers) direct->bake(r);
    auto referenceBaked = frame();
    direct->removeSelf();

    auto snap = picture(true);
    auto shown = frame();
    const int reducedDraws = snap->reducedLiveDraws();
    EXPECT_EQ(reducedDraws > 0, c.reduced);
    ASSERT_TRUE(reference && shown && referenceBaked);
    // Drawn as they are: the same pixels. Reduced: the same colours, but for the pixels within
    // two of the picture's (three screen pixels each) about the layers' edges, which land on
    // its coarser grid and are softened by the stretch (x at -6 + 4 k - 150 + 160 and
    // -6 + 4 k + 150 + 160, y at 20 and 460).
    auto nearEdge = [&](int x, int y) {
      for (std::size_t k = 0; k < c.colours.size(); ++k) {
        const int left = 4 + 4 * static_cast<int>(k), right = left + 300;
        if (std::abs(x - left) <= 6 || std::abs(x - right) <= 6) return true;
      }
      return std::abs(y - 20) <= 6 || std::abs(y - 460) <= 6;
    };
    int differ = 0, softened = 0;
    for (int y = 0; y < shown->h; ++y)
      for (int x = 0; x < shown->w; ++x) {
        const Rgba a = pixelAt(reference.get(), x, y), b = pixelAt(shown.get(), x, y);
        if (isColor(a, b.r, b.g, b.b, c.reduced ? 3 : 0)) continue;
        if (c.reduced && nearEdge(x, y)) ++softened;
        else ++differ;
      }
    EXPECT_EQ(differ, 0) << "pixels unlike the layers drawn as they are";
    // Four layers of red at 0.2 over white leave 0.8^4 of green and blue: 104.
    if (c.colours.size() == 4 && c.colours[1].b == 0) {
      EXPECT_TRUE(isColor(pixelAt(shown.get(), 160, 240), 255, 104, 104, 3)) << describe(pixelAt(shown.get(), 160, 240));
    }
    // Baked, each is drawn into the picture whole, at full resolution, and nothing is left to
    // draw live.
    for (const auto& r : layers) snap->bake(r);
    auto baked = frame();
    ASSERT_TRUE(baked);
    EXPECT_EQ(snap->reducedLiveDraws(), reducedDraws) << "nothing is left live";
    int bakedDiffer = 0;
    for (int y = 0; y < baked->h; ++y)
      for (int x = 0; x < baked->w; ++x) {
        const Rgba a = pixelAt(referenceBaked.get(), x, y), b = pixelAt(baked.get(), x, y);
        if (!isColor(a, b.r, b.g, b.b, 0)) ++bakedDiffer;
      }
    EXPECT_EQ(bakedDiffer, 0) << "baked pixels unlike the full picture's";
    snap->removeSelf();
  }
}

TEST_P(Render, ReducedLiveContentsInACornerShowAsWhenStretchedOverTheWholeScreen) {
  // A cluster of squares at 0.5 in the upper left, over three hundredths of a screen's worth
  // of fill, goes through the reduced picture. OpenGL stretches the picture only over the part
  // the cluster can change; the pixels are the very ones of the whole stretch, which a
  // faint dot in the far corner brings back (the box of what is drawn then spans the screen).
  const Color colours[] = {kRed, kRed, kRed, kRed};  // one colour: the software renderer reduces it too
  auto scene = [&](bool withCornerDot) {
    auto snap = newSnapshot(320, 480);
    snap->setPosition(160, 240);
    snap->setDrawsLive(true);
    snap->setLiveReduced(1.0 / 3, 0.03);
    display->stage().insert(snap);
    for (int i = 0; i < 4; ++i) {
      auto r = newRect(40, 40);
      r->setPosition(-110 + 9 * i, -170 + 7 * i);  // together 30..97 across, 50..111 down
      r->setFillColor(colours[i]);
      r->setAlpha(0.5);
      snap->group().insert(r);
    }
    if (withCornerDot) {
      auto dot = newRect(2, 2);
      dot->setPosition(157, 237);  // 316..318 across, 476..478 down
      dot->setFillColor(kRed);
      dot->setAlpha(0.5);
      snap->group().insert(dot);
    }
    auto shown = frame();
    EXPECT_GT(snap->reducedLiveDraws(), 0);
    snap->removeSelf();
    return shown;
  };
  auto cropped = scene(false);
  auto whole = scene(true);
  ASSERT_TRUE(cropped && whole);
  int differ = 0, coloured = 0;
  for (int y = 0; y < cropped->h; ++y)
    for (int x = 0; x < cropped->w; ++x) {
      if (x >= 300 && y >= 460) continue;  // about the dot
      const Rgba a = pixelAt(cropped.get(), x, y), b = pixelAt(whole.get(), x, y);
      if (!isColor(a, b.r, b.g, b.b, 0)) ++differ;
      if (!isColor(a, 255, 255, 255, 0)) ++coloured;
    }
  EXPECT_EQ(differ, 0) << "pixels unlike the whole stretch's";
  // The cluster shows (67 x 61 pixels at most, less its corners' cuts), and nothing far from it.
  EXPECT_GT(coloured, 67 * 61 / 2);
  EXPECT_LT(coloured, 80 * 75);
  EXPECT_TRUE(isColor(pixelAt(cropped.get(), 160, 240), 255, 255, 255, 0)) << describe(pixelAt(cropped.get(), 160, 240));
}

TEST(ReducedShownPart, CoversTheDrawnTexelsAndTwoMoreInWholePixels) {
  // A target of 640 x 1138 and a picture of 214 x 380 (a third, rounded up).
  struct Case {
    const char* name;
    double x0, y0, x1, y1;
    SDL_Rect part;
  };
  const Case cases[] = {
      // Texels 33..100 across (31..103 with the two clear), pixels 92..309; 66..166 down
      // (64..169), pixels 191..507.
      {"inside", 100, 200, 300, 500, {92, 191, 217, 316}},
      {"past the top left", -50, -20, 30, 40, {0, 0, 39, 48}},
      {"past the bottom right", 600, 1100, 700, 1200, {592, 1093, 48, 45}},
      {"everywhere", -10, -10, 650, 1150, {0, 0, 640, 1138}},
      {"nothing drawn", 100, 200, 100, 500, {0, 0, 0, 0}},
      {"wholly off the target", 700, 200, 800, 500, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SDL_Rect got = reducedShownPart(c.x0, c.y0, c.x1, c.y1, 640, 1138, 214, 380);
    EXPECT_EQ(got.x, c.part.x);
    EXPECT_EQ(got.y, c.part.y);
    EXPECT_EQ(got.w, c.part.w);
    EXPECT_EQ(got.h, c.part.h);
  }
}

TEST_P(Render, BakesPastTwoADrawWaitOnTheSoftwareRendererAndStillShow) {
  // Five squares of 40 at 0.5 in a row, all baked at once: OpenGL bakes them in one draw; the
  // software renderer, whose bakes read pixels back, bakes two a draw, and the three waiting
  // are drawn as they stand in the meantime, over the picture and under what is live.
  auto snap = newSnapshot(320, 480);
  snap->setPosition(160, 240);
  snap->setDrawsLive(true);
  display->stage().insert(snap);
  std::vector<std::shared_ptr<RectShape>> squares;
  for (int i = 0; i < 5; ++i) {
    auto r = newRect(40, 40);
    r->setPosition(-100 + 50 * i, 0);
    r->setFillColor(kRed);
    r->setAlpha(0.5);
    snap->group().insert(r);
    squares.push_back(r);
  }
  auto live = newRect(300, 20);  // across all five, blue at 0.5, still live
  live->setFillColor(kBlue);
  live->setAlpha(0.5);
  snap->group().insert(live);
  frame();
  for (const auto& r : squares) snap->bake(r);
  const bool software = GetParam() == RendererKind::Software;
  display->render();
  EXPECT_EQ(snap->bakeCount(), software ? 2 : 5);
  // Reading the window draws once more: one square still waits on the software renderer;
  // then a whole frame, all baked.
  for (int read = 1; read <= 2; ++read) {
    SCOPED_TRACE("read " + std::to_string(read));
    auto s = read == 1 ? display->windowPixels() : frame();
    ASSERT_TRUE(s);
    EXPECT_EQ(snap->bakeCount(), read == 1 && software ? 4 : 5);
    for (int i = 0; i < 5; ++i) {
      // Red at half over white, then blue at half over that where the bar crosses.
      const Rgba square = pixelAt(s.get(), 60 + 50 * i, 225), crossed = pixelAt(s.get(), 60 + 50 * i, 240);
      EXPECT_TRUE(isColor(square, 255, 128, 128, 3)) << "square " << i << ": " << describe(square);
      EXPECT_TRUE(isColor(crossed, 128, 64, 191, 4)) << "square " << i << " under the bar: " << describe(crossed);
    }
  }
  EXPECT_EQ(snap->bakeCount(), 5) << "each baked once";
}

TEST_P(Render, ATurnedLivePictureShowsEveryBakedObjectAsTheWholePictureWould) {
  // Small squares at the picture's corners, across the seams of its tiles and cut by its
  // right edge; the picture turned and scaled as the camera turns the playfield. Baked one by
  // one, they must show as a picture drawn whole with the same squares shows them, though
  // only the tiles baked into are drawn.
  const struct {
    double x, y;
    Color c;
  } squares[] = {{-252, -252, kRed}, {252, 252, kBlue},  {-133.4, -133.4, kRed},  // ends just short of the seam at 128
                 {-22, 42, kBlue},   {254, 0, kRed},     {-252, 200, kBlue}};
  std::vector<std::shared_ptr<RectShape>> baked;
  auto picture = [&](bool live) {
    auto snap = newSnapshot(512, 512);  // 512 pixels: 4 x 4 tiles of 128 from the corner at -256
    snap->setPosition(160, 240);
    snap->setRotation(12);
    snap->setScale(0.6);
    snap->setDrawsLive(live);
    display->stage().insert(snap);
    baked.clear();
    for (const auto& q : squares) {
      auto r = newRect(10, 10);
      r->setPosition(q.x, q.y);
      r->setFillColor(q.c);
      r->setAlpha(0.6);
      snap->group().insert(r);
      baked.push_back(r);
    }
    return snap;
  };
  auto whole = picture(false);
  auto reference = frame();
  whole->removeSelf();
  auto snap = picture(true);
  frame();  // drawn live
  for (const auto& r : baked) snap->bake(r);
  // The software renderer bakes two a draw; the others wait, drawn as they stand.
  for (int i = 0; i < 6 && snap->bakeCount() < 6; ++i) display->render();
  EXPECT_EQ(snap->bakeCount(), 6);
  auto shown = frame();
  ASSERT_TRUE(reference && shown);
  int differ = 0, coloured = 0;
  for (int y = 0; y < shown->h; ++y)
    for (int x = 0; x < shown->w; ++x) {
      const Rgba a = pixelAt(reference.get(), x, y), b = pixelAt(shown.get(), x, y);
      if (!isColor(a, b.r, b.g, b.b, 2)) ++differ;
      if (!isColor(a, 255, 255, 255, 3)) ++coloured;
    }
  EXPECT_EQ(differ, 0) << "pixels unlike the whole picture's";
  EXPECT_GT(coloured, 100) << "the squares show";
  if (GetParam() == RendererKind::OpenGL) {
    EXPECT_EQ(snap->tileCount(), 16);
    EXPECT_EQ(snap->tilesInUse(), 9) << "tiles with nothing baked are not drawn";
  }
  // Nothing baked left: a redraw leaves no tile to draw.
  for (const auto& r : baked) r->removeSelf();
  snap->invalidate();
  auto empty = frame();
  EXPECT_TRUE(isColor(pixelAt(empty.get(), 160, 240), 255, 255, 255));
  EXPECT_EQ(snap->tilesInUse(), 0);
}

// Whether two frames hold the same pixels: exactly on the software renderer (its tile copies
// must give the very pixels of one copy), within 2 of 255 on OpenGL.
int pixelsUnlike(SDL_Surface* a, SDL_Surface* b, bool software) {
  int differ = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      const Rgba p = pixelAt(a, x, y), q = pixelAt(b, x, y);
      if (!isColor(p, q.r, q.g, q.b, software ? 0 : 2)) ++differ;
    }
  return differ;
}

TEST_P(Render, ABakedPictureDrawnByItsTilesShowsWhatTheWholePictureShows) {
  // A live picture larger than the screen, as the splat layers are, inside a playfield that
  // the camera turns and zooms about its bottom centre over a sky. Half-clear squares baked
  // into it at its corner, across the seams of its 128-pixel tiles, cut by its right edge and
  // in its short last row; most tiles hold nothing. At each zoom and turn, drawn by its tiles
  // in use it must show what the same picture drawn whole shows: unstretched and cut at the
  // screen's edges, stretched past them, enlarged, shrunk to lie inside them, turned.
  struct Square {
    double x, y, size;
    Color c;
    double alpha;
  };
  // Picture pixels are contents + (200, 280); the tile seams are at 128, 256 and 384.
  const Square squares[] = {{-194, -274, 12, kRed, 0.6}, {-72, -24, 20, kBlue, 0.5},
                            {195, 0, 14, kRed, 0.7},     {0, 275, 10, kBlue, 0.8},
                            {56, 104, 60, {0, 1, 0, 1}, 0.3}, {120, -200, 16, kRed, 0.45}};
  if (GetParam() != RendererKind::Software) GTEST_SKIP() << "the tile copies are the software renderer's";
  auto [master, camera, inside, sky] = turnedField({0.2f, 0.4f, 0.9f, 1}, {0.9f, 0.8f, 0.3f, 1});
  master->setDrawsTurnAsPicture(camera);
  // Drawn live, then each square baked: the frame after that.
  auto shown = [&](bool tiled, double dx, double dy, std::shared_ptr<Snapshot>* kept = nullptr) {
    auto snap = newSnapshot(400, 560);
    snap->setPosition(160 + dx, 240 + dy);
    snap->setDrawsLive(true);
    snap->setTiledCopies(tiled);
    inside->insert(snap);
    std::vector<std::shared_ptr<RectShape>> baked;
    for (const Square& q : squares) {
      auto r = newRect(q.size, q.size);
      r->setPosition(q.x, q.y);
      r->setFillColor(q.c);
      r->setAlpha(q.alpha);
      snap->group().insert(r);
      baked.push_back(r);
    }
    frame();
    for (const auto& r : baked) snap->bake(r);
    frame();
    auto s = frame();
    if (kept) *kept = snap;
    else snap->removeSelf();
    return s;
  };
  struct Case {
    double zoom, rotation, dx, dy;
  };
  const Case cases[] = {{1, 0, 0, 0},     {1, 0, 13, -7},    {0.93, 0, 0, 0}, {0.87, 0, 5, 9},
                        {1.06, 0, -3, 4}, {0.6, 0, 0, -100}, {0.9, 3, 0, 0},  {0.97, -5, 6, -2}};
  for (const Case& c : cases) {
    camera->setScale(c.zoom);
    camera->setRotation(c.rotation);
    auto whole = shown(false, c.dx, c.dy);
    std::shared_ptr<Snapshot> snap;
    auto tiles = shown(true, c.dx, c.dy, &snap);
    ASSERT_TRUE(whole && tiles);
    EXPECT_EQ(pixelsUnlike(whole.get(), tiles.get(), true), 0)
        << "zoom " << c.zoom << ", turned " << c.rotation << ", moved " << c.dx << "," << c.dy;
    EXPECT_EQ(snap->tileCount(), 20);
    EXPECT_EQ(snap->tilesInUse(), 11) << "only the tiles the squares touch";
    // Drawn anew (its tiles then taken from its pixels), it still shows the same.
    snap->invalidate();
    auto redrawn = frame();
    EXPECT_EQ(snap->tilesInUse(), 11);
    EXPECT_EQ(pixelsUnlike(whole.get(), redrawn.get(), true), 0) << "redrawn at zoom " << c.zoom;
    // One more square baked into a tile that held nothing shows at once, the view unchanged.
    auto late = newRect(16, 16);
    late->setPosition(-120, 150);
    late->setFillColor(kRed);
    late->setAlpha(0.7);
    snap->group().insert(late);
    const Vec2 at = Affine::rotateDegrees(c.rotation).apply({c.zoom * (c.dx - 120), c.zoom * (c.dy + 150 - 240)});
    const int lx = static_cast<int>(std::lround(160 + at.x)), ly = static_cast<int>(std::lround(480 + at.y));
    snap->bake(late);
    auto reddened = frame();
    const Rgba before = pixelAt(redrawn.get(), lx, ly), after = pixelAt(reddened.get(), lx, ly);
    EXPECT_FALSE(before.r > before.g + 60) << "the sky before: " << describe(before);
    EXPECT_TRUE(after.r > after.g + 60) << "zoom " << c.zoom << ": " << describe(after);
    EXPECT_EQ(snap->tilesInUse(), 12);
    snap->removeSelf();
  }
  // The squares do show (the comparison is not between two empty screens): blue at half over
  // the sky's (131, 148, 161) there.
  camera->setScale(1);
  camera->setRotation(0);
  auto s = shown(true, 0, 0);
  EXPECT_TRUE(isColor(pixelAt(s.get(), 160 - 72, 240 - 24), 66, 74, 208, 6))
      << describe(pixelAt(s.get(), 160 - 72, 240 - 24));
}

TEST_P(Render, ACurtainPictureDrawnByItsTilesShowsWhatTheWholePictureShows) {
  // An accumulating picture of opaque columns shown at half opacity (the game-over curtain),
  // larger than the screen: two columns running down frame by frame. Only the tiles under the
  // columns are in use, and drawn by them the picture shows what it shows drawn whole, after
  // every frame, the first included, also moved so that the screen cuts it elsewhere.
  struct Side {
    std::shared_ptr<Snapshot> snap;
    std::vector<std::shared_ptr<RectShape>> columns;
  };
  auto make = [&](bool tiled, double dx) {
    Side side;
    side.snap = newSnapshot(512, 512);  // 4 x 4 tiles from the corner at (-256, -256)
    side.snap->setPosition(160 + dx, 240);
    side.snap->setAlpha(0.5);
    side.snap->setAccumulates(true);
    side.snap->setOpaqueContents(true);
    side.snap->setInvalidateEveryFrame(true);
    side.snap->setTiledCopies(tiled);
    display->stage().insert(side.snap);
    // Picture pixels 146..166 by 6..206, and 306..326 by 6..306 at full length.
    for (const auto& [x, length] : {std::pair{-100.0, 200.0}, std::pair{60.0, 300.0}}) {
      auto column = newRect(20, length);
      column->setAnchor(0.5, 0);
      column->setPosition(x, -250);
      column->setFillColor({0.66f, 0.02f, 0.06f, 1});
      column->setYScale(0.05);
      side.snap->group().insert(column);
      side.columns.push_back(column);
    }
    return side;
  };
  auto backdrop = rect(160, 240, 320, 480, {0.9f, 0.85f, 0.4f, 1});
  auto stripe = rect(100, 240, 30, 480, kBlue);  // something under the curtain to show through
  const bool software = GetParam() == RendererKind::Software;
  for (double dx : {0.0, -37.0}) {
    Side whole = make(false, dx), tiles = make(true, dx);
    for (int step = 0; step < 4; ++step) {
      const double yScale = 0.05 + 0.3 * step;
      for (auto* side : {&whole, &tiles})
        for (auto& c : side->columns) c->setYScale(std::min(1.0, yScale));
      tiles.snap->setVisible(false);
      whole.snap->setVisible(true);
      auto a = frame();
      whole.snap->setVisible(false);
      tiles.snap->setVisible(true);
      auto b = frame();
      ASSERT_TRUE(a && b);
      EXPECT_EQ(pixelsUnlike(a.get(), b.get(), software), 0) << "step " << step << ", moved " << dx;
    }
    EXPECT_EQ(tiles.snap->tileCount(), 16);
    EXPECT_EQ(tiles.snap->tilesInUse(), 5) << "the tiles under the two columns";
    // The curtain shows at half opacity over the stripe.
    auto s = frame();
    const Rgba over = pixelAt(s.get(), static_cast<int>(160 + dx - 100), 20);
    EXPECT_TRUE(isColor(over, (168 + 230) / 2, (5 + 217) / 2, (15 + 102) / 2, 6)) << describe(over);
    whole.snap->removeSelf();
    tiles.snap->removeSelf();
  }
}

TEST_P(Render, SmoothedSpritesStretchedFromAKeptStretchShowWhatSdlsOwnStretchShows) {
  // Two frames of soft texels (steps of opacity) drawn stretched over a backdrop, tinted and
  // half clear, inside the screen and past its edges; a second sprite draws the other frame at
  // the very same size. With the stretches kept, each frame shows what SDL's own stretching
  // shows, the frame that makes the stretch and the one drawn from it, and a sprite drawn at a
  // new size is stretched anew.
  auto sheet =
      paintedSheet("soft.png", 400, 200,
                   {{20, 20, 160, 160, {250, 120, 30, 90}},
                    {50, 50, 100, 100, {30, 200, 90, 200}},
                    {80, 80, 30, 30, {255, 255, 255, 255}},
                    {220, 10, 160, 180, {40, 60, 240, 140}},
                    {260, 60, 60, 60, {240, 240, 40, 255}}},
                   {{"warm", {0, 0, 200, 200}}, {"cool", {200, 0, 200, 200}}});
  ASSERT_TRUE(sheet);
  rect(160, 240, 320, 480, {0.3f, 0.5f, 0.7f, 1});
  rect(100, 240, 40, 480, {0.9f, 0.9f, 0.2f, 1});
  auto warm = newSprite(sheet, "warm"), cool = newSprite(sheet, "cool");
  for (const auto& s : {warm, cool}) display->stage().insert(s);
  warm->setTint(0.9f, 0.5f, 0.7f, 1);
  warm->setAlpha(0.6);
  const bool software = GetParam() == RendererKind::Software;
  StretchCache& kept = display->stretchCache();
  struct Case {
    double x, y, scale;
  };
  for (const Case& c : {Case{100, 200, 0.43}, Case{10, 30, 0.61}, Case{300, 470, 0.505}, Case{160, 240, 1.35},
                        Case{290, 200, 0.68}}) {
    warm->setPosition(c.x, c.y);
    warm->setScale(c.scale);
    cool->setPosition(c.x + 30, c.y + 20);
    cool->setScale(c.scale);
    auto sdl = sdlsOwnFrame();
    const int before = kept.made();
    auto making = frame();
    ASSERT_TRUE(sdl && making);
    EXPECT_EQ(pixelsUnlike(sdl.get(), making.get(), software), 0) << "stretched at " << c.scale;
    for (int again = 0; again < 3; ++again) {
      auto from = frame();
      ASSERT_TRUE(from);
      EXPECT_EQ(pixelsUnlike(sdl.get(), from.get(), software), 0) << "kept at " << c.scale;
    }
    if (software) {
      EXPECT_EQ(kept.made() - before, 2) << "each frame's stretch made once, at " << c.scale;
      EXPECT_EQ(kept.kept(), 2u);
    }
  }
  // What a frame leaves undrawn is let go at the next.
  warm->setVisible(false);
  cool->setVisible(false);
  frame();
  frame();
  EXPECT_EQ(kept.kept(), 0u);
}

TEST_P(Render, MirroredStretchesAndCopiesLeavingOutClearSquaresShowWhatSdlsOwnCopiesShow) {
  // A frame mostly clear (a few soft blots, a lone texel by its far corner) drawn tinted and
  // half clear over a striped backdrop: stretched and mirrored each way, inside the screen and
  // past its edges, and unscaled, whole and cut by the edges. With the stretches kept (each
  // mirrored one made once, from its clear squares left out) every frame shows exactly what
  // SDL's own mirrored stretch and its copy of the whole frame show.
  auto sheet = paintedSheet("blots.png", 200, 200,
                            {{10, 10, 40, 30, {250, 120, 30, 90}},
                             {120, 60, 50, 50, {30, 200, 90, 200}},
                             {60, 150, 20, 20, {40, 60, 240, 140}},
                             {198, 198, 1, 1, {255, 255, 255, 255}}},
                            {{"blots", {0, 0, 200, 200}}});
  ASSERT_TRUE(sheet);
  rect(160, 240, 320, 480, {0.3f, 0.5f, 0.7f, 1});
  rect(100, 240, 40, 480, {0.9f, 0.9f, 0.2f, 1});
  auto blots = newSprite(sheet, "blots");
  display->stage().insert(blots);
  blots->setTint(0.9f, 0.5f, 0.7f, 1);
  blots->setAlpha(0.6);
  const bool software = GetParam() == RendererKind::Software;
  StretchCache& kept = display->stretchCache();
  struct Case {
    double x, y, xScale, yScale;
    bool stretched;
  };
  for (const Case& c : {Case{150, 230, -1.37, 1.37, true}, Case{140, 250, 1.5, -1.2, true},
                        Case{30, 40, -1.6, -1.6, true}, Case{300, 460, -0.8, 1.1, true}, Case{150, 230, -1, 1, true},
                        Case{150, 230, 1, 1, false}, Case{20, 470, 1, 1, false}, Case{310, 10, 1, 1, false}}) {
    blots->setPosition(c.x, c.y);
    blots->setScale(c.xScale, c.yScale);
    auto sdl = sdlsOwnFrame();
    const int before = kept.made();
    for (int again = 0; again < 3; ++again) {
      auto ours = frame();
      ASSERT_TRUE(sdl && ours);
      EXPECT_EQ(pixelsUnlike(sdl.get(), ours.get(), software), 0)
          << "at (" << c.x << ", " << c.y << ") scaled " << c.xScale << " by " << c.yScale << ", frame " << again;
    }
    if (software) {
      EXPECT_EQ(kept.made() - before, c.stretched ? 1 : 0) << "scaled " << c.xScale << " by " << c.yScale;
      EXPECT_EQ(kept.blockMaps(), c.stretched ? 0u : 1u) << "the unscaled frame's squares, read once";
    }
  }
  // A whole texture of RGBA texels mirrored at its own size SDL mirrors as it stands (blended
  // untinted, through another blitter than ARGB texels take): drawn so, nothing kept.
  auto cornersSheet = paintedSheet(
      "corners.png", 100, 100,
      {{0, 0, 30, 20, {250, 120, 30, 160}}, {99, 99, 1, 1, {30, 200, 90, 255}}},
      {{"corners", {0, 0, 100, 100}}});
  ASSERT_TRUE(cornersSheet);
  auto corners = newSprite(cornersSheet, "corners");
  corners->setPosition(200, 300);
  corners->setXScale(-1);
  display->stage().insert(corners);
  blots->setVisible(false);
  {
    auto sdl = sdlsOwnFrame();
    const int before = kept.made();
    auto ours = frame();
    ASSERT_TRUE(sdl && ours);
    EXPECT_EQ(pixelsUnlike(sdl.get(), ours.get(), software), 0) << "a whole texture mirrored";
    EXPECT_EQ(kept.made(), before);
  }
  corners->removeSelf();
  blots->setVisible(true);
  // Turned a little past upright it is a turned sprite: drawn as before, nothing else kept.
  blots->setRotation(20);
  blots->setScale(1.3);
  auto sdl = sdlsOwnFrame();
  auto turned = frame();
  ASSERT_TRUE(sdl && turned);
  EXPECT_EQ(pixelsUnlike(sdl.get(), turned.get(), software), 0) << "turned";
}

TEST_P(Render, ALargeTurnedFrameTurnedFromItsKeptCopyShowsWhatSdlsOwnTurnShows) {
  // A frame of a larger sheet (cut out, stretched and turned, as a blade is): turned from a
  // kept ARGB copy of its texels at the turned size it shows exactly what SDL's own turn
  // shows, the copy made once for all the turns at one size and once more for a new size.
  auto sheet = paintedSheet("blade.png", 300, 120,
                            {{0, 0, 300, 120, {255, 255, 255, 255}},
                             {110, 10, 80, 100, {200, 40, 30, 255}},
                             {130, 30, 40, 40, {20, 90, 220, 120}},
                             {250, 0, 50, 120, {0, 0, 0, 0}}},
                            {{"blade", {100, 0, 100, 120}}});
  ASSERT_TRUE(sheet);
  rect(160, 240, 320, 480, {0.1f, 0.2f, 0.15f, 1});
  auto blade = newSprite(sheet, "blade");
  blade->setPosition(150.5, 230.25);
  blade->setTint(0.8f, 0.9f, 0.6f, 1);
  blade->setAlpha(0.8);
  display->stage().insert(blade);
  const bool software = GetParam() == RendererKind::Software;
  StretchCache& kept = display->stretchCache();
  struct Size {
    double xScale, yScale;
    std::vector<double> turns;
  };
  // Turns on both sides of the right angles (a right angle itself SDL turns its own way, from
  // the same kept copy), past the screen's edges too, mirrored and not. (Half a turn is a
  // mirrored upright copy: not among them.)
  const std::vector<double> turns = {30, 75, -140, 0.7, 44.9, 45, 89.96, 90, 90.04, 135, 179.3, 181.1,
                                     269.95, 270, -0.8, -60, -359.4, 725.5};
  for (const Size& c : {Size{1.4, 1.4, turns}, Size{-1.2, 1.7, {200, 8, 91, -33.3}}, Size{1, 1, {12, 270.5}}}) {
    blade->setScale(c.xScale, c.yScale);
    blade->setPosition(c.xScale < 0 ? 300.5 : 150.5, c.xScale < 0 ? 20.75 : 230.25);  // past the corner
    kept.setEnabled(false);
    std::vector<SurfaceHandle> sdl;
    for (double turn : c.turns) {
      blade->setRotation(turn);
      sdl.push_back(frame());
    }
    kept.setEnabled(true);
    const int before = kept.made();
    for (std::size_t i = 0; i < c.turns.size(); ++i) {
      blade->setRotation(c.turns[i]);
      auto ours = frame();
      ASSERT_TRUE(sdl[i] && ours);
      EXPECT_EQ(pixelsUnlike(sdl[i].get(), ours.get(), software), 0) << "turned " << c.turns[i] << " at " << c.xScale;
      if (software) {
        EXPECT_GE(display->lastFrameStats().copies, 2) << "turned " << c.turns[i] << ": not copied turned";
        const bool rightAngle = std::fmod(c.turns[i], 90.0) == 0;
        EXPECT_EQ(display->lastFrameStats().softTurns, rightAngle ? 0 : 1) << "turned " << c.turns[i];
      }
    }
    if (software) {
      EXPECT_EQ(kept.made() - before, 1) << "one copy for every turn at " << c.xScale << " by " << c.yScale;
    }
  }
}

TEST(StretchCacheBlocks, ASquareIsInUseWhenAnyOfItsPixelsIsNotWhollyClear) {
  // 40 x 20 pixels: squares of 16, three across and two down, the last ones cut short.
  struct Case {
    const char* what;
    std::vector<std::tuple<int, int, Uint32>> pixels;  // x, y, ARGB
    std::vector<bool> used;
    bool all;
  };
  const std::vector<Case> cases = {
      {"all clear", {}, {false, false, false, false, false, false}, false},
      {"colour without opacity is clear", {{3, 3, 0x00ffffff}}, {false, false, false, false, false, false}, false},
      {"the first pixel", {{0, 0, 0x01000000}}, {true, false, false, false, false, false}, false},
      {"the last pixel of the first square", {{15, 15, 0x80ff0000}}, {true, false, false, false, false, false}, false},
      {"one past it, both ways", {{16, 16, 0xff00ff00}}, {false, false, false, false, true, false}, false},
      {"the cut-short corner", {{39, 19, 0x10000000}}, {false, false, false, false, false, true}, false},
      {"two in one row", {{17, 2, 0xff000000}, {33, 9, 0xff000000}}, {false, true, true, false, false, false}, false},
      {"every square", {{0, 0, 0xff000000}, {20, 0, 0xff000000}, {32, 0, 0xff000000}, {0, 16, 0xff000000},
                        {31, 19, 0xff000000}, {32, 16, 0xff000000}},
       {true, true, true, true, true, true}, true},
  };
  for (const Case& c : cases) {
    std::vector<Uint32> px(40 * 20, 0);
    for (const auto& [x, y, v] : c.pixels) px[static_cast<std::size_t>(y) * 40 + x] = v;
    StretchCache::Blocks b;
    b.fromPixels(px.data(), 40, 20, 40);
    EXPECT_EQ(b.cols, 3) << c.what;
    EXPECT_EQ(b.rows, 2) << c.what;
    EXPECT_EQ(b.used, c.used) << c.what;
    EXPECT_EQ(b.all, c.all) << c.what;
  }
  // Rows `pitch` pixels from one another: what lies past the width is not looked at.
  std::vector<Uint32> wide(48 * 20, 0);
  wide[5 * 48 + 45] = 0xff000000;
  StretchCache::Blocks b;
  b.fromPixels(wide.data(), 40, 20, 48);
  EXPECT_EQ(b.used, std::vector<bool>(6, false));
}

TEST_P(Render, OnlyTexturesMarkedFixedHaveTheirClearSquaresRead) {
  // A picture whose texels change (one updated in place) is never read for its squares: what
  // it held when read would leave out squares it has since drawn into.
  if (GetParam() != RendererKind::Software) GTEST_SKIP() << "the kept squares are the software renderer's";
  SDL_Renderer* r = display->sdlRenderer();
  StretchCache& kept = display->stretchCache();
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 32);
  ASSERT_TRUE(t);
  Texture owner(t, display->rendererToken());
  std::vector<Uint32> px(64 * 32, 0);
  px[20 * 64 + 40] = 0xff336699;  // the square second across, second down
  ASSERT_EQ(SDL_UpdateTexture(t, nullptr, px.data(), 64 * 4), 0);
  EXPECT_EQ(kept.texelBlocks(r, display->rendererToken(), t, {0, 0, 64, 32}), nullptr) << "not marked fixed";
  kept.markFixedTexels(t);
  const StretchCache::Blocks* b = kept.texelBlocks(r, display->rendererToken(), t, {0, 0, 64, 32});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->used, (std::vector<bool>{false, false, false, false, false, false, true, false}));
  // A piece of it, counted from its own corner.
  b = kept.texelBlocks(r, display->rendererToken(), t, {32, 16, 16, 16});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->used, std::vector<bool>{true});
  b = kept.texelBlocks(r, display->rendererToken(), t, {0, 0, 32, 32});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->used, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(kept.blockMaps(), 3u);
  // Off, nothing is read or kept.
  kept.setEnabled(false);
  EXPECT_EQ(kept.texelBlocks(r, display->rendererToken(), t, {0, 0, 64, 32}), nullptr);
  EXPECT_EQ(kept.blockMaps(), 0u);
  kept.setEnabled(true);
}

TEST_P(Render, AStretchedSpriteKeepsItsSmoothingWhenATurnedOneOfItsSheetFollows) {
  // A smoothed sprite stretched (SDL's own stretch, none kept), then a large turned sprite of
  // the same sheet, which is copied turned with the nearest texels: the stretched one shows
  // exactly as it does alone, smoothed.
  auto sheet = paintedSheet(
      "pair.png", 200, 100,
      {{0, 0, 100, 100, {255, 255, 255, 255}},
       {10, 10, 20, 80, {200, 30, 40, 255}},
       {40, 20, 40, 40, {20, 90, 220, 160}},
       {100, 0, 100, 100, {250, 200, 40, 255}}},
      {{"striped", {0, 0, 100, 100}}, {"plain", {100, 0, 100, 100}}});
  ASSERT_TRUE(sheet);
  display->stretchCache().setEnabled(false);
  auto stretched = newSprite(sheet, "striped");
  stretched->setPosition(90, 120);
  stretched->setScale(1.37);
  display->stage().insert(stretched);
  auto turned = newSprite(sheet, "plain");
  turned->setPosition(200, 360);
  turned->setScale(1.2);
  turned->setRotation(30);
  display->stage().insert(turned);
  turned->setVisible(false);
  auto alone = frame();
  turned->setVisible(true);
  auto both = frame();
  ASSERT_TRUE(alone && both);
  int differ = 0, smooth = 0;
  for (int y = 40; y < 200; ++y)
    for (int x = 10; x < 170; ++x) {
      const Rgba a = pixelAt(alone.get(), x, y), b = pixelAt(both.get(), x, y);
      if (!isColor(a, b.r, b.g, b.b, GetParam() == RendererKind::Software ? 0 : 2)) ++differ;
      // Smoothing leaves colours between the stripe's and the white around it.
      if (a.r > 215 && a.r < 245 && a.g > 40 && a.g < 235) ++smooth;
    }
  EXPECT_EQ(differ, 0) << "pixels of the stretched sprite changed by the turned one";
  EXPECT_GT(smooth, 10) << "the stretch is smoothed";
  EXPECT_TRUE(isColor(pixelAt(both.get(), 200, 360), 250, 200, 40)) << describe(pixelAt(both.get(), 200, 360));
}

TEST_P(Render, AnAccumulatingSnapshotKeepsWhatItDrewAndIsNotDarkened) {
  // A drip running down over three frames leaves its whole track; the picture shown at half
  // opacity over white is the drip's colour at half, on every renderer.
  auto snap = newSnapshot(100, 300);
  snap->setPosition(160, 240);
  snap->setAlpha(0.5);
  snap->setAccumulates(true);
  snap->setOpaqueContents(true);
  snap->setInvalidateEveryFrame(true);
  display->stage().insert(snap);
  auto drip = newRect(20, 20);
  drip->setFillColor(kRed);
  snap->group().insert(drip);
  for (double y : {-100.0, 0.0, 100.0}) {
    drip->setPosition(0, y);
    auto s = frame();
    for (double seen = -100; seen <= y; seen += 100) {
      const Rgba got = pixelAt(s.get(), 160, static_cast<int>(240 + seen));
      EXPECT_TRUE(isColor(got, 255, 128, 128, 3)) << "drip at " << y << ", track at " << seen << ": " << describe(got);
    }
    if (y < 100) {
      const Rgba below = pixelAt(frame().get(), 160, static_cast<int>(240 + y + 100));
      EXPECT_TRUE(isColor(below, 255, 255, 255)) << "nothing below the drip yet: " << describe(below);
    }
  }
}

TEST_P(Render, ColumnsGrowingInPlaceLeaveThePicturesOfDrawingThemWhole) {
  // Two accumulating pictures side by side hold the same curtain of drips: columns anchored at
  // their top that run down (yScale), each with a round drop at its end. The left one's
  // columns grow in place (only their new part drawn each frame), the right one's are drawn
  // whole. After every frame, the first included, the two halves of the window match pixel
  // for pixel, also when a column starts late, shrinks, moves sideways or changes colour, and
  // when the picture is made anew.
  constexpr double kTop = -4, kLength = 480 + 140;
  struct Column {
    double x, r, delayMs, ms;
  };
  const Column columns[] = {{-10, 12.5, 0, 400},    {2.5, 7.25, 40, 300},  {9.75, 19.5, 250, 600},
                            {29.25, 5.1, 10, 200},  {34.35, 16, 500, 450}, {50.35, 9.9, 120, 350},
                            {60.25, 14.3, 700, 500}, {74.6, 11, 0, 650},   {85.6, 6.6, 333, 250},
                            {92.2, 18.8, 90, 800},  {111, 12.2, 610, 300}, {123.2, 20, 45, 700},
                            {150, 6.3, 200, 400}};
  struct Side {
    std::shared_ptr<Snapshot> snap;
    std::shared_ptr<Group> inside;
    std::vector<std::shared_ptr<RectShape>> sheets;
    std::vector<std::shared_ptr<CircleShape>> drops;
  };
  auto makePicture = [&](Side& side, double centreX) {
    if (side.snap) side.snap->removeSelf();
    side.snap = newSnapshot(160, 480);
    side.snap->setPosition(centreX, 240);
    side.snap->setAlpha(0.85);
    side.snap->setAccumulates(true);
    side.snap->setOpaqueContents(true);
    side.snap->setInvalidateEveryFrame(true);
    display->stage().insert(side.snap);
    side.snap->group().insert(side.inside);
  };
  Side sides[2];
  for (int i = 0; i < 2; ++i) {
    sides[i].inside = std::make_shared<Group>();
    sides[i].inside->setPosition(-80, -240);
    for (const Column& c : columns) {
      auto sheet = newRect(2 * c.r, kLength);
      sheet->setFillColor(kRed);
      sheet->setAnchor(0.5, 0);
      sheet->setPosition(c.x, kTop);
      sheet->setYScale(0.001);
      sheet->setGrowsInPlace(i == 0);
      auto drop = newCircle(c.r);
      drop->setFillColor(kRed);
      drop->setPosition(c.x, kTop);
      sides[i].inside->insert(sheet);
      sides[i].inside->insert(drop);
      sides[i].sheets.push_back(sheet);
      sides[i].drops.push_back(drop);
    }
    makePicture(sides[i], 80 + 160 * i);
  }
  const std::size_t n = std::size(columns);
  for (int f = 0; f < 66; ++f) {
    const double now = f * 1000.0 / 60;
    for (Side& side : sides) {
      for (std::size_t k = 0; k < n; ++k) {
        const double u = std::clamp((now - columns[k].delayMs) / columns[k].ms, 0.0, 1.0);
        const double s = std::max(0.001, 1 - (1 - u) * (1 - u));  // out-quad, as the curtain runs
        side.sheets[k]->setYScale(s);
        side.drops[k]->setY(kTop + s * kLength);
      }
      // A column that shrinks for a while, one that moves sideways, one that turns blue (it
      // overlaps no other), and a picture made anew.
      if (f >= 20 && f < 24) side.sheets[5]->setYScale(side.sheets[5]->yScale() * 0.5);
      if (f >= 30) side.sheets[9]->setX(columns[9].x + 1.5), side.drops[9]->setX(columns[9].x + 1.5);
      if (f >= 12) side.sheets[12]->setFillColor(kBlue), side.drops[12]->setFillColor(kBlue);
    }
    if (f == 40)
      for (int i = 0; i < 2; ++i) makePicture(sides[i], 80 + 160 * i);
    auto s = frame();
    ASSERT_TRUE(s);
    int differ = 0, coloured = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 160; ++x) {
        const Rgba a = pixelAt(s.get(), x, y), b = pixelAt(s.get(), x + 160, y);
        if (a.r != b.r || a.g != b.g || a.b != b.b) {
          if (differ++ == 0) firstX = x, firstY = y;
        }
        if (a.g < 200) ++coloured;
      }
    EXPECT_EQ(differ, 0) << "frame " << f << ": first at " << firstX << "," << firstY;
    EXPECT_GT(coloured, 0) << "frame " << f;
  }
}

TEST_P(Render, SnapshotOfSoftContentIsNotDarkened) {
  // The container's picture holds colours with their opacity multiplied in; shown with the
  // wrong blending a half-clear blue over white would come out a dark grey-blue.
  auto snap = newSnapshot(60, 60);
  snap->setPosition(100, 100);
  display->stage().insert(snap);
  auto inside = newRect(40, 40);
  inside->setFillColor({0, 0, 1, 0.5f});
  snap->group().insert(inside);
  snap->setAlpha(0.5);  // and the container's own opacity on top: a quarter in all
  Rgba p = pixelAt(frame().get(), 100, 100);
  EXPECT_TRUE(isColor(p, 191, 191, 255, 10)) << describe(p);
}

TEST_P(Render, CaptureScreenKeepsAStill) {
  rect(100, 100, 40, 40, kRed);
  display->render();
  auto still = display->captureScreen();
  ASSERT_TRUE(still);
  EXPECT_NEAR(still->localBounds().w, display->area().visibleWidth, 1e-9);
  while (display->stage().numChildren()) display->stage().child(0)->removeSelf();
  display->stage().insert(still);
  auto s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 100, 100), 255, 0, 0));
  EXPECT_TRUE(isColor(pixelAt(s.get(), 200, 200), 255, 255, 255));
}

TEST_P(Render, SaveObjectPngAndJpgRoundTrip) {
  auto g = std::make_shared<Group>();
  g->setPosition(50, 50);
  display->stage().insert(g);
  auto solid = newRect(40, 20);
  solid->setAnchor(0, 0);
  solid->setFillColor(kRed);
  auto soft = newRect(40, 20);
  soft->setAnchor(0, 0);
  soft->setPosition(0, 20);
  soft->setFillColor({0, 0, 1, 0.5f});
  g->insert(solid);
  g->insert(soft);
  const std::string png = scratch.file("group.png"), jpg = scratch.file("share.JPG");
  ASSERT_TRUE(display->saveObject(*g, png));
  ASSERT_TRUE(display->saveObject(*g, jpg));
  SurfaceHandle a(IMG_Load(png.c_str()));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->w, 40);
  EXPECT_EQ(a->h, 40);
  SurfaceHandle a32(SDL_ConvertSurfaceFormat(a.get(), SDL_PIXELFORMAT_ABGR8888, 0));
  Rgba top = pixelAt(a32.get(), 20, 10), low = pixelAt(a32.get(), 20, 30);
  EXPECT_TRUE(isColor(top, 255, 0, 0)) << describe(top);
  EXPECT_EQ(top.a, 255);
  EXPECT_NEAR(low.a, 128, 3);
  EXPECT_TRUE(isColor(low, 0, 0, 255, 12)) << describe(low);  // full blue, opacity kept apart
  SurfaceHandle b(IMG_Load(jpg.c_str()));
  ASSERT_TRUE(b);
  SurfaceHandle b32(SDL_ConvertSurfaceFormat(b.get(), SDL_PIXELFORMAT_ABGR8888, 0));
  EXPECT_TRUE(isColor(pixelAt(b32.get(), 20, 10), 255, 0, 0, 24));
  EXPECT_TRUE(isColor(pixelAt(b32.get(), 20, 30), 128, 128, 255, 24));  // on white
  // No temporary file is left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(scratch.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST_P(Render, SaveFailuresAnswerFalseAndLeaveNoFile) {
  auto r = rect(50, 50, 10, 10, kRed);
  EXPECT_FALSE(display->saveObject(*r, scratch.file("picture.bmp")));
  EXPECT_FALSE(std::filesystem::exists(scratch.file("picture.bmp")));
  EXPECT_FALSE(display->saveObject(*r, scratch.file("no/such/folder/p.png")));
  auto empty = std::make_shared<Group>();
  EXPECT_FALSE(display->saveObject(*empty, scratch.file("empty.png")));
  // An existing file survives a failed save of the same name.
  ASSERT_TRUE(display->saveObject(*r, scratch.file("keep.png")));
  const auto size = std::filesystem::file_size(scratch.file("keep.png"));
  EXPECT_FALSE(display->saveObject(*empty, scratch.file("keep.png")));
  EXPECT_EQ(std::filesystem::file_size(scratch.file("keep.png")), size);
  // A picture too large for any image file or texture is refused, not attempted: a group with
  // a tall hidden child once crashed the JPEG writer. The largest side allowed still saves.
  auto tall = rect(50, 50, 10, Display::kMaxImageSide, kRed);
  EXPECT_TRUE(display->saveObject(*tall, scratch.file("tall.png")));
  tall->setYScale(1.01);
  EXPECT_FALSE(display->saveObject(*tall, scratch.file("taller.jpg")));
  EXPECT_FALSE(std::filesystem::exists(scratch.file("taller.jpg")));
}

TEST_P(Render, SaveWindowAndResize) {
  rect(160, 240, 20, 20, kRed);
  ASSERT_TRUE(display->saveWindow(scratch.file("shot.png")));
  SurfaceHandle shot(IMG_Load(scratch.file("shot.png").c_str()));
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->w, 320);
  EXPECT_EQ(shot->h, 480);
  // The area laid out at launch stays 320 x 480, scaled 2 and centred between bars of 160
  // pixels above and below.
  auto wide = newRect(2000, 2000);  // reaches far past the area: kept out of the bars
  wide->setPosition(160, 240);
  wide->setFillColor({0, 0, 1, 1});
  display->stage().insert(0, wide);
  display->resize(640, 1280);
  EXPECT_EQ(display->area().width, 320);
  EXPECT_EQ(display->area().height, 480);
  EXPECT_DOUBLE_EQ(display->area().scale, 2.0);
  EXPECT_DOUBLE_EQ(display->area().offsetY, 160);
  auto s = frame();
  ASSERT_EQ(s->w, 640);
  ASSERT_EQ(s->h, 1280);
  EXPECT_TRUE(isColor(pixelAt(s.get(), 320, 640), 255, 0, 0)) << "the red square at the centre";
  EXPECT_TRUE(isColor(pixelAt(s.get(), 320, 165), 0, 0, 255)) << "the top row of the area";
  EXPECT_TRUE(isColor(pixelAt(s.get(), 320, 1114), 0, 0, 255)) << "the bottom row of the area";
  EXPECT_TRUE(isColor(pixelAt(s.get(), 320, 155), 0, 0, 0)) << "the letterbox above";
  EXPECT_TRUE(isColor(pixelAt(s.get(), 320, 1125), 0, 0, 0)) << "the letterbox below";
  display->setLetterboxColor({0, 1, 0, 1});
  s = frame();
  EXPECT_TRUE(isColor(pixelAt(s.get(), 5, 5), 0, 255, 0));
  // The picture the script's shot writes has the same bars.
  ASSERT_TRUE(display->saveWindow(scratch.file("bars.png")));
  SurfaceHandle bars(IMG_Load(scratch.file("bars.png").c_str()));
  ASSERT_TRUE(bars);
  EXPECT_TRUE(isColor(pixelAt(bars.get(), 5, 5), 0, 255, 0));
  EXPECT_TRUE(isColor(pixelAt(bars.get(), 320, 640), 255, 0, 0));
}

TEST_P(Render, ObjectsMayOutliveTheirDisplay) {
  // Sprites, texts and pictures hold textures of the renderer; once the display is gone they
  // must neither free those textures a second time nor draw with them.
  auto sheet = whiteBlueSheet();
  ASSERT_TRUE(sheet);
  auto sprite = newSprite(sheet, "white");
  auto text = display->newText({"left behind", "", 20, 0, TextAlign::Left, {0, 0, 0, 1}});
  display->stage().insert(sprite);
  display->stage().insert(text);
  display->render();
  auto still = display->captureScreen();
  display.reset();
  sheet.reset();
  EXPECT_GT(text->width(), 0);  // measured before: the size is kept
  open(320, 480);
  display->stage().insert(sprite);  // a texture of the old renderer: skipped, not drawn
  display->stage().insert(text);    // rasterised again for the new renderer
  display->stage().insert(still);
  display->render();
  EXPECT_EQ(display->lastFrameStats().objectsDrawn, 1);
  sprite.reset();
  text.reset();
  still.reset();
}

// Large sprites that are turned or mirrored and run far past the window's edges keep to their
// own outline: nothing of them streaks across the rows and columns they do not cover.
TEST_P(Render, BigTurnedSpritesPastTheEdgesDrawOnlyInsideTheirOutline) {
  auto sheet = whiteBlueSheet();
  ASSERT_TRUE(sheet);
  struct Case { double x, y, xScale, yScale, rotation; };
  const Case cases[] = {{158, 100, -30, 8, 0}, {158, 100, 30, -8, 180}, {300, 60, -40, 6, 15},
                        {-100, 120, 40, 6, -15}, {160, -200, -25, 25, 45},
                        {158, 250, -300, 3, 10}, {20, 400, 400, -400, 30}};
  std::shared_ptr<Sprite> previous;
  for (const Case& c : cases) {
    if (previous) previous->removeSelf();
    auto big = newSprite(sheet, "white");
    big->setPosition(c.x, c.y);
    big->setScale(c.xScale, c.yScale);
    big->setRotation(c.rotation);
    big->setTint(kRed);
    display->stage().insert(big);
    previous = big;
    auto s = frame();
    // The sprite's outline in window pixels: each probe is red exactly when it lies inside.
    const Affine toPixels = big->contentTransform();
    const Affine toLocal = toPixels.inverse();
    int wrong = 0, reds = 0;
    for (int y = 2; y < 480; y += 6) {
      for (int x = 2; x < 320; x += 6) {
        const Vec2 local = toLocal.apply({x + 0.5, y + 0.5});
        const bool inside = std::abs(local.x) < 9.5 && std::abs(local.y) < 9.5;
        const bool outside = std::abs(local.x) > 10.5 || std::abs(local.y) > 10.5;
        const bool red = isColor(pixelAt(s.get(), x, y), 255, 0, 0, 40);
        reds += red;
        if ((inside && !red) || (outside && red)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "sprite at " << c.x << "," << c.y << " scale " << c.xScale << "x"
                        << c.yScale << " turned " << c.rotation;
    EXPECT_GT(reds, 0);
  }
}

// Pictures far larger than the window, turned and running past its edges: a render-to-image
// container of 1020x1568 pixels, sprites from a 2048-pixel sheet (mirrored too, and one
// upright for comparison) and a plain gradient. Every pixel is compared with the colour the object should show there.
//
// The pictures are half-clear gradients (red across, green down, blue fixed) over white. A
// pixel whose texel came from a far row or column, one left out, or one blended twice is off
// by tens of levels (twice blended: 37 in blue; left out: 80). Allowed: 8 levels a channel.
// The texel a pixel shows may be 3 texels off on either renderer (corners are rounded to whole
// pixels and texels, filtering differs), at most 0.75 of a level in these gradients; 8-bit
// blending, and the container's picture holding its colours with their opacity multiplied in
// and taken out again, round by up to 3 levels more. Pixels within 2.5 px of an outline are
// not judged (the renderers round edges differently). Both renderers stay within 3 levels
// here; 8 leaves room for other drivers without letting any of those faults through.
TEST_P(Render, HugeTurnedPicturesPastTheEdgesShowEachTexelOnceWhereItBelongs) {
  open(640, 960);  // 2 pixels a content unit
  constexpr int kSheetW = 2048, kSheetH = 1024, kAlpha = 160, kBlue = 96;
  {
    SurfaceHandle img(SDL_CreateRGBSurfaceWithFormat(0, kSheetW, kSheetH, 32, SDL_PIXELFORMAT_ABGR8888));
    ASSERT_TRUE(img);
    for (int y = 0; y < kSheetH; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(img->pixels) + y * img->pitch);
      for (int x = 0; x < kSheetW; ++x)
        row[x] = SDL_MapRGBA(img->format, static_cast<Uint8>(x * 255 / (kSheetW - 1)),
                             static_cast<Uint8>(y * 255 / (kSheetH - 1)), kBlue, kAlpha);
    }
    ASSERT_EQ(IMG_SavePNG(img.get(), scratch.file("big.png").c_str()), 0) << IMG_GetError();
  }
  SheetDescription d;
  d.sheetContentWidth = kSheetW;
  d.sheetContentHeight = kSheetH;
  d.frames = {{0, 0, kSheetW, kSheetH}, {kSheetW / 2, 0, kSheetW / 2, kSheetH}};
  d.frameIndex = {{"whole", 1}, {"right", 2}};
  auto sheet = display->loadImageSheet("big.png", d);
  ASSERT_TRUE(sheet);

  // Each case: the object, and the straight colour it should show at (u, v) of its box.
  struct Case {
    std::string name;
    std::shared_ptr<DisplayObject> object;
    std::function<Rgba(double u, double v)> colour;
  };
  auto level = [](double t) { return static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * 255)); };
  std::vector<Case> cases;
  {
    // The container's picture is 1020x1568 pixels; the whole sheet is stretched over it.
    auto snap = newSnapshot(510, 784);
    auto inside = newSprite(sheet, "whole");
    inside->setScale(510.0 / kSheetW, 784.0 / kSheetH);
    snap->group().insert(inside);
    snap->setPosition(140, 300);
    snap->setRotation(17);
    cases.push_back({"render-to-image picture", snap,
                     [&](double u, double v) { return Rgba{level(u), level(v), kBlue, kAlpha}; }});
  }
  {
    // Upright and inside the window, SDL copies it as a rectangle rather than as triangles.
    auto upright = newSprite(sheet, "whole");
    upright->setPosition(160, 240);
    upright->setScale(300.0 / kSheetW, 460.0 / kSheetH);
    cases.push_back({"upright sprite", upright,
                     [&](double u, double v) { return Rgba{level(u), level(v), kBlue, kAlpha}; }});
  }
  {
    auto sprite = newSprite(sheet, "right");  // texels 1024..2047 across
    sprite->setPosition(200, 260);
    sprite->setScale(0.5, 0.55);
    sprite->setRotation(-23);
    cases.push_back({"sprite", sprite, [&](double u, double v) {
                       return Rgba{level(0.5 + u / 2), level(v), kBlue, kAlpha};
                     }});
  }
  {
    auto mirrored = newSprite(sheet, "right");
    mirrored->setPosition(120, 380);
    mirrored->setScale(-0.6, 0.45);
    mirrored->setRotation(100);
    cases.push_back({"mirrored sprite", mirrored, [&](double u, double v) {
                       return Rgba{level(0.5 + u / 2), level(v), kBlue, kAlpha};
                     }});
  }
  {
    auto plain = newRect(600, 900);
    plain->setGradient({1, 0, kBlue / 255.f, kAlpha / 255.f}, {0, 1, kBlue / 255.f, kAlpha / 255.f});
    plain->setPosition(260, 200);
    plain->setRotation(31);
    cases.push_back({"plain gradient", plain, [&](double, double v) {
                       return Rgba{level(1 - v), level(v), kBlue, kAlpha};
                     }});
  }

  for (const Case& c : cases) {
    display->stage().insert(c.object);
    auto s = frame();
    c.object->removeSelf();
    ASSERT_TRUE(s);
    const Affine toLocal = (display->area().contentToPixels() * c.object->contentTransform()).inverse();
    const Rect box = c.object->localBounds();
    auto boxPoint = [&](double x, double y) {
      const Vec2 l = toLocal.apply({x, y});
      return Vec2{(l.x - box.x) / box.w, (l.y - box.y) / box.h};
    };
    auto within = [](Vec2 p) { return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1; };
    int wrong = 0, judgedInside = 0;
    std::ostringstream first;
    for (int y = 0; y < s->h; ++y) {
      for (int x = 0; x < s->w; ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        int corners = 0;
        for (double dx : {-2.5, 2.5})
          for (double dy : {-2.5, 2.5}) corners += within(boxPoint(cx + dx, cy + dy));
        if (corners != 0 && corners != 4) continue;  // near the outline
        Rgba want{255, 255, 255, 255};
        if (corners == 4) {
          const Vec2 uv = boxPoint(cx, cy);
          const Rgba src = c.colour(uv.x, uv.y);
          auto over = [&](int v) { return (v * src.a + 255 * (255 - src.a) + 127) / 255; };
          want = {over(src.r), over(src.g), over(src.b), 255};
          ++judgedInside;
        }
        const Rgba got = pixelAt(s.get(), x, y);
        if (!isColor(got, want.r, want.g, want.b, 8)) {
          if (wrong < 5)
            first << " (" << x << "," << y << ") " << describe(got) << " not " << describe(want);
          ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.name << ":" << first.str();
    EXPECT_GT(judgedInside, 640 * 960 / 4) << c.name;
  }
}

// A turned playfield over an opaque sky, drawn upright into one picture and turned once on the
// software renderer, shows what drawing each object turned shows: a pixel that differs is a
// pixel at an edge, its colour found within one pixel in the direct drawing. A turn too small
// to move any corner of the screen by a quarter of a pixel, or a faded group, is drawn
// directly; other renderers always draw directly.
TEST_P(Render, ATurnedPlayfieldShowsTheSamePixelsWhenItsTurnComesBackAfterOthers) {
  // The turned playfield's picture (and the sky's kept picture in it) changes size with the
  // turn and zoom: a turn drawn again after larger and smaller ones shows the very same pixels,
  // and so does the upright field after them.
  auto [master, camera, inside, sky] = turnedField({0.2f, 0.4f, 0.9f, 1}, {0.9f, 0.8f, 0.3f, 1});
  auto box = newRect(120, 60);
  box->setPosition(100, 200);
  box->setFillColor(kRed);
  inside->insert(box);
  master->setDrawsTurnAsPicture(camera);
  struct Turn {
    double rotation, zoom;
  };
  const std::vector<Turn> turns = {{0, 1}, {-6.4, 0.68}, {3, 0.85}, {-1.5, 0.95}, {8, 0.6}};
  std::vector<SurfaceHandle> first;
  for (const Turn& t : turns) {
    camera->setRotation(t.rotation);
    camera->setScale(t.zoom);
    first.push_back(frame());
  }
  for (std::size_t i = turns.size(); i-- > 0;) {
    camera->setRotation(turns[i].rotation);
    camera->setScale(turns[i].zoom);
    auto again = frame();
    // A sky made afresh, with nothing kept of the other turns.
    auto fresh = newRect(320, 480);
    fresh->setPosition(160, 240);
    fresh->setGradient({0.2f, 0.4f, 0.9f, 1}, {0.9f, 0.8f, 0.3f, 1});
    master->insert(0, fresh);
    sky->setVisible(false);
    auto afresh = frame();
    fresh->removeSelf();
    sky->setVisible(true);
    ASSERT_TRUE(first[i] && again && afresh);
    EXPECT_EQ(pixelsUnlike(first[i].get(), again.get(), true), 0) << "turned " << turns[i].rotation;
    EXPECT_EQ(pixelsUnlike(afresh.get(), again.get(), true), 0) << "turned " << turns[i].rotation << ", sky afresh";
  }
}

TEST_P(Render, ATurnedPlayfieldDrawnAsOnePictureShowsWhatDrawingEachObjectTurnedShows) {
  auto sheet = whiteBlueSheet();
  ASSERT_TRUE(sheet);
  auto [master, camera, inside, sky] = turnedField({0.2f, 0.4f, 0.9f, 1}, {0.9f, 0.8f, 0.3f, 1});
  struct Box { double x, y, w, h; Color c; double alpha; };
  for (const Box& b : {Box{60, 80, 70, 40, kRed, 1}, Box{250, 400, 90, 60, kBlue, 0.5},
                       Box{160, 240, 200, 30, {0, 1, 0, 1}, 0.7}, Box{10, 470, 60, 60, kRed, 1}}) {
    auto r = newRect(b.w, b.h);
    r->setPosition(b.x, b.y);
    r->setFillColor(b.c);
    r->setAlpha(b.alpha);
    inside->insert(r);
  }
  for (const Vec2 at : {Vec2{100, 300}, Vec2{220, 150}}) {
    auto sprite = newSprite(sheet, "white");
    sprite->setPosition(at.x, at.y);
    sprite->setScale(2.5, 1.5);
    sprite->setTint(0.9f, 0.2f, 0.6f, 0.8f);
    inside->insert(sprite);
  }
  const bool software = GetParam() == RendererKind::Software;
  struct Case { double rotation, zoom, alpha; bool picture; };
  const Case cases[] = {{-6.4, 0.68, 1, true}, {3, 0.85, 1, true}, {0.3, 0.99, 1, true},
                        {0.02, 1, 1, false}, {-4, 0.8, 0.5, false}};
  for (const Case& c : cases) {
    camera->setRotation(c.rotation);
    camera->setScale(c.zoom);
    master->setAlpha(c.alpha);
    master->setDrawsTurnAsPicture(nullptr);
    auto direct = frame();
    master->setDrawsTurnAsPicture(camera);
    const int before = master->turnedPictureDraws();
    auto picture = frame();
    EXPECT_EQ(master->turnedPictureDraws() > before, software && c.picture) << "turned " << c.rotation;
    int edges = 0, wrong = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 320; ++x) {
        const Rgba p = pixelAt(picture.get(), x, y);
        const Rgba d = pixelAt(direct.get(), x, y);
        if (isColor(p, d.r, d.g, d.b, 12)) continue;
        ++edges;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) {
            const int nx = std::clamp(x + dx, 0, 319), ny = std::clamp(y + dy, 0, 479);
            const Rgba n = pixelAt(direct.get(), nx, ny);
            near = isColor(p, n.r, n.g, n.b, 12);
          }
        if (!near) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "turned " << c.rotation << ": " << edges << " pixels differ";
    EXPECT_LT(edges, 320 * 480 / 50) << "turned " << c.rotation;
  }
}

// A large turned sprite (a spinning blade) goes to the software renderer as one turned copy
// rather than as triangles, and lands where its outline is: every pixel more than a pixel
// inside the turned box shows the tinted sprite, every pixel as far outside it the background,
// at each turn, mirrored too. Small ones stay batched triangles.
TEST_P(Render, ALargeTurnedSpriteIsCopiedTurnedInsideItsOutline) {
  if (GetParam() != RendererKind::Software) GTEST_SKIP() << "the turned copy is the software renderer's";
  auto sheet = whiteBlueSheet();
  ASSERT_TRUE(sheet);
  rect(160, 240, 320, 480, {0, 0, 0, 1});
  auto sprite = newSprite(sheet, "white");  // 20x20 units
  sprite->setPosition(150.5, 230.25);
  sprite->setTint(0.2f, 0.8f, 0.4f, 1.f);
  display->stage().insert(sprite);
  struct Case { double turn, xScale, yScale; };
  for (const Case& c : {Case{30, 6, 6}, Case{-12.5, 7, 4.5}, Case{100, -6, 6}, Case{200, 5, -7}}) {
    sprite->setRotation(c.turn);
    sprite->setScale(c.xScale, c.yScale);
    auto s = frame();
    ASSERT_TRUE(s);
    display->render();
    EXPECT_GE(display->lastFrameStats().copies, 2) << "turned " << c.turn << ": not copied turned";
    EXPECT_EQ(display->lastFrameStats().batches, 0) << "turned " << c.turn;
    const Affine toLocal = Affine::scale(1 / std::fabs(c.xScale), 1 / std::fabs(c.yScale)) *
                           Affine::rotateDegrees(-c.turn) * Affine::translate(-150.5, -230.25);
    const double margin = 1.0;
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 320; ++x) {
        const Vec2 p = toLocal.apply({x + 0.5, y + 0.5});
        // Distances to the box's sides, in pixels along each side's normal.
        const double dx = (10 - std::fabs(p.x)) * std::fabs(c.xScale), dy = (10 - std::fabs(p.y)) * std::fabs(c.yScale);
        const bool in = dx > margin && dy > margin, out = dx < -margin || dy < -margin;
        if (!in && !out) continue;
        const Rgba got = pixelAt(s.get(), x, y);
        const bool ok = in ? isColor(got, 51, 204, 102, 2) : isColor(got, 0, 0, 0, 2);
        if (!ok && wrong++ < 5) first << " (" << x << "," << y << ") " << describe(got) << (in ? " inside" : " outside");
      }
    EXPECT_EQ(wrong, 0) << "turned " << c.turn << ":" << first.str();
  }
  sprite->setScale(2);  // 40x40 pixels: batched triangles
  display->render();
  EXPECT_EQ(display->lastFrameStats().batches, 1);
}

// An opaque gradient covering the whole window (the sky), upright or turned, is drawn on the
// software renderer from a kept picture of its pixels, copied without blending; every pixel
// matches what the rasteriser shades for the same gradient (drawn at an opacity that rounds to
// full, which keeps it on the rasteriser's path) within one colour step, the corners and the
// middle included. Other renderers draw it as before.
TEST_P(Render, AnOpaqueSkyCopiedFromItsKeptPictureMatchesTheRasterisedGradient) {
  const bool software = GetParam() == RendererKind::Software;
  auto holder = std::make_shared<Group>();
  holder->setPosition(160, 240);
  display->stage().insert(holder);
  // Large enough to cover the window at each turn.
  auto sky = newRect(700, 800);
  sky->setGradient({0.10f, 0.35f, 0.95f, 1}, {0.98f, 0.80f, 0.20f, 1});
  holder->insert(sky);
  for (const double turn : {0.0, 3.0, -6.4}) {
    sky->setRotation(turn);
    holder->setAlpha(0.9999);  // rounds to 255: the rasteriser's path, its colours unchanged
    auto rasterised = frame();
    ASSERT_TRUE(rasterised);
    holder->setAlpha(1);
    auto copied = frame();
    ASSERT_TRUE(copied);
    if (software) {
      EXPECT_EQ(display->lastFrameStats().batches, 0) << "turned " << turn << ": drawn as geometry";
    }
    int worst = 0, far = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 320; ++x) {
        const Rgba a = pixelAt(rasterised.get(), x, y), b = pixelAt(copied.get(), x, y);
        const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        worst = std::max(worst, d);
        if (d > 1) ++far;
      }
    EXPECT_EQ(far, 0) << "turned " << turn << ": " << far << " pixels more than one step off, worst " << worst;
    for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 479}, {319, 479}, {160, 240}}) {
      const Rgba a = pixelAt(rasterised.get(), x, y), b = pixelAt(copied.get(), x, y);
      EXPECT_TRUE(isColor(b, a.r, a.g, a.b, 1)) << "turned " << turn << " at " << x << "," << y << ": "
                                                << describe(b) << " not " << describe(a);
    }
  }
  // Colours that change are drawn anew, not taken from the kept picture.
  sky->setRotation(3.0);
  sky->setGradient({0.9f, 0.1f, 0.1f, 1}, {0.9f, 0.1f, 0.1f, 1});
  auto red = frame();
  ASSERT_TRUE(red);
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 479}, {160, 240}})
    EXPECT_TRUE(isColor(pixelAt(red.get(), x, y), 230, 26, 26, 1)) << describe(pixelAt(red.get(), x, y));
}

// At the largest turn and zoom the turned picture leaves no pixel of the window's rim
// uncovered: every pixel of the two outermost rows and columns shows the sky's colour for its
// row (within a step of the sky drawn alone), none the picture's black. Once the sky is gone,
// nothing of the last picture stays: the picture is cleared again.
TEST_P(Render, TheTurnedPictureLeavesNoUncoveredRimAndClearsWhatNoSkyPaintsOver) {
  if (GetParam() != RendererKind::Software) GTEST_SKIP() << "the turned picture is the software renderer's";
  auto [master, camera, inside, sky] = turnedField({0.2f, 0.6f, 0.9f, 1}, {0.9f, 0.9f, 0.5f, 1});
  auto block = newRect(60, 60);
  block->setPosition(0, -240);  // the middle of the window, well away from its edges
  block->setFillColor(kRed);
  camera->insert(block);
  master->setDrawsTurnAsPicture(camera);
  auto alone = frame();  // upright: drawn directly
  ASSERT_TRUE(alone);
  for (const double turn : {-6.4, 6.4}) {
    camera->setRotation(turn);
    camera->setScale(0.68);
    const int before = master->turnedPictureDraws();
    auto turned = frame();
    ASSERT_TRUE(turned);
    EXPECT_GT(master->turnedPictureDraws(), before);
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 320; ++x) {
        if (x > 1 && x < 318 && y > 1 && y < 478) continue;
        const Rgba want = pixelAt(alone.get(), x, y), got = pixelAt(turned.get(), x, y);
        if (isColor(got, want.r, want.g, want.b, 1)) continue;
        if (wrong++ < 5) first << " (" << x << "," << y << ") " << describe(got) << " not " << describe(want);
      }
    EXPECT_EQ(wrong, 0) << "turned " << turn << ":" << first.str();
    const Vec2 mid = block->localToContent({0, 0});
    const Rgba m = pixelAt(turned.get(), static_cast<int>(mid.x), static_cast<int>(mid.y));
    EXPECT_TRUE(isColor(m, 255, 0, 0, 1)) << describe(m);
  }
  // Two captures in a row: the second draws into the picture the first one left (a frame
  // shown in the window between them would draw into a picture of the window's format).
  ASSERT_TRUE(display->windowPixels());
  sky->setVisible(false);
  auto bare = display->windowPixels();
  ASSERT_TRUE(bare);
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 479}, {319, 479}, {20, 240}})
    EXPECT_TRUE(isColor(pixelAt(bare.get(), x, y), 0, 0, 0, 0)) << x << "," << y << ": " << describe(pixelAt(bare.get(), x, y));
  const Vec2 mid = block->localToContent({0, 0});
  EXPECT_TRUE(isColor(pixelAt(bare.get(), static_cast<int>(mid.x), static_cast<int>(mid.y)), 255, 0, 0, 1));
}

INSTANTIATE_TEST_SUITE_P(Renderers, Render,
                         ::testing::Values(RendererKind::Software, RendererKind::OpenGL),
                         [](const auto& info) {
                           return info.param == RendererKind::Software ? "Software" : "OpenGL";
                         });

}  // namespace
}  // namespace qv
