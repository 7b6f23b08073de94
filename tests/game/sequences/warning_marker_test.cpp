// The warning marker: hidden through its delay, then a countdown blip and 570 ms of flashing
// before it goes; arrows 65 units out in their directions, sprites by style.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "game/hazards/WarningMarker.h"
#include "game/presentation/Sounds.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

// Builds options for one marker. Arrow angles are in degrees, since the arrow test converts them
// with M_PI / 180 before taking sine and cosine.
WarningOptions marker(double x, double y, double delayMs, std::vector<double> arrows,
                      bool explosive = false, bool isAnvil = false) {
  WarningOptions o;
  o.x = x;
  o.y = y;
  o.delayMs = delayMs;
  o.arrows = std::move(arrows);
  o.explosive = explosive;
  o.isAnvil = isAnvil;
  return o;
}

// Each test gets a launched game and its own empty layer. The tests keep the pointer that create()
// returns, so they can still question a marker after it has gone from the layer.
class WarningMarkerTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    launch();
    h().advance(600);  // the splash has loaded the sounds
    layer = std::make_shared<qv::Group>();
  }
  // Gives an empty string for anything that isn't a sprite, so a wrong child type shows up as a
  // failed name comparison instead of a null dereference.
  std::string frameOf(const std::shared_ptr<qv::DisplayObject>& o) {
    auto s = std::dynamic_pointer_cast<qv::Sprite>(o);
    return s ? s->frameName() : "";
  }
  // Compares the sound on each of 32 channels with three handles, and any match counts. An idle
  // channel is skipped before the comparison, so a null handle can't match it.
  bool countdownPlaying() {
    for (int c = 1; c <= 32; ++c)
      for (const char* name : {"countDown01", "countDown02", "countDown03"})
        if (auto on = app().engine.audio().soundOn(c); on && on == app().sounds.handle(name)) return true;
    return false;
  }
  std::shared_ptr<qv::Group> layer;
};

TEST_F(WarningMarkerTest, HiddenThroughItsDelayThenFlashesFor570Ms) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  const double start = h().now();
  auto m = WarningMarker::create(app(), *layer, marker(40, 100, 400, {0}));
  EXPECT_FALSE(m->isVisible());
  double shown = 0;
  // Visibility is sampled once per frame, so the marker may be seen up to a frame late: 400 ms may
  // read as nearly 417. The assertion stops the loop if it never appears.
  while (!m->isVisible()) {
    ASSERT_LT(h().now() - start, 1000) << "never shown";
    h().frames(1);
    if (m->isVisible()) shown = h().now();
  }
  EXPECT_GE(shown - start, 400);
  EXPECT_LT(shown - start, 400 + 17);
  EXPECT_TRUE(countdownPlaying());
  int flips = 0;
  bool was = true;
  while (!m->isRemoved()) {
    ASSERT_LT(h().now() - shown, 1000) << "never removed";
    h().frames(1);
    // The removal check comes first so that hiding at removal isn't counted as a flip. Nineteen
    // toggles in 570 ms are 30 ms apart.
    if (!m->isRemoved() && m->isVisible() != was) {
      ++flips;
      was = m->isVisible();
    }
  }
  const double gone = h().now() - shown;
  EXPECT_GE(gone, 570);
  EXPECT_LT(gone, 570 + 17) << "the 19th toggle removes it";
  EXPECT_GE(flips, 9) << "it flashes on the way";
}

TEST_F(WarningMarkerTest, ArrowsPointOutFromTheCentreInTheirStyle) {
  struct Case { WarningOptions o; const char* sign; const char* arrow; };
  const Case cases[] = {
      {marker(0, 0, 1, {0, 90, 225}), "warning", "warningArrow01"},
      {marker(0, 0, 1, {180}, true), "warningExplosive", "warningArrowExplosive"},
      {marker(0, 0, 1, {90}, false, true), "warning", "warningArrow02"},
      {marker(0, 0, 1, {}), "warning", ""},
  };
  for (const Case& c : cases) {
    auto m = WarningMarker::create(app(), *layer, c.o);
    // Child 0 is the sign and the arrows follow in option order. Asserting the count first keeps
    // the child lookups below in range; with no arrows the loop doesn't run.
    ASSERT_EQ(m->numChildren(), 1 + c.o.arrows.size());
    EXPECT_EQ(frameOf(m->child(0)), c.sign);
    for (std::size_t i = 0; i < c.o.arrows.size(); ++i) {
      const auto& arrow = m->child(i + 1);
      const double a = c.o.arrows[i] * M_PI / 180;
      EXPECT_EQ(frameOf(arrow), c.arrow);
      // At 225 degrees both offsets are about -45.96. The tolerance absorbs rounding, as cos(90°)
      // doesn't come out as exactly zero.
      EXPECT_NEAR(arrow->x(), 65 * std::cos(a), 1e-9);
      EXPECT_NEAR(arrow->y(), 65 * std::sin(a), 1e-9);
      EXPECT_EQ(arrow->rotation(), c.o.arrows[i]);
    }
  }
}

TEST_F(WarningMarkerTest, ADelayOfZeroShowsOnTheNextTick) {
  auto m = WarningMarker::create(app(), *layer, marker(1, 2, 0, {}));
  EXPECT_FALSE(m->isVisible());
  h().frames(1);
  EXPECT_TRUE(m->isVisible());
  EXPECT_EQ(m->x(), 1);
  EXPECT_EQ(m->y(), 2);
}

TEST_F(WarningMarkerTest, AMarkerRemovedEarlyIsLeftAlone) {
  auto m = WarningMarker::create(app(), *layer, marker(0, 0, 100, {}));
  m->removeSelf();
  // Runs well past the 100 ms delay and the 570 ms of flashing, so a timer that outlived the
  // removal would show up as a toggle.
  h().advance(1000);
  EXPECT_FALSE(m->isVisible());
  EXPECT_EQ(m->toggles(), 0);
}

}  // namespace
}  // namespace quorvel::test
