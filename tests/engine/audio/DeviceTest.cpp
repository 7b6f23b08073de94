// Real OpenAL sources, when an output can be opened (ctest runs with OpenAL Soft's null
// backend, which mixes in real time and plays nothing). Skipped without one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SoundFiles.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace qv::test {
namespace {

// Without a chosen backend OpenAL Soft tries the sound card, which test machines lack; its
// silent backend runs everywhere. Set before the first device is opened in this process.
void preferSilentBackend() { ::setenv("ALSOFT_DRIVERS", "null", 0); }

TEST(DeviceTest, SourcesPlayLoopStreamAndEnd) {
  preferSilentBackend();
  Log log;
  Audio audio(log, {.tryDevice = true});
  if (!audio.hasDevice()) GTEST_SKIP() << "no OpenAL output here";
  SoundFiles files;
  auto tick = audio.loadSound(files.wav("tick.wav", 120, 22050));
  auto music = audio.loadStream(files.ogg("music.ogg", 700, 22050, 2));
  auto held = audio.loadSound(files.wav("held.wav", 200, 22050));
  ASSERT_TRUE(tick && music && held);
  EXPECT_NEAR(tick->durationMs(), 120.0, 0.1);

  const auto start = std::chrono::steady_clock::now();
  auto elapsedMs = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<std::pair<int, bool>> ended;
  double tickEndedMs = 0.0;
  auto record = [&](int ch, bool completed) {
    ended.emplace_back(ch, completed);
    if (ch == 8) tickEndedMs = elapsedMs();
  };
  audio.reserveChannels(7);
  const int a = audio.play(tick, {.loops = 1, .onComplete = record});
  const int m = audio.play(music, {.channel = 1, .onComplete = record});
  const int h = audio.play(held, {.loops = -1, .onComplete = record});
  ASSERT_EQ(a, 8);
  ASSERT_EQ(m, 1);
  ASSERT_EQ(h, 9);
  audio.setSourcePosition(h, {1.f, 0.f, 0.f});
  audio.setPitch(h, 1.5);
  audio.setVolume(0.5);

  // Wall time here, because the device plays in real time.
  while (ended.size() < 2 && elapsedMs() < 5'000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    audio.update(elapsedMs());
  }
  EXPECT_THAT(ended, ::testing::UnorderedElementsAre(std::make_pair(a, true), std::make_pair(m, true)))
      << "the sound and the stream should both have ended";
  // The device cannot play sound faster than real time, so these are safe lower bounds.
  EXPECT_GE(tickEndedMs, 200.0) << "the repeat of the sound was not played";
  EXPECT_GE(elapsedMs(), 600.0) << "the stream was not played in full";
  EXPECT_EQ(music->streamFrame(), 0);

  EXPECT_TRUE(audio.isChannelPlaying(h));
  audio.pause(h);
  EXPECT_TRUE(audio.isChannelPaused(h));
  audio.resume(h);
  audio.stop(h);
  audio.update(elapsedMs());
  EXPECT_EQ(ended.back(), std::make_pair(h, false));
}

TEST(DeviceTest, AStoppedStreamIsPickedUpWhereItStopped) {
  preferSilentBackend();
  Log log;
  Audio audio(log, {.tryDevice = true});
  if (!audio.hasDevice()) GTEST_SKIP() << "no OpenAL output here";
  SoundFiles files;
  auto music = audio.loadStream(files.wav("music.wav", 3'000, 8000));
  ASSERT_TRUE(music);
  audio.play(music, {.channel = 1});
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio.update(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  audio.stop(1);
  // Somewhere past the start, well short of the end.
  EXPECT_GT(music->streamFrame(), 0);
  EXPECT_LT(music->streamFrame(), 8000 * 2);
}

}  // namespace
}  // namespace qv::test
