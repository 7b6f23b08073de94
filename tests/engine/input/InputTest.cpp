/*
 * Checks who receives touches and keys, in which order, and when delivery stops. Boxes placed in a
 * small tree append "name:phase" to a shared list as they are touched, and the tests compare that
 * list; the phases are numbers, 0 began, 1 moved, 2 ended and 3 cancelled. Most tests dispatch an
 * event directly and can use the answer it returns, while the queue tests post events and then
 * call deliverQueued. The last tests feed hand-made SDL events to SdlEventTranslator and look at
 * what reaches a box once the queue is delivered.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Group.h"
#include "engine/input/Input.h"
#include "engine/input/SdlEventTranslator.h"

namespace qv {
namespace {

// A plain box of w by h around its position, enough to be hit.
class Box : public DisplayObject {
 public:
  Box(double w, double h) : w_(w), h_(h) {}
  // The anchor is the share of the size that lies left of and above the position. With an anchor
  // of 0.5, a box 100 wide runs from -50 to 50.
  Rect localBounds() const override { return {-w_ * anchorX(), -h_ * anchorY(), w_, h_}; }

 private:
  double w_, h_;
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { input.setRoot(root); }

  // A 100x100 box at (x, y) that records the touches it sees under its name.
  std::shared_ptr<Box> box(const std::string& name, double x, double y, bool answer,
                           Group* parent = nullptr) {
    auto b = std::make_shared<Box>(100, 100);
    b->name = name;
    b->setPosition(x, y);
    // name and answer are captured by value because the handler runs long after box() has
    // returned.
    b->setTouchHandler([this, name, answer](TouchEvent& e) {
      seen.push_back(name + ":" + std::to_string(static_cast<int>(e.phase)));
      return answer;
    });
    (parent ? *parent : *root).insert(b);
    return b;
  }

  Log log;
  ErrorGuard guard{log};
  Input input{guard};
  std::shared_ptr<Group> root = std::make_shared<Group>();
  std::vector<std::string> seen;
};

TEST_F(InputTest, FrontToBackAndHandledStops) {
  // Later inserts lie in front. At (60, 60) the boxes span 0 to 100, 10 to 110 and 20 to 120 on
  // both axes, so all three are hit. The two in front answer false, which lets the touch travel on
  // to "back".
  box("back", 50, 50, true);
  box("middle", 60, 60, false);
  box("front", 70, 70, false);
  box("elsewhere", 500, 500, true);
  EXPECT_TRUE(input.dispatchTouch(TouchPhase::Began, 0, 60, 60, 0));
  EXPECT_EQ(seen, (std::vector<std::string>{"front:0", "middle:0", "back:0"}));
  seen.clear();
  // "elsewhere" starts at 450, so (400, 400) misses every box and the result is false.
  EXPECT_FALSE(input.dispatchTouch(TouchPhase::Ended, 0, 400, 400, 0));  // nothing there
  EXPECT_TRUE(seen.empty());
}

// One way of showing the front box. receives tells whether it gets the touch; if not, the box
// behind must.
struct VisibilityCase {
  const char* what;
  bool visible;
  double alpha;
  bool hitTestable;
  bool receives;
};

// WithParamInterface adds only the parameter, as InputTest already brings in ::testing::Test.
class InputVisibility : public InputTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(InputVisibility, InvisibleObjectsOnlyWhenHitTestable) {
  const auto& c = GetParam();
  box("behind", 50, 50, true);
  auto front = box("front", 50, 50, true);
  front->setVisible(c.visible);
  front->setAlpha(c.alpha);
  // Hiding an object and giving it alpha 0 both take it out of hit testing, and this flag
  // overrides either one.
  front->hitTestable = c.hitTestable;
  input.dispatchTouch(TouchPhase::Began, 0, 50, 50, 0);
  // Both boxes answer true, so whichever is hit first ends the delivery and exactly one entry is
  // recorded.
  ASSERT_EQ(seen.size(), 1u) << c.what;
  EXPECT_EQ(seen[0], c.receives ? "front:0" : "behind:0") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputVisibility,
    ::testing::Values(VisibilityCase{"shown", true, 1.0, false, true},
                      VisibilityCase{"hidden", false, 1.0, false, false},
                      VisibilityCase{"transparent", true, 0.0, false, false},
                      VisibilityCase{"transparent touch layer", true, 0.0, true, true},
                      VisibilityCase{"hidden but hit-testable", false, 1.0, true, true}));

TEST_F(InputTest, TouchLayerThatPassesTouchesOnLetsButtonsBelowWork) {
  box("button", 100, 100, true);
  auto layer = box("layer", 160, 240, false);  // answers "not handled"
  // 100 * 3.2 by 100 * 4.8, centred on (160, 240), spans 0 to 320 and 0 to 480, so the button at
  // (100, 100) lies under the layer.
  layer->setScale(3.2, 4.8);                     // the whole 320x480 screen
  layer->setAlpha(0);
  layer->hitTestable = true;
  input.dispatchTouch(TouchPhase::Began, 0, 100, 100, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"layer:0", "button:0"}));
}

TEST_F(InputTest, GroupsHearTheirChildrenAfterThemAndHiddenGroupsHideTheirSubtree) {
  auto g = std::make_shared<Group>();
  root->insert(g);
  // The group compares the target with itself because, when its turn comes, the event must name
  // the group and not the child that was hit.
  g->setTouchHandler([&](TouchEvent& e) { seen.push_back(std::string("group:") + (e.target == g.get() ? "self" : "other")); return false; });
  box("child", 0, 0, false, g.get());
  input.dispatchTouch(TouchPhase::Began, 0, 0, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"child:0", "group:self"}));
  seen.clear();
  g->setVisible(false);
  // Finger 0 is still down from the first press, so this one uses another id. The child itself was
  // never hidden; hiding its group is enough to keep the touch from it.
  input.dispatchTouch(TouchPhase::Began, 1, 0, 0, 0);
  EXPECT_TRUE(seen.empty());
}

// Box a spans x -50 to 50 and b spans 250 to 350, so every event at x 300 would go to b if
// position alone decided.
TEST_F(InputTest, FocusTakesAFingerUntilItEnds) {
  auto a = box("a", 0, 0, false);
  box("b", 300, 0, true);
  input.dispatchTouch(TouchPhase::Began, 1, 0, 0, 0);
  input.setFocus(a, 1);
  input.dispatchTouch(TouchPhase::Moved, 1, 300, 0, 16);      // over b, but a holds finger 1
  input.dispatchTouch(TouchPhase::Began, 2, 300, 0, 16);      // another finger is free
  input.dispatchTouch(TouchPhase::Ended, 1, 300, 0, 32);
  input.dispatchTouch(TouchPhase::Began, 1, 300, 0, 48);      // focus went with the end
  // a answers false, yet its focused events do not fall through to b: there is no "b:1" or "b:2".
  // The "a:2" shows that the end itself still goes to the focused object, and only after it is the
  // finger free again.
  EXPECT_EQ(seen, (std::vector<std::string>{"a:0", "a:1", "b:0", "a:2", "b:0"}));
}

TEST_F(InputTest, FocusOnARemovedObjectFallsBackToNormalDelivery) {
  auto a = box("a", 0, 0, false);
  box("b", 0, 0, true);
  input.dispatchTouch(TouchPhase::Began, 0, 0, 0, 0);
  input.setFocus(a, 0);
  // The local pointer keeps a alive, so it is leaving the tree, not being destroyed, that makes
  // the focus lapse.
  a->removeSelf();
  seen.clear();
  input.dispatchTouch(TouchPhase::Moved, 0, 0, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"b:1"}));
}

TEST_F(InputTest, EventsCarryTheStartPointAndMovesOfUnknownFingersAreDropped) {
  TouchEvent last;
  auto b = box("b", 0, 0, true);
  // Replaces the recording handler and copies the whole event, so its fields can be checked after
  // delivery.
  b->setTouchHandler([&](TouchEvent& e) { last = e; return true; });
  // Finger 7 never began, so its move is refused even though b lies under it.
  EXPECT_FALSE(input.dispatchTouch(TouchPhase::Moved, 7, 0, 0, 0));
  input.dispatchTouch(TouchPhase::Began, 3, 10, 20, 0);
  input.dispatchTouch(TouchPhase::Moved, 3, 30, 25, 16);
  EXPECT_EQ(last.id, 3);
  // The start stays at the (10, 20) of the began event while x follows the move to 30.
  EXPECT_DOUBLE_EQ(last.xStart, 10);
  EXPECT_DOUBLE_EQ(last.yStart, 20);
  EXPECT_DOUBLE_EQ(last.x, 30);
  // Only finger 3 counts; the dropped move did not register finger 7.
  EXPECT_EQ(input.fingersDown(), 1u);
}

TEST_F(InputTest, CancelAllEndsEveryFingerThatIsDown) {
  box("b", 0, 0, true);
  input.dispatchTouch(TouchPhase::Began, 1, 0, 0, 0);
  input.dispatchTouch(TouchPhase::Began, 2, 10, 10, 0);
  // Finger 2 has already lifted, so a single cancel is expected, for finger 1.
  input.dispatchTouch(TouchPhase::Ended, 2, 10, 10, 0);
  seen.clear();
  // The cancel is queued like other posted events and takes effect in deliverQueued.
  input.postCancelAll();
  input.deliverQueued(16);
  EXPECT_EQ(seen, (std::vector<std::string>{"b:3"}));
  EXPECT_EQ(input.fingersDown(), 0u);
}

TEST_F(InputTest, WithoutMultitouchASecondFingerIsIgnoredUntilItLifts) {
  box("b", 0, 0, true);
  input.setMultitouch(false);
  EXPECT_TRUE(input.dispatchTouch(TouchPhase::Began, 1, 0, 0, 0));
  // Once its began is refused, the rest of finger 2's touch is refused as well. After finger 1
  // lifts, finger 2 has to begin anew to be heard.
  EXPECT_FALSE(input.dispatchTouch(TouchPhase::Began, 2, 0, 0, 0));
  EXPECT_FALSE(input.dispatchTouch(TouchPhase::Moved, 2, 0, 0, 0));
  EXPECT_FALSE(input.dispatchTouch(TouchPhase::Ended, 2, 0, 0, 0));
  EXPECT_TRUE(input.dispatchTouch(TouchPhase::Ended, 1, 0, 0, 0));
  EXPECT_TRUE(input.dispatchTouch(TouchPhase::Began, 2, 0, 0, 0));
  EXPECT_EQ(seen, (std::vector<std::string>{"b:0", "b:2", "b:0"}));
}

TEST_F(InputTest, AHandlerRemovingObjectsDuringDeliveryIsSafe) {
  auto behind = box("behind", 0, 0, true);
  auto front = box("front", 0, 0, false);
  front->setTouchHandler([&](TouchEvent&) { behind->removeSelf(); front->removeSelf(); return false; });
  // behind would answer true if it were reached, so the false result shows that an object removed
  // during delivery is skipped.
  EXPECT_FALSE(input.dispatchTouch(TouchPhase::Began, 0, 0, 0, 0));
  EXPECT_EQ(root->numChildren(), 0u);
}

TEST_F(InputTest, AThrowingHandlerIsLoggedAndDeliveryGoesOn) {
  box("behind", 0, 0, true);
  auto front = box("front", 0, 0, false);
  front->setTouchHandler([](TouchEvent&) -> bool { throw std::runtime_error("touch boom"); });
  // A handler that throws counts as not having handled the touch. The true result comes from
  // "behind", which is next in line.
  EXPECT_TRUE(input.dispatchTouch(TouchPhase::Began, 0, 0, 0, 0));
  EXPECT_TRUE(log.contains("touch boom"));
  EXPECT_EQ(seen, (std::vector<std::string>{"behind:0"}));
}

TEST_F(InputTest, KeyListenersInOrderUntilHandled) {
  std::vector<std::string> order;
  // The returned id is what removeKeyListener needs later.
  Input::Id first = input.addKeyListener([&](const KeyEvent& e) { order.push_back("1" + e.keyName); return false; });
  // Handles only "back". That key stops here and never reaches the third listener, while "up"
  // passes through.
  input.addKeyListener([&](const KeyEvent& e) { order.push_back("2" + e.keyName); return e.keyName == "back"; });
  input.addKeyListener([&](const KeyEvent& e) { order.push_back("3" + e.keyName); return true; });
  EXPECT_TRUE(input.dispatchKey({"back", KeyPhase::Down, 0}));
  EXPECT_EQ(order, (std::vector<std::string>{"1back", "2back"}));
  order.clear();
  EXPECT_TRUE(input.removeKeyListener(first));
  EXPECT_TRUE(input.dispatchKey({"up", KeyPhase::Down, 0}));
  EXPECT_EQ(order, (std::vector<std::string>{"2up", "3up"}));
}

TEST_F(InputTest, AKeyListenerKeepsItsOwnStateFromKeyToKey) {
  // Three presses of volume up: the listener counts them itself.
  int lastCount = 0;
  // presses lives inside the stored listener. If each key ran a fresh copy of it, lastCount would
  // stay at 1 instead of reaching 3.
  input.addKeyListener([&lastCount, presses = 0](const KeyEvent&) mutable {
    lastCount = ++presses;
    return true;
  });
  for (int i = 0; i < 3; ++i) input.dispatchKey({"volumeUp", KeyPhase::Up, 0});
  EXPECT_EQ(lastCount, 3);
}

TEST_F(InputTest, QueuedEventsWaitForTheInputPhase) {
  box("b", 0, 0, true);
  std::vector<std::string> keys;
  input.addKeyListener([&](const KeyEvent& e) { keys.push_back(e.keyName); return true; });
  input.postTouch(TouchPhase::Began, 0, 0, 0);
  input.postKey("back", KeyPhase::Down);
  // Posting alone must not call any handler; one deliverQueued then hands out both the touch and
  // the key.
  EXPECT_TRUE(seen.empty());
  input.deliverQueued(100);
  EXPECT_EQ(seen, (std::vector<std::string>{"b:0"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"back"}));
}

// simulator changes the meaning of some keys: backspace is "back" with it and "deleteBack" without
// it.
struct KeyCase {
  SDL_Keycode key;
  bool simulator;
  const char* name;
};

class SdlKeyNames : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeyNames, MapToGameKeys) {
  // The names are C strings, so EXPECT_STREQ compares their text and not their addresses.
  EXPECT_STREQ(SdlEventTranslator::keyName(GetParam().key, GetParam().simulator), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeyNames,
    ::testing::Values(KeyCase{SDLK_ESCAPE, false, "back"}, KeyCase{SDLK_AC_BACK, false, "back"},
                      KeyCase{SDLK_BACKSPACE, true, "back"},
                      KeyCase{SDLK_BACKSPACE, false, "deleteBack"},
                      KeyCase{SDLK_VOLUMEUP, false, "volumeUp"},
                      KeyCase{SDLK_VOLUMEDOWN, false, "volumeDown"},
                      KeyCase{SDLK_LEFT, false, "left"}, KeyCase{SDLK_UP, false, "up"}));

// A box over the whole screen that records every touch as (id, phase).
class SdlEventTranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Centred on the origin, the box reaches 500 units each way, enough for every position these
    // tests produce.
    auto b = std::make_shared<Box>(1000, 1000);
    root->insert(b);
    input.setRoot(root);
    b->setTouchHandler([this](TouchEvent& e) {
      got.push_back({e.id, static_cast<int>(e.phase)});
      return true;
    });
  }
  Log log;
  ErrorGuard guard{log};
  Input input{guard};
  std::shared_ptr<Group> root = std::make_shared<Group>();
  std::vector<std::pair<int, int>> got;
};

TEST_F(SdlEventTranslatorTest, MouseIsFingerZeroAndFingersGetSmallIds) {
  // The function turns window positions into content positions, here by halving them.
  SdlEventTranslator tr(input, [](double px, double py) { return Vec2{px / 2, py / 2}; });
  // SDL reports finger positions as fractions of the window, unlike mouse positions, so the
  // translator has to know the window's size.
  tr.setWindowSize(200, 400);

  SDL_Event ev{};
  ev.type = SDL_MOUSEMOTION;  // no button down: not a touch
  EXPECT_FALSE(tr.translate(ev));
  ev = {};
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.x = 20;
  EXPECT_TRUE(tr.translate(ev));
  ev = {};
  ev.type = SDL_FINGERDOWN;
  ev.tfinger.fingerId = 9001;
  ev.tfinger.x = 0.5f;
  EXPECT_TRUE(tr.translate(ev));
  ev.tfinger.fingerId = 9002;
  EXPECT_TRUE(tr.translate(ev));
  ev.type = SDL_FINGERUP;
  ev.tfinger.fingerId = 9001;
  EXPECT_TRUE(tr.translate(ev));
  input.deliverQueued(0);
  // The mouse keeps id 0, and SDL's ids 9001 and 9002 become 1 and 2 in order of arrival. The last
  // pair is finger 9001 lifting under the same id 1 it began with.
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {1, 2}}));
}

TEST_F(SdlEventTranslatorTest, LosingFocusMidPressCancelsItAndTheNextPressCounts) {
  SdlEventTranslator tr(input, [](double px, double py) { return Vec2{px, py}; });
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_TRUE(tr.translate(down));
  // Delivered before the focus is lost, so the press is really down when the cancel comes.
  input.deliverQueued(0);
  EXPECT_TRUE(tr.translate(lost));  // the button comes up in another window
  EXPECT_TRUE(tr.translate(down));  // back in ours: a new press
  input.deliverQueued(0);
  // No button-up event is ever sent. The cancel (phase 3) closes the first press, and the second
  // is a new began instead of being dropped as a repeat.
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {0, 3}, {0, 0}}));
}

}  // namespace
}  // namespace qv
