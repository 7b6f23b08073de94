// Game controllers through SDL's virtual joystick: plugged in and out while running, A as a
// tap, the left stick as a swipe, B as the back key.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Group.h"
#include "engine/input/ControllerInput.h"
#include "engine/input/Input.h"

namespace qv {
namespace {

// A box of 20000 by 20000 units centred on the origin, so it is hit wherever the simulated finger
// goes, including the negative x that the stick test reaches.
class Everywhere : public DisplayObject {
 public:
  Rect localBounds() const override { return {-10000, -10000, 20000, 20000}; }
};

class ControllerInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input.setRoot(root);
    auto all = std::make_shared<Everywhere>();
    all->setTouchHandler([this](TouchEvent& e) {
      // Indexed by the numeric value of the phase, so these names must stay in the order of the
      // TouchPhase enumerators.
      static const char* kPhases[] = {"began", "moved", "ended", "cancelled"};
      // The casts drop the fraction, so a finger at x 129.3 is recorded as 129.
      seen.push_back(std::string(kPhases[static_cast<int>(e.phase)]) + " " +
                     std::to_string(static_cast<int>(e.x)) + "," +
                     std::to_string(static_cast<int>(e.y)));
      return true;
    });
    root->insert(all);
    input.addKeyListener([this](const KeyEvent& k) {
      seen.push_back(k.keyName + (k.phase == KeyPhase::Down ? " down" : " up"));
      return true;
    });
    controllers = std::make_unique<ControllerInput>(input, log, [] { return Vec2{100, 200}; });
    // Skipping here keeps the test body from running, but TearDown still runs, which is why it
    // checks stick and device before releasing them.
    if (!controllers->ok()) GTEST_SKIP() << "no SDL game controller support";
  }
  void TearDown() override {
    if (stick) SDL_JoystickClose(stick);
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    controllers.reset();
  }

  // Plugs in a virtual pad with every controller button and axis.
  bool plug() {
    // Returns a device index, negative on failure. The same index opens the joystick here and
    // detaches it later.
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) return false;
    stick = SDL_JoystickOpen(device);
    // Lets the controllers see SDL's device-added event, so connected() is already up to date when
    // plug() returns.
    pump();
    return stick != nullptr;
  }
  // What SDL has queued goes through the controllers, then the input phase delivers it.
  std::vector<std::string> pump() {
    // Values given to SDL_JoystickSetVirtualButton and SDL_JoystickSetVirtualAxis only take effect
    // at the next joystick update.
    SDL_JoystickUpdate();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) controllers->handle(ev);
    // Cleared just before delivery, so the returned lines belong to this pump alone and each
    // expectation stands by itself.
    seen.clear();
    input.deliverQueued(0);
    return seen;
  }
  using Lines = std::vector<std::string>;

  // The order of these three matters: guard is built on log and input on guard, and they are
  // destroyed in reverse.
  Log log;
  ErrorGuard guard{log};
  Input input{guard};
  std::shared_ptr<Group> root = std::make_shared<Group>();
  std::unique_ptr<ControllerInput> controllers;
  std::vector<std::string> seen;
  int device = -1;
  SDL_Joystick* stick = nullptr;
};

TEST_F(ControllerInputTest, APressIsATapWhereTheGamePointsAndBIsBack) {
  ASSERT_TRUE(plug()) << SDL_GetError();
  EXPECT_EQ(controllers->connected(), 1u);
  EXPECT_TRUE(log.contains("Game controller connected"));

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(pump(), Lines{"began 100,200"});
  EXPECT_TRUE(controllers->fingerDown());
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  EXPECT_EQ(pump(), Lines{"ended 100,200"});
  EXPECT_FALSE(controllers->fingerDown());

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
  EXPECT_EQ(pump(), Lines{"back down"});
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 0);
  EXPECT_EQ(pump(), Lines{"back up"});
}

TEST_F(ControllerInputTest, TheLeftStickSwipesFromThePointOnceOutOfItsDeadZone) {
  ASSERT_TRUE(plug()) << SDL_GetError();
  // A resting stick drifts: just inside the dead zone nothing happens, at its edge a swipe
  // begins and the finger slides with the stick, 120 units at full deflection.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 7999);
  EXPECT_EQ(pump(), Lines{});
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 8000);
  // The swipe first touches down at the point itself and then slides, both in one pump. 120 * 8000
  // / 32767 is about 29.3, hence x 129.
  EXPECT_EQ(pump(), (Lines{"began 100,200", "moved 129,200"}));
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  EXPECT_EQ(pump(), Lines{"moved 220,200"});
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  EXPECT_EQ(pump(), Lines{"moved -20,200"});
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
  // The finger lifts where it last was, at -20. Centring the stick does not slide it back to 100
  // first.
  EXPECT_EQ(pump(), Lines{"ended -20,200"});
}

TEST_F(ControllerInputTest, UnpluggedMidTouchTheFingerLiftsAndAnotherPadIsTakenLater) {
  ASSERT_TRUE(plug()) << SDL_GetError();
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(pump(), Lines{"began 100,200"});
  // The handle is closed and both members are reset by hand, so TearDown does not release them a
  // second time.
  SDL_JoystickClose(stick);
  stick = nullptr;
  SDL_JoystickDetachVirtual(device);
  device = -1;
  // A was never released, so this "ended" comes from the unplugging alone.
  EXPECT_EQ(pump(), Lines{"ended 100,200"});
  EXPECT_EQ(controllers->connected(), 0u);
  EXPECT_TRUE(log.contains("Game controller disconnected"));

  ASSERT_TRUE(plug()) << SDL_GetError();
  EXPECT_EQ(controllers->connected(), 1u);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  // A new press begins normally, which shows that the first pad left no finger held down.
  EXPECT_EQ(pump(), Lines{"began 100,200"});
}

}  // namespace
}  // namespace qv
