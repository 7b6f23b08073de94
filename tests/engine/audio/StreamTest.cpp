// Streams on the silent device: they end on the clock and keep their place between plays.
#include "SilentAudioFixture.h"

namespace qv::test {
namespace {

using StreamTest = SilentAudio;

TEST_F(StreamTest, AStreamPlaysItsLengthAndComesBackToTheStart) {
  auto music = audio.loadStream(files.ogg("track.ogg", 2'000));
  ASSERT_TRUE(music);
  const int ch = audio.play(music, recorded(1));
  ASSERT_EQ(ch, 1);
  EXPECT_EQ(music->streamChannel(), 1);
  runTo(1'990);
  EXPECT_TRUE(audio.isChannelPlaying(1));
  runTo(2'010);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_TRUE(ended[0].completed);
  // runTo goes on from 1'990 in steps of 16.7 ms, so the first update past the end comes at about
  // 2'006.7, within the one frame allowed.
  EXPECT_NEAR(ended[0].atMs, 2'000, 1000.0 / 60.0);
  EXPECT_EQ(music->streamFrame(), 0);
  // Channel 0 means the stream is on no channel and can be played again.
  EXPECT_EQ(music->streamChannel(), 0);
}

TEST_F(StreamTest, AStoppedStreamCarriesOnWhereItWasUntilRewound) {
  auto music = audio.loadStream(files.wav("track.wav", 2'000));
  audio.play(music, recorded(1));
  audio.update(500);
  audio.stop(1);
  EXPECT_EQ(music->streamFrame(), 4'000);  // 500 ms at 8 kHz
  // 500 of the 2'000 ms are already used, so playing again at 500 leaves 1'500 and the end falls
  // at 2'000.
  audio.play(music, recorded(1));
  audio.update(1'999);
  EXPECT_TRUE(audio.isChannelActive(1));
  audio.update(2'000);
  EXPECT_FALSE(audio.isChannelActive(1));

  audio.play(music, recorded(1));
  audio.update(2'300);
  audio.stop(1);
  // Without this the stream would carry on from 300 ms and end at 4'000. Rewound while stopped, it
  // plays in full from 2'300 to 4'300.
  audio.rewind(*music);
  EXPECT_EQ(music->streamFrame(), 0);
  audio.play(music, recorded(1));
  audio.update(4'299);
  EXPECT_TRUE(audio.isChannelActive(1));
  audio.update(4'300);
  EXPECT_FALSE(audio.isChannelActive(1));
}

TEST_F(StreamTest, RewindingAPlayingStreamRestartsItsChannel) {
  auto music = audio.loadStream(files.wav("track.wav", 1'000));
  audio.play(music, recorded(1));
  audio.update(800);
  // The channel starts over at 800 and ends at 800 + 1'000. The single record below shows that the
  // interrupted pass reports nothing.
  audio.rewind(*music);
  audio.update(1'799);
  EXPECT_TRUE(audio.isChannelPlaying(1));
  audio.update(1'800);
  EXPECT_EQ(ended, (std::vector<Ended>{{1, true, 1'800}}));
}

TEST_F(StreamTest, AStreamPlaysOnOneChannelAtATime) {
  auto birds = audio.loadStream(files.wav("birds.wav", 1'000));
  ASSERT_EQ(audio.play(birds, {.loops = -1}), 1);
  // No channel is named, so a free one could be found, but a stream has just one reading position.
  // The second play is refused with 0 and a log entry.
  EXPECT_EQ(audio.play(birds), 0);
  EXPECT_TRUE(log.contains("already plays on channel 1"));
  // Playing it again on its own channel is no clash: it carries on there.
  EXPECT_EQ(audio.play(birds, {.channel = 1}), 1);
}

TEST_F(StreamTest, ALoopedStreamRunsEveryPassInFull) {
  auto loop = audio.loadStream(files.wav("loop.wav", 400));
  audio.play(loop, recorded(6, 2));
  // Two repeats make three passes, 3 * 400 = 1'200. This one update passes two boundaries and must
  // not report either.
  audio.update(1'199);
  EXPECT_TRUE(ended.empty());
  audio.update(1'200);
  EXPECT_EQ(ended, (std::vector<Ended>{{6, true, 1'200}}));
}

}  // namespace
}  // namespace qv::test
