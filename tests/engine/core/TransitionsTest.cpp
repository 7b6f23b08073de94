/*
 * Runs property transitions and per-frame listeners on a virtual clock, so that every value can be
 * worked out from a number of frames. A test registers work on an object or on a plain setter,
 * calls frames() to move time on, then reads the object or its counters. Sixty frames make 1000
 * ms, so 3 frames are 50 ms and 6 are 100 ms. The cases cover timing, pausing, cancelling, removed
 * objects and callbacks that throw or register more work.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Clock.h"
#include "engine/core/ErrorGuard.h"
#include "engine/core/FrameListeners.h"
#include "engine/core/Log.h"
#include "engine/core/Transitions.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Group.h"

namespace qv {
namespace {

// Members are built in the order they are declared: the guard takes the log, and transitions and
// listeners take the guard, so keep this order.
class TransitionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    obj = std::make_shared<DisplayObject>();
    root->insert(obj);
    // Hands over the clock's starting time before a test adds anything, since a new transition is
    // timed from the last update.
    transitions.update(clock.nowMs());
  }
  // Exactly n frames of the loop.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.step();
      // Transitions go before listeners, so a listener sees the values already moved for this
      // frame.
      transitions.update(clock.nowMs());
      listeners.update(clock.nowMs());
    }
  }
  Log log;
  Clock clock;
  ErrorGuard guard{log};
  Transitions transitions{guard};
  FrameListeners listeners{guard};
  std::shared_ptr<Group> root = std::make_shared<Group>();
  std::shared_ptr<DisplayObject> obj;
};

TEST_F(TransitionsTest, MovesPropertiesWithEasingAndCompletesOnce) {
  obj->setPosition(0, 100);
  int done = 0;
  transitions.to(obj, {.x = 100, .alpha = 0.0},
                 {.timeMs = 1000, .easing = Easing::InQuad, .onComplete = [&] { ++done; }});
  // Half the time gives InQuad progress 0.5 * 0.5 = 0.25, which takes x from 0 to 25 and alpha
  // from 1 to 0.75.
  frames(30);  // 500 ms
  EXPECT_NEAR(obj->x(), 25, 1e-6);
  EXPECT_NEAR(obj->alpha(), 0.75, 1e-6);
  EXPECT_DOUBLE_EQ(obj->y(), 100);  // untouched
  // Makes 61 frames in all, one more than 1000 ms needs, so rounding in the clock cannot leave the
  // transition unfinished.
  frames(31);
  EXPECT_DOUBLE_EQ(obj->x(), 100);
  EXPECT_DOUBLE_EQ(obj->alpha(), 0.0);
  EXPECT_EQ(done, 1);
  frames(10);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(transitions.count(), 0u);
}

TEST_F(TransitionsTest, DelayReadsTheStartValueWhenItBegins) {
  transitions.to(obj, {.x = 200}, {.delayMs = 500, .timeMs = 500});
  frames(15);
  EXPECT_DOUBLE_EQ(obj->x(), 0);
  obj->setX(100);  // moved by code during the delay
  frames(45);      // 1000 ms: 500 of delay, 500 of motion
  EXPECT_DOUBLE_EQ(obj->x(), 200);
}

TEST_F(TransitionsTest, FromStartsAtTheGivenValuesAndReturns) {
  obj->setXScale(1.0);
  transitions.from(obj, {.xScale = 3.0}, {.timeMs = 100});
  // The given value is applied at once, before any frame runs, and the value the object had
  // becomes the target.
  EXPECT_DOUBLE_EQ(obj->xScale(), 3.0);
  frames(7);
  EXPECT_DOUBLE_EQ(obj->xScale(), 1.0);
}

TEST_F(TransitionsTest, GlobalPauseFreezesEveryTransition) {
  double v = 0;
  transitions.value([&](double x) { v = x; }, 0, 100, {.timeMs = 1000});
  transitions.to(obj, {.x = 100}, {.delayMs = 200, .timeMs = 100});
  frames(6);  // 100 ms
  EXPECT_NEAR(v, 10, 1e-6);
  transitions.pauseAll();
  frames(60);
  EXPECT_NEAR(v, 10, 1e-6);
  EXPECT_DOUBLE_EQ(obj->x(), 0);  // its delay is frozen too
  transitions.resumeAll();
  // Only unpaused frames count: 6 before and 6 after make 200 ms, just the end of the delay, so x
  // is still 0. The next 12 make 400 ms, past the delayed one's end at 300.
  frames(6);
  EXPECT_NEAR(v, 20, 1e-6);
  EXPECT_DOUBLE_EQ(obj->x(), 0);
  frames(12);  // 300 ms of transition clock: the delayed one has run
  EXPECT_DOUBLE_EQ(obj->x(), 100);
}

TEST_F(TransitionsTest, APauseHoldsOnlyWhatExistedWhenItBegan) {
  transitions.to(obj, {.x = 60}, {.timeMs = 100});
  frames(3);  // 50 ms
  EXPECT_NEAR(obj->x(), 30, 1e-6);
  transitions.pauseAll();
  double late = 0;
  int lateDone = 0;
  transitions.value([&](double v) { late = v; }, 0, 100,
                    {.timeMs = 50, .onComplete = [&] { ++lateDone; }});
  // One frame is a third of the 50 ms, so late reaches 100 / 3 although the first transition
  // stands still.
  frames(1);
  EXPECT_NEAR(obj->x(), 30, 1e-6) << "frozen where it stood";
  EXPECT_NEAR(late, 100.0 / 3, 1e-6) << "added during the pause: it runs";
  frames(2);  // 50 ms into the pause
  EXPECT_NEAR(late, 100, 1e-6);
  EXPECT_EQ(lateDone, 1);
  frames(27);  // 500 ms of pause in all
  EXPECT_NEAR(obj->x(), 30, 1e-6);
  transitions.resumeAll();
  // Three frames before the pause and one after it make two thirds of the 100 ms, so x is 60 * 2 /
  // 3 = 40.
  frames(1);
  EXPECT_NEAR(obj->x(), 40, 1e-6) << "the frozen one goes on from where it stopped";
  frames(2);
  EXPECT_NEAR(obj->x(), 60, 1e-6);
}

TEST_F(TransitionsTest, CancelByHandleAndByObject) {
  int done = 0;
  auto id = transitions.to(obj, {.x = 100}, {.timeMs = 100, .onComplete = [&] { ++done; }});
  transitions.to(obj, {.y = 100}, {.timeMs = 100, .onComplete = [&] { ++done; }});
  double v = 0;
  transitions.value([&](double x) { v = x; }, 0, 1, {.timeMs = 100});
  frames(3);
  EXPECT_TRUE(transitions.cancel(id));
  EXPECT_FALSE(transitions.cancel(id));
  double xAtCancel = obj->x();
  // Only the y transition is still tied to obj: the x one went by its handle, and the value one
  // has no object.
  EXPECT_EQ(transitions.cancel(obj), 1);
  frames(10);
  EXPECT_DOUBLE_EQ(obj->x(), xAtCancel);
  EXPECT_LT(obj->y(), 100);
  EXPECT_EQ(done, 0);
  EXPECT_DOUBLE_EQ(v, 1);  // the plain one was not affected
}

TEST_F(TransitionsTest, RemovedObjectGetsNoFurtherWorkAndNoCompletion) {
  int done = 0;
  transitions.to(obj, {.x = 100}, {.timeMs = 100, .onComplete = [&] { ++done; }});
  frames(2);
  // The fixture still holds obj, so leaving the tree is enough to end its transition; the object
  // need not be destroyed.
  obj->removeSelf();
  double x = obj->x();
  frames(20);
  EXPECT_DOUBLE_EQ(obj->x(), x);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(transitions.count(), 0u);
}

TEST_F(TransitionsTest, EmptyTransitionIsAPausableDelay) {
  int done = 0;
  transitions.add({}, {.delayMs = 50, .timeMs = 50, .onComplete = [&] { ++done; }});
  frames(3);
  transitions.pauseAll();
  frames(30);
  EXPECT_EQ(done, 0);
  transitions.resumeAll();
  // With the 3 frames before the pause this makes about 117 ms, past the 100 ms of delay and time
  // together.
  frames(4);
  EXPECT_EQ(done, 1);
}

TEST_F(TransitionsTest, CompletionMayChainAndThrowingIsContained) {
  std::vector<int> seen;
  transitions.value([](double) { throw std::runtime_error("setter failed"); }, 0, 1,
                    {.timeMs = 100});
  transitions.value([&](double) {}, 0, 1,
                    {.timeMs = 50, .onComplete = [&] {
                       seen.push_back(1);
                       // This adds a transition from inside a completion, while update is still
                       // running, so update must cope with additions during its walk.
                       transitions.value([](double) {}, 0, 1,
                                         {.timeMs = 50, .onComplete = [&] { seen.push_back(2); }});
                     }});
  frames(12);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_TRUE(log.contains("setter failed"));
}

TEST_F(TransitionsTest, FrameListenersRunEachFrameAndMayRemoveThemselves) {
  int a = 0, b = 0;
  // Declared before the listener, which captures it by reference and reads it on its third run,
  // when add has long since returned the id.
  FrameListeners::Id idA = 0;
  idA = listeners.add([&](double) {
    if (++a == 3) listeners.remove(idA);
  });
  listeners.add(obj, [&](double) { ++b; });
  listeners.add([](double) { throw std::runtime_error("listener failed"); });
  frames(5);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 5);
  obj->removeSelf();
  frames(2);
  EXPECT_EQ(b, 5);
  EXPECT_TRUE(log.contains("listener failed"));
  EXPECT_EQ(listeners.count(), 1u);  // the throwing one stays registered
}

TEST_F(TransitionsTest, AFrameListenerKeepsItsOwnStateFromFrameToFrame) {
  std::vector<int> seen;
  // The counter lives in the stored callable; calling a fresh copy each frame would give 1, 1, 1.
  listeners.add([&seen, n = 0](double) mutable { seen.push_back(++n); });
  frames(3);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace qv
