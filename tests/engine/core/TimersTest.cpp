#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"
#include "engine/core/Timers.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Group.h"

namespace qv {
namespace {

class TimersTest : public ::testing::Test {
 protected:
  // Advances the virtual clock by whole frames (ms rounded to frames), firing timers each frame.
  void advance(double ms) {
    for (long n = std::lround(ms / kFrameMs); n > 0; --n) {
      clock.step();
      timers.update();
    }
  }
  Log log;
  Clock clock;
  ErrorGuard guard{log};
  Timers timers{clock, guard};
};

TEST_F(TimersTest, OneShotFiresOnceWhenDue) {
  int fired = 0;
  double at = -1;
  timers.after(100, [&] { ++fired; at = clock.nowMs(); });
  advance(90);
  EXPECT_EQ(fired, 0);
  advance(20);
  EXPECT_EQ(fired, 1);
  EXPECT_GE(at, 100);
  EXPECT_LT(at, 100 + kFrameMs);
  advance(500);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timers.count(), 0u);
}

// Fixed steps land on whole frames; a step of another length lands on its exact millisecond,
// and the fixed steps after it keep their spacing from there.
TEST(Clock, StepsOfOtherLengthsLandOnTheirMillisecond) {
  Clock c;
  for (int i = 0; i < 3; ++i) c.step();
  EXPECT_EQ(c.nowMs(), 3 * kFrameMs);
  EXPECT_EQ(c.frame(), 3u);
  Clock exact;
  exact.step(30);
  EXPECT_EQ(exact.nowMs(), 30.0);
  exact.step(1);
  EXPECT_EQ(exact.nowMs(), 31.0);
  exact.step();
  exact.step();
  EXPECT_DOUBLE_EQ(exact.nowMs(), 31.0 + 2 * kFrameMs);
  exact.step(-5);  // never back in time
  EXPECT_DOUBLE_EQ(exact.nowMs(), 31.0 + 2 * kFrameMs);
  EXPECT_EQ(exact.frame(), 5u);
}

TEST_F(TimersTest, ADelayIsDueOnItsMillisecondAndNotOneBefore) {
  int fired = 0;
  timers.after(10, [&] { ++fired; });
  clock.step(9);
  timers.update();
  EXPECT_EQ(fired, 0);
  clock.step(1);
  timers.update();
  EXPECT_EQ(fired, 1);
}

TEST_F(TimersTest, RepeatingRunsItsIterationsThenStops) {
  int fired = 0;
  timers.after(100, [&] { ++fired; }, 3);
  advance(1000);
  EXPECT_EQ(fired, 3);
  int forever = 0;
  auto id = timers.after(100, [&] { ++forever; }, Timers::kForever);
  advance(1000);
  EXPECT_EQ(forever, 10);
  EXPECT_TRUE(timers.cancel(id));
  advance(1000);
  EXPECT_EQ(forever, 10);
}

TEST_F(TimersTest, ARepeatingCallbackKeepsItsOwnStateBetweenFirings) {
  std::vector<int> seen;
  timers.after(100, [&seen, n = 0]() mutable { seen.push_back(++n); }, 3);
  advance(1000);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(TimersTest, PauseKeepsTheRemainingTime) {
  int fired = 0;
  auto id = timers.after(1000, [&] { ++fired; });
  advance(400);
  EXPECT_TRUE(timers.pause(id));
  EXPECT_FALSE(timers.pause(id));
  EXPECT_NEAR(timers.remainingMs(id), 600, kFrameMs);
  advance(5000);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timers.resume(id));
  advance(550);
  EXPECT_EQ(fired, 0);
  advance(100);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimersTest, CancelByObjectAndGoneObjectDoNothing) {
  auto root = std::make_shared<Group>();
  auto a = std::make_shared<DisplayObject>();
  auto b = std::make_shared<DisplayObject>();
  root->insert(a);
  root->insert(b);
  int aFired = 0, bFired = 0, plain = 0;
  timers.after(a, 100, [&] { ++aFired; });
  timers.after(a, 200, [&] { ++aFired; });
  timers.after(b, 100, [&] { ++bFired; });
  timers.after(100, [&] { ++plain; });
  EXPECT_EQ(timers.cancelFor(a), 2);
  b->removeSelf();  // still referenced here, but removed from the tree: counts as gone
  advance(300);
  EXPECT_EQ(aFired, 0);
  EXPECT_EQ(bFired, 0);
  EXPECT_EQ(plain, 1);
}

TEST_F(TimersTest, CallbacksMayAddAndCancelDuringTheWalk) {
  std::vector<int> order;
  Timers::Id second = 0;
  timers.after(100, [&] {
    order.push_back(1);
    timers.cancel(second);                                  // cancels a later one in the walk
    timers.after(0, [&] { order.push_back(3); });           // runs next frame, not this one
    timers.cancel(timers.current());                        // cancelling itself is harmless
  });
  second = timers.after(100, [&] { order.push_back(2); });
  advance(100);
  EXPECT_EQ(order, (std::vector<int>{1}));
  advance(kFrameMs);
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST_F(TimersTest, AThrowingTimerIsLoggedAndTheOthersStillRun) {
  int after = 0;
  timers.after(100, [] { throw std::runtime_error("boom in timer"); }, Timers::kForever);
  timers.after(100, [&] { ++after; }, Timers::kForever);
  advance(300);
  EXPECT_TRUE(log.contains("Handling the unhandled error"));
  EXPECT_TRUE(log.contains("boom in timer"));
  EXPECT_EQ(after, 3);  // and it kept running on the next frames
}

}  // namespace
}  // namespace qv
