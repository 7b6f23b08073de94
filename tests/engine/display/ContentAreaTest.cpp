#include "engine/display/ContentArea.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct AreaCase {
  int pixelW, pixelH;
  int width, height;
  int imageScale;
};

class ContentAreaSizes : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ContentAreaSizes, FollowsTheAspectRatio) {
  const AreaCase c = GetParam();
  const ContentArea a = ContentArea::compute(c.pixelW, c.pixelH);
  EXPECT_EQ(a.width, c.width);
  EXPECT_EQ(a.height, c.height);
  EXPECT_EQ(a.imageScale, c.imageScale);
  // Letterbox: uniform scale, centred, bars under one content unit, origin never positive.
  EXPECT_LE(a.width * a.scale, c.pixelW + 1e-9);
  EXPECT_LE(a.height * a.scale, c.pixelH + 1e-9);
  EXPECT_NEAR(a.offsetX * 2 + a.width * a.scale, c.pixelW, 1e-9);
  EXPECT_NEAR(a.offsetY * 2 + a.height * a.scale, c.pixelH, 1e-9);
  EXPECT_LE(a.screenOriginX, 0.0);
  EXPECT_LE(a.screenOriginY, 0.0);
  EXPECT_GT(a.screenOriginX, -1.0);
  EXPECT_GT(a.screenOriginY, -1.0);
  // The visible size is the whole window in content units.
  EXPECT_NEAR(a.visibleWidth * a.scale, c.pixelW, 1e-6);
  EXPECT_NEAR(a.visibleHeight * a.scale, c.pixelH, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ContentAreaSizes,
    ::testing::Values(AreaCase{640, 1280, 320, 640, 2},    // twice as tall as wide
                      AreaCase{1080, 1920, 320, 569, 4},   // 16:9
                      AreaCase{1536, 2048, 360, 480, 4},   // 4:3 tablet
                      AreaCase{640, 960, 320, 480, 2},     // exactly 1.5
                      AreaCase{320, 480, 320, 480, 1},
                      AreaCase{480, 720, 320, 480, 2},     // scale 1.5: first @2x
                      AreaCase{900, 1350, 320, 480, 2},    // scale 2.8: still @2x
                      AreaCase{960, 1440, 320, 480, 4},    // scale 3: first @4x
                      AreaCase{500, 500, 480, 480, 1},     // square
                      AreaCase{1920, 1080, 854, 480, 2},   // landscape
                      AreaCase{540, 960, 320, 569, 2},     // the default window
                      AreaCase{640, 1138, 320, 569, 2}));

TEST(ContentArea, DegenerateSizesStayFinite) {
  const ContentArea a = ContentArea::compute(0, -5);
  EXPECT_GT(a.scale, 0.0);
  EXPECT_GT(a.width, 0);
  EXPECT_GT(a.height, 0);
}

TEST(ContentArea, PixelAndContentRoundTrip) {
  const ContentArea a = ContentArea::compute(1080, 1920);
  const Affine m = a.contentToPixels();
  for (Vec2 p : {Vec2{0, 0}, Vec2{160, 284.5}, Vec2{320, 569}, Vec2{-3, 700}}) {
    const Vec2 back = a.pixelToContent(m.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
  }
  // The window's top-left pixel is the screen origin.
  const Vec2 tl = a.pixelToContent({0, 0});
  EXPECT_NEAR(tl.x, a.screenOriginX, 1e-9);
  EXPECT_NEAR(tl.y, a.screenOriginY, 1e-9);
}

// A resize keeps the launch's content size and image variant and only fits it anew.
TEST(ContentArea, RefitKeepsTheSizeAndLetterboxesIntoTheNewWindow) {
  const ContentArea launch = ContentArea::compute(540, 960);  // 320 x 569, @2x
  struct Case {
    int pixelW, pixelH;
    double scale, offsetX, offsetY;
  };
  for (const Case& c : {Case{1000, 700, 700.0 / 569, (1000 - 320 * 700.0 / 569) / 2, 0},
                        Case{320, 2000, 1.0, 0, (2000 - 569) / 2.0},
                        Case{540, 960, launch.scale, launch.offsetX, launch.offsetY}}) {
    SCOPED_TRACE(c.pixelW);
    const ContentArea a = launch.refit(c.pixelW, c.pixelH);
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 569);
    EXPECT_EQ(a.imageScale, 2);
    EXPECT_DOUBLE_EQ(a.scale, c.scale);
    EXPECT_NEAR(a.offsetX, c.offsetX, 1e-9);
    EXPECT_NEAR(a.offsetY, c.offsetY, 1e-9);
    // The window's middle is the content's middle, whatever the bars.
    const Vec2 mid = a.pixelToContent({a.pixelWidth / 2.0, a.pixelHeight / 2.0});
    EXPECT_NEAR(mid.x, 160, 1e-9);
    EXPECT_NEAR(mid.y, 284.5, 1e-9);
    EXPECT_NEAR(a.visibleWidth * a.scale, a.pixelWidth, 1e-6);
  }
  const ContentArea none = launch.refit(0, -5);
  EXPECT_GT(none.scale, 0.0);
  EXPECT_EQ(none.width, 320);
}

TEST(ContentArea, ImageScaleThresholds) {
  struct { double ppu; int scale; } cases[] = {{0.5, 1}, {1.0, 1}, {1.49, 1}, {1.5, 2}, {2.99, 2}, {3.0, 4}, {6.0, 4}};
  for (auto c : cases) EXPECT_EQ(imageScaleFor(c.ppu), c.scale) << c.ppu;
}

}  // namespace
}  // namespace qv
