#include "engine/display/SdlHandles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qv {
namespace {

// A headless display asks SDL for its offscreen driver; a windowed display made after it in the
// same process must still be free to open the desktop's.
TEST(SdlVideo, OnlyTheHeadlessStartAsksForTheOffscreenDriver) {
  const char* env = std::getenv("SDL_VIDEODRIVER");
  const bool hadEnv = env != nullptr;
  const std::string savedEnv = hadEnv ? env : "";
  unsetenv("SDL_VIDEODRIVER");
  {
    SdlVideo video(true);
    ASSERT_TRUE(video.ok()) << SDL_GetError();
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
  }
  EXPECT_EQ(SDL_GetHint(SDL_HINT_VIDEODRIVER), nullptr) << SDL_GetHint(SDL_HINT_VIDEODRIVER);

  // A driver hint the program set itself outlives the headless start.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  {
    SdlVideo video(true);
    EXPECT_TRUE(video.ok()) << SDL_GetError();
  }
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_VIDEODRIVER), "dummy");
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (hadEnv) setenv("SDL_VIDEODRIVER", savedEnv.c_str(), 1);
}

// A window's start runs its hook between SDL's events (which open SDL's own libraries) and the
// video driver, once; its stop quits both. The headless start has no such step.
TEST(SdlVideo, AWindowsHookRunsAfterTheEventsStartAndBeforeTheVideo) {
  const char* env = std::getenv("SDL_VIDEODRIVER");
  const std::string savedEnv = env ? env : "";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a window's path, without a display server
  ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS | SDL_INIT_VIDEO), 0u);
  int runs = 0;
  Uint32 startedInHook = 0;
  {
    SdlVideo video(false, [&] {
      ++runs;
      startedInHook = SDL_WasInit(SDL_INIT_EVENTS | SDL_INIT_VIDEO);
    });
    ASSERT_TRUE(video.ok()) << SDL_GetError();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(startedInHook, static_cast<Uint32>(SDL_INIT_EVENTS));
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVENTS | SDL_INIT_VIDEO), 0u);
  unsetenv("SDL_VIDEODRIVER");
  {
    SdlVideo video(true, [&] { ++runs; });
    EXPECT_TRUE(video.ok()) << SDL_GetError();
  }
  EXPECT_EQ(runs, 1);
  if (env) setenv("SDL_VIDEODRIVER", savedEnv.c_str(), 1);
}

}  // namespace
}  // namespace qv
