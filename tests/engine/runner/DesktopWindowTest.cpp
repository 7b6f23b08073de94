// The desktop window's own behaviour: going to the background when the focus goes, and the
// window size kept between launches.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sndfile.h>

#include "engine/audio/Audio.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Suspension.h"
#include "engine/runner/WindowState.h"
#include "engine/services/AppEvents.h"
#include "engine/storage/AtomicFile.h"
#include "tests/support/Harness.h"

namespace qv {
namespace {

using test::Harness;

// Zeroes the whole event first, so the fields a test does not set have a known value. The result
// goes straight to handle(), without SDL's event queue.
SDL_Event windowEvent(Uint8 which) {
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = which;
  return ev;
}

// Writes 8000 samples at 8000 Hz to a temporary WAV file, loads it, and removes the file again, so
// callers have nothing to clean up. The caller checks the returned pointer.
std::shared_ptr<Sound> longSound(Engine& e, const std::string& name) {
  auto path = std::filesystem::temp_directory_path() / name;
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> silence(8000, 0);  // one second
  sf_write_short(f, silence.data(), static_cast<sf_count_t>(silence.size()));
  sf_close(f);
  auto sound = e.audio().loadSound(path.string());
  std::filesystem::remove(path);
  return sound;
}

// Focus and minimising are separate reasons to be away. The game is suspended when the first one
// appears and resumes when the last one is gone, and each such stretch counts as one suspension
// however many reasons it had.
TEST(Suspension, FocusLostSendsTheGameAwayAndFocusBackBringsItBack) {
  Harness h;
  Engine& e = h.engine();
  Suspension& s = e.suspension();
  std::vector<AppEventType> events;
  e.appEvents().add([&](const AppEvent& ev) { events.push_back(ev.type); });
  // Moves the clock to 100 ms, the time the log lines below must show. It is not moved again in
  // this test.
  h.advance(100);

  // A window that never had the focus is not sent away by the lack of it.
  EXPECT_TRUE(s.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
  // The event was taken, since handle() returned true, yet it changed nothing and no listener was
  // told.
  EXPECT_FALSE(s.suspended());
  EXPECT_TRUE(events.empty());

  s.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(s.focused());
  EXPECT_FALSE(s.suspended());
  s.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(s.focused());
  EXPECT_TRUE(s.suspended());
  EXPECT_EQ(s.suspensions(), 1);
  EXPECT_DOUBLE_EQ(s.suspendedAtMs(), e.clock().nowMs());
  EXPECT_EQ(events, std::vector<AppEventType>{AppEventType::Suspend});

  // Minimised as well: the focus alone coming back does not resume.
  s.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  // This clears the focus reason while the minimised one still holds. Minimising during the
  // suspension sent no second Suspend event either, as the list of two events below shows.
  s.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(s.suspended());
  s.handle(windowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_FALSE(s.suspended());
  EXPECT_EQ(s.suspensions(), 1);
  // Equal because no frame ran between the two moments, so both read the same clock value.
  EXPECT_DOUBLE_EQ(s.resumedAtMs(), s.suspendedAtMs());
  EXPECT_EQ(events, (std::vector<AppEventType>{AppEventType::Suspend, AppEventType::Resume}));
  EXPECT_TRUE(e.log().contains("Suspended at 100.0 ms"));
  EXPECT_TRUE(e.log().contains("Resumed at 100.0 ms"));

  // Minimised alone also sends it away; other window events are not its business.
  s.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(s.suspended());
  // False tells the caller that the event was not taken. The window is still minimised and the
  // suspension stays as it was.
  EXPECT_FALSE(s.handle(windowEvent(SDL_WINDOWEVENT_MOVED)));
  s.handle(windowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_FALSE(s.suspended());
  EXPECT_EQ(s.suspensions(), 2);
}

// Suspending has to remember which channels it paused itself. Channel 3 was playing and comes
// back; channel 4 was already paused by the game, and resuming everything would undo that.
TEST(Suspension, PausesThePlayingSoundsAndResumesOnlyThose) {
  Harness h;
  Engine& e = h.engine();
  Audio& a = e.audio();
  auto sound = longSound(e, "quorvel-suspension.wav");
  ASSERT_TRUE(sound);
  PlayOptions on3, on4;
  on3.channel = 3;
  on4.channel = 4;
  ASSERT_EQ(a.play(sound, on3), 3);
  ASSERT_EQ(a.play(sound, on4), 4);
  a.pause(4);  // the game's own pause
  // A tenth of the one-second sound, so channel 3 is still playing when the suspension starts.
  h.advance(100);

  // Sets the reason directly, without a window event, so no earlier focus gain is needed.
  e.suspension().set(Suspension::Reason::FocusLost, true);
  EXPECT_TRUE(a.isChannelPaused(3));
  EXPECT_TRUE(a.isChannelPaused(4));
  e.suspension().set(Suspension::Reason::FocusLost, false);
  EXPECT_TRUE(a.isChannelPlaying(3));
  EXPECT_TRUE(a.isChannelPaused(4));  // still the game's to resume
}

TEST(WindowState, StoredSizesThatAreBrokenOrAbsurdAreRefused) {
  // One stored text and what parsing it must give. The sizes of a refused row are placeholders
  // that the loop does not compare.
  struct Case {
    const char* text;
    bool ok;
    int w, h;
    bool fullscreen;
  };
  // Leaving out fullscreen means false, as in the third row, but a number in its place refuses the
  // whole text. Width and height must both be present as whole numbers from 160 to 16384; 540.5
  // and the quoted "540" both fail.
  const Case cases[] = {
      {R"({"width": 540, "height": 960, "fullscreen": false})", true, 540, 960, false},
      {R"({"width": 1280, "height": 720, "fullscreen": true})", true, 1280, 720, true},
      {R"({"width": 160, "height": 16384})", true, 160, 16384, false},  // the bounds themselves
      {R"({"width": 159, "height": 960})", false, 0, 0, false},          // one below
      {R"({"width": 540, "height": 16385})", false, 0, 0, false},        // one above
      {R"({"width": 0, "height": 0})", false, 0, 0, false},
      {R"({"width": -540, "height": 960})", false, 0, 0, false},
      {R"({"width": 540.5, "height": 960})", false, 0, 0, false},
      {R"({"width": "540", "height": 960})", false, 0, 0, false},
      {R"({"width": 99999999999999, "height": 960})", false, 0, 0, false},
      {R"({"height": 960})", false, 0, 0, false},
      {R"({"width": 540, "height": 960, "fullscreen": 1})", false, 0, 0, false},
      {R"([540, 960])", false, 0, 0, false},
      {R"({"width": 540, "hei)", false, 0, 0, false},
      {"", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::string why;
    auto w = WindowState::parse(c.text, why);
    EXPECT_EQ(w.has_value(), c.ok) << c.text;
    // A refusal must come with a reason. The continue keeps the checks below from reading an empty
    // optional.
    if (!w) {
      EXPECT_FALSE(why.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(w->width, c.w) << c.text;
    EXPECT_EQ(w->height, c.h) << c.text;
    EXPECT_EQ(w->fullscreen, c.fullscreen) << c.text;
  }
}

// load() returns nothing both for a missing file and for a broken one. The reason text tells them
// apart: it stays empty when there is no file and names the file when its content is refused.
TEST(WindowState, ASavedWindowLoadsBackAndAMissingOrBrokenFileSaysSo) {
  const auto dir = std::filesystem::temp_directory_path() / "quorvel-window-state";
  // Clears what an earlier run may have left, since a failed ASSERT returns before the clean-up at
  // the end.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string why;
  EXPECT_FALSE(WindowState::load(dir, why));
  EXPECT_TRUE(why.empty());  // no file: nothing to say

  std::string error;
  ASSERT_TRUE(AtomicFile::write(dir / WindowState::kFileName,
                                WindowState::serialise({700, 900, true}), error));
  auto w = WindowState::load(dir, why);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width, 700);
  EXPECT_EQ(w->height, 900);
  EXPECT_TRUE(w->fullscreen);

  // The unnamed stream closes at the end of this statement, so the text is on disk before load()
  // reads it. It replaces the good file, and 5 is below the smallest accepted size of 160.
  std::ofstream(dir / WindowState::kFileName) << "{\"width\": 5, \"height\": 5}";
  EXPECT_FALSE(WindowState::load(dir, why));
  EXPECT_NE(why.find("window.json"), std::string::npos) << why;
  std::filesystem::remove_all(dir);
}

// F11 works without a modifier. Return and the keypad's Enter need Alt, left or right; Ctrl does
// not count.
TEST(WindowState, TheToggleKeysAreF11AndAltEnter) {
  auto key = [](SDL_Keycode k, Uint16 mod) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = k;
    ev.key.keysym.mod = mod;
    return ev;
  };
  EXPECT_TRUE(WindowState::isToggleKey(key(SDLK_F11, KMOD_NONE)));
  EXPECT_TRUE(WindowState::isToggleKey(key(SDLK_RETURN, KMOD_LALT)));
  EXPECT_TRUE(WindowState::isToggleKey(key(SDLK_KP_ENTER, KMOD_RALT)));
  EXPECT_FALSE(WindowState::isToggleKey(key(SDLK_RETURN, KMOD_NONE)));
  EXPECT_FALSE(WindowState::isToggleKey(key(SDLK_F10, KMOD_NONE)));
  EXPECT_FALSE(WindowState::isToggleKey(key(SDLK_RETURN, KMOD_LCTRL)));
}

}  // namespace
}  // namespace qv
