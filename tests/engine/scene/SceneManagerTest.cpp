/*
 * Checks the order of scene events and what stays in the layer as scenes change. Each registered
 * name makes a RecordingScene, which appends its events to one shared list, and the tests compare
 * that list with the full expected sequence. A hook run from inside an event lets a test call back
 * into the manager or throw in the middle of a change. The hook must be set before a scene is
 * first shown, because the scene takes its own copy when it is created.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"
#include "engine/display/Group.h"
#include "engine/scene/SceneManager.h"

namespace qv {
namespace {

using Events = std::vector<std::string>;

// Records its events as "name.event"; hooks let a test act from inside an event.
class RecordingScene : public Scene {
 public:
  RecordingScene(Events& events, std::function<void(const std::string&)> hook)
      : events_(events), hook_(std::move(hook)) {}

 protected:
  void create(Group&) override { note("create"); }
  void show(Group&) override { note("show"); }
  void hide(Group&) override { note("hide"); }
  void destroy(Group&) override { note("destroy"); }

 private:
  // The event is recorded before the hook runs, so whatever the hook sets off is listed after it,
  // and an event whose hook throws is listed all the same.
  void note(const std::string& what) {
    events_.push_back(name() + "." + what);
    if (hook_) hook_(name() + "." + what);
  }
  Events& events_;
  std::function<void(const std::string&)> hook_;
};

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The function reads events and hook through this when a scene is created, not at
    // registration, so a hook assigned in a test body still reaches the scenes.
    for (const char* n : {"splash", "gameplay", "reload"})
      scenes.registerScene(n, [this] { return std::make_unique<RecordingScene>(events, hook); });
  }
  // Declared before the manager: its destructor still sends destroy events.
  Events events;
  std::function<void(const std::string&)> hook;
  Log log;
  // Members are built in the order of declaration, so the log stands before the guard, and both
  // stand before the manager that uses them.
  ErrorGuard guard{log};
  std::shared_ptr<Group> layer = std::make_shared<Group>();
  SceneManager scenes{layer, guard, log};
};

TEST_F(SceneManagerTest, GotoHidesTheOldCreatesAndShowsTheNew) {
  EXPECT_TRUE(scenes.gotoScene("splash"));
  EXPECT_TRUE(scenes.gotoScene("gameplay"));
  EXPECT_EQ(events, (Events{"splash.create", "splash.show", "splash.hide", "gameplay.create",
                            "gameplay.show"}));
  EXPECT_EQ(scenes.currentName(), "gameplay");
  // A scene that was left stays in the layer, only invisible, which is why going back to it needs
  // no create.
  ASSERT_EQ(layer->numChildren(), 2u);
  EXPECT_FALSE(scenes.find("splash")->view()->isVisible());
  EXPECT_EQ(layer->child(1), scenes.current()->view());  // the current scene is in front
  events.clear();
  EXPECT_TRUE(scenes.gotoScene("splash"));  // created already: shown again, not re-created
  EXPECT_EQ(events, (Events{"gameplay.hide", "splash.show"}));
  events.clear();
  // Going to the scene that is already current succeeds and sends no event.
  EXPECT_TRUE(scenes.gotoScene("splash"));
  EXPECT_TRUE(events.empty());
}

TEST_F(SceneManagerTest, RemoveHiddenDestroysAllButTheCurrent) {
  scenes.gotoScene("splash");
  scenes.gotoScene("reload");
  scenes.gotoScene("gameplay");
  events.clear();
  scenes.removeHidden();
  // Splash was created first, yet reload is destroyed before it.
  EXPECT_EQ(events, (Events{"reload.destroy", "splash.destroy"}));
  EXPECT_EQ(scenes.createdNames(), (std::vector<std::string>{"gameplay"}));
  EXPECT_EQ(layer->numChildren(), 1u);
  // The current scene cannot be removed; the call says so with false.
  EXPECT_FALSE(scenes.removeScene("gameplay"));
}

TEST_F(SceneManagerTest, ReloadRebuildsTheGameSceneFromScratch) {
  // The reload pattern: its create removes the hidden game scene, its show goes back.
  hook = [&](const std::string& e) {
    // A scene counts as current while its create runs, so removeHidden destroys the one just left
    // and not the one being built.
    if (e == "reload.create") scenes.removeHidden();
    if (e == "reload.show") scenes.gotoScene("gameplay");
    if (e == "gameplay.create") scenes.removeHidden();
  };
  scenes.gotoScene("gameplay");
  events.clear();
  scenes.gotoScene("reload");
  EXPECT_EQ(events, (Events{"gameplay.hide", "reload.create", "gameplay.destroy", "reload.show",
                            "reload.hide", "gameplay.create", "reload.destroy",
                            "gameplay.show"}));
  EXPECT_EQ(scenes.currentName(), "gameplay");
  EXPECT_EQ(scenes.createdNames(), (std::vector<std::string>{"gameplay"}));
}

TEST_F(SceneManagerTest, GotoFromCreateRunsAfterTheChange) {
  hook = [&](const std::string& e) {
    // The request waits until the running change is over: splash still gets its show before its
    // hide.
    if (e == "splash.create") scenes.gotoScene("gameplay");  // a skipped intro
  };
  scenes.gotoScene("splash");
  EXPECT_EQ(events, (Events{"splash.create", "splash.show", "splash.hide", "gameplay.create",
                            "gameplay.show"}));
}

TEST_F(SceneManagerTest, UnknownNameAndThrowingEventsAreContained) {
  EXPECT_FALSE(scenes.gotoScene("nowhere"));
  EXPECT_TRUE(log.contains("nowhere"));
  hook = [](const std::string& e) {
    if (e == "splash.create") throw std::runtime_error("create broke");
  };
  // A throw in create does not undo the change: the call returns true and the scene becomes
  // current.
  EXPECT_TRUE(scenes.gotoScene("splash"));
  EXPECT_TRUE(log.contains("create broke"));
  EXPECT_EQ(scenes.currentName(), "splash");  // the scene still shows what it built
  EXPECT_TRUE(scenes.current()->view()->isVisible());
}

}  // namespace
}  // namespace qv
