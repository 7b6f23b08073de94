#include "engine/display/ImageLoader.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/engine/display/DisplayTestSupport.h"

namespace qv {
namespace {

using testing::pixelAt;
using testing::ScratchDir;

bool isExactly(testing::Rgba p, int r, int g, int b) { return p.r == r && p.g == g && p.b == b && p.a == 255; }

// Waits (on the wall clock, a guard against a hung worker only) until the job is decoded.
bool becomesReady(const ImageLoader& loader, const ImageLoader::Job& job) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!loader.ready(job)) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The first frame's images are decoded as soon as they are named, before start(), and the
// sheet loaded later from the same file takes those very pixels; what is queued the ordinary
// way still waits for start(); a named file nobody asks for is dropped after the first frame,
// and asked for later it is decoded afresh.
TEST(ImageLoader, PrefetchedFilesDecodeBeforeStartAndAreTakenByTheirLoad) {
  ScratchDir scratch;
  const std::string logo = scratch.file("logo.png"), later = scratch.file("later.png"),
                    unused = scratch.file("unused.png");
  testing::writePng(logo, 8, 4, {{0, 0, 8, 4, {0, 255, 0, 255}}});
  testing::writePng(later, 8, 4, {{0, 0, 8, 4, {255, 0, 0, 255}}});
  testing::writePng(unused, 8, 4, {{0, 0, 8, 4, {0, 0, 255, 255}}});

  ImageLoader loader;
  loader.prefetch({logo, unused});
  EXPECT_FALSE(loader.started());
  auto logoJob = loader.add(logo);
  ASSERT_TRUE(becomesReady(loader, *logoJob)) << "decoded without start()";
  auto laterJob = loader.add(later);
  // The logo is done; the worker now only has the unused file to decode before start().
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(loader.ready(*laterJob)) << "an ordinary file waits for start()";
  EXPECT_NE(loader.add(logo), logoJob) << "claimed once: a second load of it is a job of its own";

  std::string why;
  SurfaceHandle s = loader.take(*logoJob, why);
  ASSERT_TRUE(s) << why;
  EXPECT_EQ(s->w, 8);
  EXPECT_TRUE(isExactly(pixelAt(s.get(), 3, 2), 0, 255, 0));

  loader.dropUnclaimed();
  auto unusedJob = loader.add(unused);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(loader.ready(*unusedJob)) << "dropped: queued again like any other file";

  loader.start();
  EXPECT_TRUE(becomesReady(loader, *laterJob));
  EXPECT_TRUE(becomesReady(loader, *unusedJob));
  s = loader.take(*unusedJob, why);
  ASSERT_TRUE(s) << why;
  EXPECT_TRUE(isExactly(pixelAt(s.get(), 3, 2), 0, 0, 255));
}

// What looks at the decoded pixels runs once for each file, before its pixels are taken: on
// the worker when the worker decodes it, and also when the file was prefetched and decoded
// before anyone said how to look at it (the game thread is about to draw the first frame); in
// take() when it is wanted before the worker got to it; never for a broken file.
TEST(ImageLoader, TheDecodedPixelsAreLookedAtOnceWhereverTheyWereDecoded) {
  ScratchDir scratch;
  const std::string early = scratch.file("early.png"), behind = scratch.file("behind.png"),
                    wanted = scratch.file("wanted.png"), broken = scratch.file("broken.png");
  testing::writePng(early, 8, 4, {{0, 0, 8, 4, {0, 255, 0, 255}}});
  testing::writePng(behind, 6, 4, {{0, 0, 6, 4, {255, 0, 0, 255}}});
  testing::writePng(wanted, 5, 4, {{0, 0, 5, 4, {0, 0, 255, 255}}});
  std::ofstream(broken) << "not a picture";

  struct Seen {
    int times = 0, width = 0;
    std::thread::id on;
  };
  auto lookAt = [](Seen& seen) {
    return [&seen](const SDL_Surface& s) { ++seen.times, seen.width = s.w, seen.on = std::this_thread::get_id(); };
  };
  Seen earlySeen, behindSeen, wantedSeen, brokenSeen;
  const auto here = std::this_thread::get_id();
  std::string why;

  ImageLoader loader;
  loader.prefetch({early});
  // Decoded before the look was named: looked at on the worker once add() names it, before
  // start(), and not again when taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a tiny file: long decoded
  auto earlyJob = loader.add(early, lookAt(earlySeen));
  ASSERT_TRUE(becomesReady(loader, *earlyJob));
  EXPECT_FALSE(loader.started());
  EXPECT_EQ(earlySeen.times, 1);
  EXPECT_EQ(earlySeen.width, 8);
  EXPECT_NE(earlySeen.on, here);
  ASSERT_TRUE(loader.take(*earlyJob, why)) << why;
  EXPECT_EQ(earlySeen.times, 1);

  // Wanted before start(): decoded and looked at in take().
  auto wantedJob = loader.add(wanted, lookAt(wantedSeen));
  ASSERT_TRUE(loader.take(*wantedJob, why)) << why;
  EXPECT_EQ(wantedSeen.times, 1);
  EXPECT_EQ(wantedSeen.width, 5);
  EXPECT_EQ(wantedSeen.on, here);

  // Decoded behind: looked at on the worker, once, before it is taken.
  auto behindJob = loader.add(behind, lookAt(behindSeen));
  auto brokenJob = loader.add(broken, lookAt(brokenSeen));
  loader.start();
  ASSERT_TRUE(becomesReady(loader, *behindJob));
  ASSERT_TRUE(becomesReady(loader, *brokenJob));
  ASSERT_TRUE(loader.take(*behindJob, why)) << why;
  EXPECT_EQ(behindSeen.times, 1);
  EXPECT_EQ(behindSeen.width, 6);
  EXPECT_NE(behindSeen.on, here);
  EXPECT_FALSE(loader.take(*brokenJob, why));
  EXPECT_EQ(brokenSeen.times, 0);
}

// A named file that is broken fails as it always did: no pixels, and the decoder's reason, once
// the sheet's texture is wanted; a loader closed while its prefetch is queued stops cleanly.
TEST(ImageLoader, ABrokenPrefetchedFileGivesTheDecodersReasonAndAClosedLoaderStops) {
  ScratchDir scratch;
  const std::string broken = scratch.file("broken.png");
  std::ofstream(broken, std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture";
  {
    ImageLoader loader;
    loader.prefetch({broken});
    auto job = loader.add(broken);
    ASSERT_TRUE(becomesReady(loader, *job));
    std::string why;
    EXPECT_FALSE(loader.take(*job, why));
    EXPECT_FALSE(why.empty());
  }
  {
    ImageLoader loader;
    loader.prefetch({broken, broken, broken});
  }
}

// A prefetched file claimed at any moment of its decoding (queued, being decoded, done) is
// looked at exactly once, and on the worker when nobody takes it first; taken at once after a
// claim that sent the look back to the worker, it is looked at once, by whichever gets to it.
TEST(ImageLoader, APrefetchedFileIsLookedAtOnceWhenItIsClaimed) {
  ScratchDir scratch;
  const std::string big = scratch.file("big.png"), small = scratch.file("small.png");
  testing::writePng(big, 1500, 1500, {{0, 0, 1500, 1500, {0, 255, 0, 255}}});
  testing::writePng(small, 8, 4, {{0, 0, 8, 4, {0, 0, 255, 255}}});
  const auto here = std::this_thread::get_id();
  std::string why;
  for (int delayMs : {0, 1, 3, 10, 200}) {
    SCOPED_TRACE("claimed after " + std::to_string(delayMs) + " ms");
    ImageLoader loader;
    loader.prefetch({big});
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    std::atomic<int> times{0};
    std::thread::id on;
    auto job = loader.add(big, [&](const SDL_Surface& s) {
      ++times;
      on = std::this_thread::get_id();
      EXPECT_EQ(s.w, 1500);
    });
    ASSERT_TRUE(becomesReady(loader, *job));
    EXPECT_EQ(times, 1);
    EXPECT_NE(on, here);
    SurfaceHandle s = loader.take(*job, why);
    ASSERT_TRUE(s) << why;
    EXPECT_TRUE(isExactly(pixelAt(s.get(), 700, 700), 0, 255, 0));
    EXPECT_EQ(times, 1);
  }
  ImageLoader loader;
  loader.prefetch({small});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::atomic<int> times{0};
  auto job = loader.add(small, [&](const SDL_Surface&) { ++times; });
  SurfaceHandle s = loader.take(*job, why);
  ASSERT_TRUE(s) << why;
  EXPECT_EQ(times, 1);
  EXPECT_TRUE(isExactly(pixelAt(s.get(), 3, 2), 0, 0, 255));
}

}  // namespace
}  // namespace qv
