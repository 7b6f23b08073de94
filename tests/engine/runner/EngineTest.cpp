/*
 * Steps an engine through frames of its game clock, 60 to the second, and checks what each frame
 * delivers. Touches, keys and settings given to the harness wait for the next frame, so the tests
 * act first, then step, then look. Callbacks note what happened in local lists and counters, while
 * the log and the JSON state show the engine's own view. The tests cover the order of the phases,
 * errors thrown by game callbacks, window geometry, scripts, and the harness itself. Where a game
 * is started, it is declared before the harness and so is destroyed after it.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <sndfile.h>

#include "engine/audio/Audio.h"
#include "engine/core/Interrupt.h"
#include "engine/display/Display.h"
#include "engine/display/RectShape.h"
#include "engine/display/Sprite.h"
#include "engine/input/SdlEventTranslator.h"
#include "engine/net/Http.h"
#include "engine/runner/DemoGame.h"
#include "engine/storage/DocumentsFolder.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Game.h"
#include "engine/runner/Runner.h"
#include "engine/runner/Script.h"
#include "engine/runner/ScriptRunner.h"
#include "engine/services/AppEvents.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/Harness.h"

namespace qv {
namespace {

using test::Harness;

TEST(Engine, FramePhasesRunInOrder) {
  Harness h;
  Engine& e = h.engine();
  std::vector<std::string> order;
  // Centred on (160, 240) and 1000 wide and high, so it reaches from -340 to 660 across and the
  // touch at (10, 10) is sure to hit it.
  auto layer = newRect(1000, 1000);
  layer->setPosition(160, 240);
  layer->setTouchHandler([&](TouchEvent&) { order.push_back("input"); return true; });
  e.stage().insert(layer);
  e.frameListeners().add([&](double) { order.push_back("frame"); });
  h.frames(1);  // the listener's first frame; clear what it added
  order.clear();
  // The work is queued as timer, transition, touch, with the frame listener added earlier still.
  // The expected order differs from that, so it must come from the phases and not from the order
  // of the calls.
  e.timers().after(0, [&] { order.push_back("timer"); });
  // One millisecond is less than a frame, so the transition finishes in a single step and adds one
  // entry.
  e.transitions().value([&](double) { order.push_back("transition"); }, 0, 1, {.timeMs = 1});
  h.down(0, 10, 10);
  h.frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"input", "timer", "transition", "frame"}));
}

// SIGTERM arrives while a frame runs: the frame's later phases are skipped, so the loop can
// close the game at once.
TEST(Engine, ASignalSkipsTheRestOfTheFrame) {
  Harness h;
  Engine& e = h.engine();
  // Must come before the raise below: without a handler, SIGTERM would end the test process.
  Interrupt::install();
  std::vector<std::string> order;
  e.timers().after(0, [&] {
    order.push_back("timer");
    // raise() returns after the handler has run, so the request is already noted when the timer
    // phase ends.
    std::raise(SIGTERM);
  });
  e.frameListeners().add([&](double) { order.push_back("frame"); });
  h.frames(1);
  EXPECT_TRUE(Interrupt::requested());
  EXPECT_STREQ(Interrupt::signalName(), "SIGTERM");
  EXPECT_EQ(order, (std::vector<std::string>{"timer"}));
  // The request is kept for the whole process, not for one engine. Left set, it would also cut
  // short the next frame here and those of later tests.
  Interrupt::reset();
  h.frames(1);
  // The timer fires once, so the second frame adds nothing but its listener's entry.
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "frame"}));
}

TEST(Engine, AThrowingTimerIsLoggedAndTheNextFramesRun) {
  Harness h;
  Engine& e = h.engine();
  int ticks = 0, frames = 0;
  e.timers().after(50, [] { throw std::runtime_error("bad timer"); });
  // Due in the same frame as the throwing timer. Ten ticks in 500 ms, one per 50 ms, show that the
  // error cost this timer nothing.
  e.timers().after(50, [&] { ++ticks; }, Timers::kForever);
  e.frameListeners().add([&](double) { ++frames; });
  h.advance(500);
  EXPECT_TRUE(e.log().contains("Handling the unhandled error"));
  EXPECT_TRUE(e.log().contains("bad timer"));
  EXPECT_EQ(ticks, 10);
  // 500 ms at 60 frames a second is 30 frames, so the listeners ran even in the frame with the
  // error.
  EXPECT_EQ(frames, 30);
}

TEST(Engine, AThrowingSoundEndIsLoggedAndTheOtherEndsStillArrive) {
  Harness h;
  Engine& e = h.engine();
  // A tenth of a second of silence, long enough to end on the game clock.
  auto path = std::filesystem::temp_directory_path() / "quorvel-engine-end.wav";
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f);
  std::vector<short> silence(800, 0);
  sf_write_short(f, silence.data(), static_cast<sf_count_t>(silence.size()));
  sf_close(f);
  auto sound = e.audio().loadSound(path.string());
  ASSERT_TRUE(sound);
  int ends = 0;
  PlayOptions first;
  // Both sounds have the same length and start together, so their ends fall due together. The
  // second callback must still run after this one throws.
  first.onComplete = [](int, bool) { throw std::runtime_error("bad sound end"); };
  PlayOptions second;
  second.onComplete = [&](int, bool) { ++ends; };
  e.audio().play(sound, first);
  e.audio().play(sound, second);
  int frames = 0;
  e.frameListeners().add([&](double) { ++frames; });
  // The error has to be caught and logged inside the frame; reaching the caller would end the
  // game's loop.
  EXPECT_NO_THROW(h.advance(500));
  EXPECT_TRUE(e.log().contains("bad sound end"));
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(frames, 30);
  std::filesystem::remove(path);
}

TEST(Engine, AThrowingAnimationEndIsLoggedAndTheNextFramesRun) {
  Harness h;
  Engine& e = h.engine();
  auto sheet = DemoGame::makeFallbackSheet(e);
  ASSERT_TRUE(sheet);
  auto anim = newAnimation(sheet, {{1, 2}, 100, 1});
  // The one play-through ends well within the 500 ms below, so this callback throws while a frame
  // is running. All 30 frames must still reach their listeners.
  anim->setOnEnd([](Sprite&) { throw std::runtime_error("bad end"); });
  e.stage().insert(anim);
  anim->play();
  int frames = 0;
  e.frameListeners().add([&](double) { ++frames; });
  EXPECT_NO_THROW(h.advance(500));
  EXPECT_TRUE(e.log().contains("Handling the unhandled error"));
  EXPECT_TRUE(e.log().contains("bad end"));
  EXPECT_EQ(frames, 30);
}

// The freeze is lifted by a timer, so timers have to go on while transitions stand still;
// otherwise nothing would ever resume them.
TEST(Engine, HitStopFreezesTransitionsButNotTimers) {
  Harness h;
  Engine& e = h.engine();
  auto box = newRect(10, 10);
  e.stage().insert(box);
  e.transitions().to(box, {.x = 100}, {.timeMs = 1000});
  h.advance(500);
  double before = box->x();
  e.transitions().pauseAll();
  bool resumed = false;
  e.timers().after(50, [&] { e.transitions().resumeAll(); resumed = true; });
  // 33 ms is short of the 50 ms timer, so the box must not have moved at all.
  h.advance(33);
  EXPECT_DOUBLE_EQ(box->x(), before);
  h.advance(417);            // 950 ms of game time, about 900 of transition time
  EXPECT_TRUE(resumed);
  // Without the freeze a steady move to 100 over 1000 ms would stand at 95 by now. The 50 ms pause
  // keeps it lower, and the next 100 ms are enough to finish it.
  EXPECT_LT(box->x(), 95);
  h.advance(100);
  EXPECT_DOUBLE_EQ(box->x(), 100);
}

// A launch window in pixels and the content area the engine must choose for it.
struct ShapeCase {
  int pixelW, pixelH, contentW, contentH;
};

class EngineGeometry : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(EngineGeometry, StateReportsTheContentArea) {
  const auto& c = GetParam();
  Harness h({.pixelWidth = c.pixelW, .pixelHeight = c.pixelH});
  auto s = h.state();
  EXPECT_EQ(s["env"]["contentWidth"], c.contentW);
  EXPECT_EQ(s["env"]["contentHeight"], c.contentH);
  EXPECT_EQ(s["env"]["pixelWidth"], c.pixelW);
  EXPECT_DOUBLE_EQ(s["env"]["C"]["x"].get<double>(), c.contentW / 2.0);
  // The screen's top edge is at or above the content's top, so its y is zero or negative in
  // content units.
  EXPECT_LE(s["env"]["screenOriginY"].get<double>(), 0.0);
  EXPECT_TRUE(s["log"].is_array());
  // No game was started, so there is no current scene to name.
  EXPECT_EQ(s["scene"], "");
}

// The area is at least 320 x 480 and grows along one side to match the window. For 1080 x 1920 the
// width stays 320 and the height is 320 * 1920 / 1080 = 568.9, rounded to 569. For 1536 x 2048
// that height would be 427, so 480 is kept and the width becomes 360.
INSTANTIATE_TEST_SUITE_P(Screens, EngineGeometry,
                         ::testing::Values(ShapeCase{640, 1280, 320, 640},
                                           ShapeCase{1080, 1920, 320, 569},
                                           ShapeCase{1536, 2048, 360, 480},
                                           ShapeCase{640, 960, 320, 480}));

// The content area is chosen at launch and then kept; a resize changes the scale and the bars
// around it. For 1080 x 1920 the scale is the smaller of 1080 / 320 = 3.375 and 1920 / 480 = 4.
// The content is then 1620 pixels high, which leaves 150 above it, or 44.4 content units, so the
// origin's y is -44.4.
TEST(Engine, ResizeKeepsTheContentAreaLetterboxedAndTellsListeners) {
  Harness h({.pixelWidth = 640, .pixelHeight = 960});
  std::vector<int> sizes;
  h.engine().appEvents().add([&](const AppEvent& e) {
    if (e.type == AppEventType::Resize) sizes = {e.width, e.height};
  });
  struct Case {
    int w, h;
    double scale, originX, originY;
  };
  // The 320 x 480 area of the launch, fitted into each new window and centred.
  for (const Case& c : {Case{1080, 1920, 3.375, 0, -(1920 - 480 * 3.375) / 2 / 3.375},
                        Case{1000, 700, 700.0 / 480, -(1000 - 320 * 700.0 / 480) / 2 / (700.0 / 480), 0},
                        Case{320, 480, 1, 0, 0}}) {
    SCOPED_TRACE(c.w);
    h.engine().resize(c.w, c.h);
    EXPECT_EQ(sizes, (std::vector<int>{c.w, c.h}));
    auto s = h.state();
    EXPECT_EQ(s["env"]["contentWidth"], 320);
    EXPECT_EQ(s["env"]["contentHeight"], 480);
    EXPECT_EQ(s["env"]["pixelWidth"], c.w);
    EXPECT_EQ(s["env"]["pixelHeight"], c.h);
    EXPECT_DOUBLE_EQ(s["env"]["scale"].get<double>(), c.scale);
    EXPECT_NEAR(s["env"]["screenOriginX"].get<double>(), c.originX, 1e-9);
    EXPECT_NEAR(s["env"]["screenOriginY"].get<double>(), c.originY, 1e-9);
    EXPECT_EQ(s["env"]["imageScale"], 2) << "the image variant of the launch";
    EXPECT_DOUBLE_EQ(s["env"]["C"]["x"].get<double>(), 160);
  }
}

// Mouse events in window coordinates, through the event translator the windowed loop uses.
TEST(Engine, AClickInAResizedWindowArrivesThroughTheLetterbox) {
  Harness h({.pixelWidth = 640, .pixelHeight = 960});
  Engine& e = h.engine();
  e.resize(1000, 700);  // scale 700/480, bars of 283.3 pixels left and right
  // Asks the display at each event, so the mapping follows the current window size.
  SdlEventTranslator translator(e.input(), [&](double x, double y) {
    return e.display().windowToContent({x, y});
  });
  // The content is 320 * 700 / 480 = 466.7 pixels wide, so each bar takes (1000 - 466.7) / 2 =
  // 266.7.
  const double scale = 700.0 / 480, bar = (1000 - 320 * scale) / 2;
  struct Case {
    double windowX, windowY, contentX, contentY;
  };
  // The centre, two opposite corners of the content, and a point in the left bar. A click in the
  // bar is not dropped: it arrives with a negative x of about -182.9.
  for (const Case& c : {Case{500, 350, 160, 240}, Case{bar, 0, 0, 0}, Case{1000 - bar, 700, 320, 480},
                        Case{0, 350, -bar / scale, 240}}) {
    SCOPED_TRACE(c.windowX);
    // Press and release are both queued before the one frame below, which is why the last phase is
    // "ended".
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event ev{};
      ev.type = type;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.x = static_cast<Sint32>(std::lround(c.windowX));
      ev.button.y = static_cast<Sint32>(std::lround(c.windowY));
      translator.translate(ev);
    }
    e.frame();
    ASSERT_TRUE(e.input().lastTouch());
    // SDL's mouse coordinates are whole pixels, so rounding can be off by half a pixel, which is
    // 0.5 / scale content units.
    EXPECT_NEAR(e.input().lastTouch()->x, c.contentX, 0.5 / scale);
    EXPECT_NEAR(e.input().lastTouch()->y, c.contentY, 0.5 / scale);
    EXPECT_EQ(h.state()["touch"]["phase"], "ended");
  }
}

// A script's resize asks the window for the size; the size change comes back as the window
// manager's event, which the loops take.
TEST(ScriptRunner, ResizeGoesThroughTheWindowsOwnEvent) {
  Harness h({.pixelWidth = 640, .pixelHeight = 960});
  Engine& e = h.engine();
  ScriptRunner runner(e, nullptr);
  ScriptParseResult script = Script::parse("at 0 resize 1000 700\n");
  ASSERT_TRUE(script.ok()) << script.error;
  runner.load(std::move(script.commands));
  int resized = 0;
  // Adds 1 for a resize event and 0 for any other.
  e.appEvents().add([&](const AppEvent& ev) { resized += ev.type == AppEventType::Resize; });
  e.frame();
  ASSERT_FALSE(runner.error()) << *runner.error();
  EXPECT_EQ(e.area().pixelWidth, 640) << "nothing changes before the event is taken";
  // Takes the waiting SDL events, and with them the size change the script asked for. The pixel
  // size follows the window, while the content area stays at the 320 x 480 of the launch.
  Runner::pumpEvents(e, nullptr);
  EXPECT_EQ(resized, 1);
  EXPECT_EQ(e.area().pixelWidth, 1000);
  EXPECT_EQ(e.area().pixelHeight, 700);
  EXPECT_EQ(e.area().width, 320);
  EXPECT_EQ(e.area().height, 480);
}

// The last number of a tap is how long it is held, so the releases fall at 25, 30 and 32 ms. One
// frame delivers all six events, and they must be sorted by time: queuing the presses first would
// give three downs in a row.
TEST(ScriptRunner, TapsWithinOneFrameEndInTimeOrder) {
  Harness h;
  Engine& e = h.engine();
  std::vector<std::string> seen;
  auto pad = newRect(1000, 1000);
  pad->setPosition(160, 240);
  pad->setTouchHandler([&](TouchEvent& t) {
    seen.push_back(t.phase == TouchPhase::Began ? "down" : t.phase == TouchPhase::Ended ? "up" : "?");
    return true;
  });
  e.stage().insert(pad);
  // All three fall between the frames at 16.7 and 33.3 ms; each tap ends before the next.
  auto script = Script::parse("at 20 tap 10 10 5\nat 30 tap 10 10 0\nat 31 tap 10 10 1\n");
  ASSERT_TRUE(script.ok()) << script.error;
  ScriptRunner runner(e, nullptr);
  runner.load(script.commands);
  h.advance(100);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "down", "up", "down", "up"}));
  EXPECT_TRUE(runner.done());
}

TEST(Harness, TapsReachTheDemoButtonAndStateCarriesTheGamePart) {
  DemoGame demo;  // before the harness: the game outlives the engine's scenes
  Harness h;
  h.startGame(&demo);
  EXPECT_EQ(h.engine().scenes().currentName(), "demo");
  auto button = h.find("demoButtonFace");
  ASSERT_TRUE(button);
  // Aims at the middle of the button's bounds, so the test does not depend on where the demo puts
  // it.
  Rect b = button->contentBounds();
  h.tap(b.x + b.w / 2, b.y + b.h / 2, 100);
  // Half of the 100 ms hold. The tap counts on release, so the counter is still 0.
  h.advance(50);
  EXPECT_EQ(demo.taps(), 0);  // still held
  h.advance(100);
  EXPECT_EQ(demo.taps(), 1);
  EXPECT_EQ(h.state()["demo"]["taps"], 1);
  h.tap(5, 5);  // nowhere near it
  h.advance(200);
  EXPECT_EQ(demo.taps(), 1);
}

TEST(Harness, FindsSpritesByFrameAndTapsThem) {
  DemoGame demo;  // before the harness: the game outlives the engine's scenes
  Harness h({.assetRoot = ""});  // no installed sheets: the demo draws its own
  h.startGame(&demo);
  // Several sprites can show the same frame; the search returns the front one. Moving that one to
  // frame 3 uncovers the still sprite behind it, and hiding the still one leaves nothing to find.
  auto front = h.findFrame("demo1");
  ASSERT_TRUE(front);
  EXPECT_EQ(front->name, "demoAnimation");  // in front of the still one, on the same frame
  std::static_pointer_cast<Sprite>(front)->setFrame(3);
  auto still = h.findFrame("demo1");
  ASSERT_TRUE(still);
  EXPECT_EQ(still->name, "demoStill");
  still->setVisible(false);
  EXPECT_FALSE(h.findFrame("demo1"));  // hidden sprites are not found
  EXPECT_FALSE(h.tapFrame("noSuchFrame"));
  // Found because the animation was put on frame 3 above. tapFrame() returns false when no visible
  // sprite shows the frame.
  EXPECT_TRUE(h.tapFrame("demo3"));
}

TEST(Harness, BackKeyEndsTheDemo) {
  DemoGame demo;  // before the harness: the game outlives the engine's scenes
  Harness h;
  h.startGame(&demo);
  // The key waits in the queue; the quit request appears once the next frame has handled it.
  h.key("back");
  h.frames(1);
  EXPECT_TRUE(h.engine().quitRequested());
}

TEST(Harness, ScreenshotHasTheWindowsPixels) {
  Harness h({.pixelWidth = 320, .pixelHeight = 480});
  auto path = std::filesystem::temp_directory_path() /
              ("qv-harness-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png");
  // Must succeed before going on, because file_size() throws when the file does not exist.
  ASSERT_TRUE(h.shot(path.string()));
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
}


// Accepts each setting but "locked" and notes it in the order of arrival. An empty return means
// success; other text is the reason for the refusal.
class SettingsGame : public Game {
 public:
  void start(Engine&) override {}
  std::string applySetting(const std::string& key, const std::string& value) override {
    if (key == "locked") return "the store is read-only";
    written += key + "=" + value + ";";
    return "";
  }
  std::string written;
};

// A setting reaches the game on the next frame, not at the call. error() keeps the first failure,
// and later settings are still applied, so one refusal does not hide what follows.
TEST(Harness, SettingsGoToTheGameAndFailuresAreReported) {
  SettingsGame game;
  Harness h;
  h.startGame(&game);
  h.setting("sfx", "0");
  h.frames(1);
  EXPECT_EQ(game.written, "sfx=0;");
  EXPECT_EQ(h.error(), "");
  h.setting("locked", "1");
  h.frames(1);
  EXPECT_NE(h.error().find("the store is read-only"), std::string::npos);
  // A failure does not swallow what the test does next.
  h.setting("music", "1");
  h.frames(1);
  EXPECT_EQ(game.written, "sfx=0;music=1;");
  EXPECT_NE(h.error().find("the store is read-only"), std::string::npos);  // still the first
}

// Nobody is there to take the setting, and that has to be reported rather than silently ignored.
TEST(Harness, WithoutAGameASettingIsAnError) {
  Harness h;
  h.setting("sfx", "0");
  h.frames(1);
  EXPECT_NE(h.error().find("setting failed"), std::string::npos);
}

TEST(Harness, DocumentsGoToAFreshFolderThatIsRemovedAfter) {
  std::filesystem::path root;
  {
    Harness h;
    // Copied to the outer variable, because the check after the block needs the path when the
    // harness is gone. Leaving the block destroys the harness and its folder with it.
    root = h.engine().documents().root();
    std::string error;
    ASSERT_TRUE(h.engine().documents().writeText("probe.txt", "x", error)) << error;
    EXPECT_TRUE(std::filesystem::exists(root / "probe.txt"));
    // Lives at the same time as the first one, so the two folders must have different names.
    Harness other;
    EXPECT_NE(other.engine().documents().root(), root);
  }
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(Engine, NetworkAnswersArriveInTheServicesPhase) {
  Harness h;
  bool answered = false;
  // Not an allowed address: refused without touching the network, answered on the game thread.
  h.engine().http().get("file:///etc/passwd", [&](const HttpResponse&) { answered = true; });
  // Even an immediate refusal must not call back from inside get(); the answer waits for a frame.
  EXPECT_FALSE(answered);
  // Stops at the answer, or after 300 frames, so a lost answer fails the test instead of hanging
  // it.
  for (int i = 0; i < 300 && !answered; ++i) h.frames(1);
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace qv
