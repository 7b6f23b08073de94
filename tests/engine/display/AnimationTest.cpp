#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/display/Group.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Sprite.h"

namespace qv {
namespace {

// Four frames of a 4x1 strip, named f1..f4.
std::shared_ptr<ImageSheet> strip() {
  SheetDescription d;
  d.sheetContentWidth = 40;
  d.sheetContentHeight = 10;
  for (int i = 0; i < 4; ++i) {
    d.frames.push_back({i * 10, 0, 10, 10});
    std::string name = "f";
    name += std::to_string(i + 1);  // appended: GCC 12 warns falsely on "f" + ... when optimising
    d.frameIndex[name] = i + 1;
  }
  return std::make_shared<ImageSheet>(d, nullptr, "strip.png");
}

class Animation : public ::testing::Test {
 protected:
  // Runs the game clock to t (ms) one 60 Hz step at a time, as the frame loop does.
  void runTo(double t) {
    while (clock.nowMs() + 1e-9 < t) {
      clock.step();
      stage->advance(clock.nowMs());
    }
  }
  Clock clock;
  std::shared_ptr<Group> stage = std::make_shared<Group>();
  std::shared_ptr<ImageSheet> sheet = strip();
};

TEST_F(Animation, PlaysFramesOverThePassTime) {
  auto a = newAnimation(sheet, {{1, 2, 3, 4}, 400, 0});
  stage->insert(a);
  EXPECT_FALSE(a->isPlaying());
  runTo(100);
  EXPECT_EQ(a->frame(), 1);  // not started: stays on the first frame
  a->play();
  const double start = 100 + kFrameMs;  // the first advance after play() is time zero
  struct { double at; int frame; } expect[] = {{start, 1}, {start + 100, 2}, {start + 250, 3},
                                               {start + 380, 4}, {start + 420, 1}, {start + 850, 1}};
  for (auto e : expect) {
    runTo(e.at);
    EXPECT_EQ(a->frame(), e.frame) << "at " << clock.nowMs();
  }
  EXPECT_TRUE(a->isPlaying());  // loop count 0 never ends
}

TEST_F(Animation, LoopCountEndsOnTheLastFrameAndCallsBackOnce) {
  auto a = newAnimation(sheet, {{1, 2, 3, 4}, 200, 2});
  stage->insert(a);
  int ends = 0;
  a->setOnEnd([&](Sprite& s) {
    ++ends;
    EXPECT_EQ(&s, a.get());
  });
  a->play();
  runTo(300);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_EQ(ends, 0);
  runTo(450);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(a->frameName(), "f4");
  runTo(1000);
  EXPECT_EQ(ends, 1);
  // Playing a finished animation starts it over.
  a->play();
  runTo(1000 + 2 * kFrameMs);
  EXPECT_EQ(a->frame(), 1);
  EXPECT_TRUE(a->isPlaying());
}

TEST_F(Animation, PauseFreezesAndPlayResumesWhereItStood) {
  auto a = newAnimation(sheet, {{1, 2, 3, 4}, 400, 1});
  stage->insert(a);
  a->play();
  runTo(150);  // about 133 ms in: frame 2
  EXPECT_EQ(a->frame(), 2);
  a->pause();
  runTo(2000);
  EXPECT_EQ(a->frame(), 2);
  a->play();
  runTo(2000 + 100);  // about 233 ms in: frame 3
  EXPECT_EQ(a->frame(), 3);
}

TEST_F(Animation, SetFrameThenPlayGoesOnFromThatFrame) {
  auto a = newAnimation(sheet, {{4, 3, 2, 1}, 400, 0});  // the list's order, not the sheet's
  stage->insert(a);
  a->setFrame(3);
  EXPECT_EQ(a->frameName(), "f2");
  a->play();
  runTo(kFrameMs * 2);
  EXPECT_EQ(a->frame(), 3);
  runTo(150);
  EXPECT_EQ(a->frame(), 4);
}

TEST_F(Animation, EndCallbackMayRemoveTheSpriteAndItsNeighbours) {
  auto a = newAnimation(sheet, {{1, 2}, 100, 1});
  auto b = newAnimation(sheet, {{1, 2}, 100, 1});
  stage->insert(a);
  stage->insert(b);
  a->setOnEnd([&](Sprite& s) {
    s.removeSelf();
    b->removeSelf();
  });
  a->play();
  b->play();
  runTo(200);
  EXPECT_EQ(stage->numChildren(), 0u);
  EXPECT_TRUE(a->isRemoved());
  EXPECT_TRUE(b->isPlaying());  // removed before its turn: never advanced again
}

}  // namespace
}  // namespace qv
