/*
 * Checks how AppEvents delivers events to its listeners. Each listener appends to the shared list
 * heard, so one comparison shows who ran and in which order. The cases cover plain delivery, a
 * listener that throws, and listeners that add, remove or fire while a delivery is running.
 */
#include "engine/services/AppEvents.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"

namespace qv {
namespace {

class AppEventsTest : public testing::Test {
 protected:
  Log log;
  ErrorGuard guard{log};
  AppEvents events{guard};
  std::vector<std::string> heard;
};

TEST_F(AppEventsTest, ListenersHearEveryEventInTheOrderAdded) {
  events.add([&](const AppEvent& e) {
    heard.push_back("a" + std::to_string(static_cast<int>(e.type)));
  });
  events.add([&](const AppEvent& e) {
    heard.push_back("b" + std::to_string(e.width) + "x" + std::to_string(e.height));
  });
  events.fire(AppEventType::Resume);
  events.fire(AppEvent{AppEventType::Resize, 540, 960});
  // The digits are the enum values: Resume is 1 and Resize is 2. An event fired by type alone has
  // a size of 0x0.
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b0x0", "a2", "b540x960"}));
}

TEST_F(AppEventsTest, AThrowingListenerIsContained) {
  events.add([](const AppEvent&) { throw std::runtime_error("listener broke"); });
  events.add([&](const AppEvent&) { heard.push_back("after"); });
  events.fire(AppEventType::Quit);
  EXPECT_EQ(heard, std::vector<std::string>{"after"});
  EXPECT_TRUE(log.contains("listener broke"));
}

TEST_F(AppEventsTest, ChangesDuringDeliveryTakeEffectAfterIt) {
  // Captured by reference, since the id exists only after the later add; the first listener reads
  // it when the event comes.
  AppEvents::Id second = 0;
  events.add([&](const AppEvent&) {
    heard.push_back("first");
    events.remove(second);  // removed before its turn: does not run
    events.add([&](const AppEvent&) { heard.push_back("added"); });
  });
  second = events.add([&](const AppEvent&) { heard.push_back("second"); });
  events.fire(AppEventType::Start);
  EXPECT_EQ(heard, std::vector<std::string>{"first"});
  // The two are "first" and the listener it added.
  EXPECT_EQ(events.count(), 2u);
  heard.clear();
  events.fire(AppEventType::Start);
  // The first listener adds another one in this round as well, which again has to wait for the
  // next event.
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
  EXPECT_FALSE(events.remove(second));
}

TEST_F(AppEventsTest, AnEventFiredFromAListenerComesAfterTheCurrentOne) {
  events.add([&](const AppEvent& e) {
    heard.push_back("1:" + std::to_string(static_cast<int>(e.type)));
    if (e.type == AppEventType::Resume) events.fire(AppEventType::Quit);
  });
  events.add([&](const AppEvent& e) { heard.push_back("2:" + std::to_string(static_cast<int>(e.type))); });
  events.fire(AppEventType::Resume);
  // The Quit fired inside the first listener is queued until the second has heard Resume.
  // Delivered at once, it would give 1:1, 1:3, 2:3, 2:1.
  EXPECT_EQ(heard, (std::vector<std::string>{"1:1", "2:1", "1:3", "2:3"}));
}

}  // namespace
}  // namespace qv
