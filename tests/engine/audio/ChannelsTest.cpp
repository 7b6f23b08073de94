// Channel numbering, reservation and the choice of a free channel.
#include "SilentAudioFixture.h"

namespace qv::test {
namespace {

using ChannelsTest = SilentAudio;

// With 1 to 7 reserved the search starts at 8. A requested start of 3 is raised to 8, while 12 is
// already past the reserved range and stands. Looking for a channel does not take it; only play
// does, which is why the answer moves to 10 after 8 and 9 are in use.
TEST_F(ChannelsTest, ReservedChannelsAreNeverPickedButCanBeNamed) {
  audio.reserveChannels(7);
  auto s = audio.loadSound(files.wav("beep.wav", 500));
  ASSERT_TRUE(s);
  EXPECT_EQ(audio.findFreeChannel(), 8);
  EXPECT_EQ(audio.findFreeChannel(3), 8);
  EXPECT_EQ(audio.findFreeChannel(12), 12);

  EXPECT_EQ(audio.play(s, {.channel = 2}), 2);
  EXPECT_EQ(audio.play(s), 8);
  EXPECT_EQ(audio.play(s), 9);
  EXPECT_EQ(audio.findFreeChannel(), 10);
  EXPECT_FALSE(audio.isChannelActive(1));
}

TEST_F(ChannelsTest, WhenEveryUnreservedChannelIsBusyPlayAnswersZero) {
  audio.reserveChannels(7);
  auto s = audio.loadSound(files.wav("beep.wav", 500));
  // Fatal, since the checks below mean something only once every channel from 8 up is busy.
  for (int n = 8; n <= Audio::kChannels; ++n) ASSERT_EQ(audio.play(s), n);
  EXPECT_EQ(audio.findFreeChannel(), 0);
  EXPECT_EQ(audio.play(s), 0);
  EXPECT_TRUE(log.contains("no free channel"));
  // Reserved channels stay usable by name, and a channel freed by its end is picked again.
  EXPECT_EQ(audio.play(s, {.channel = 1}), 1);
  // The channel is free as soon as stop returns, with no update in between.
  audio.stop(20);
  EXPECT_EQ(audio.findFreeChannel(), 20);
}

// -3 becomes 0, so the search starts at 1. 40 becomes the full channel count, which leaves nothing
// to pick and makes play answer 0.
TEST_F(ChannelsTest, ReservationIsClampedToTheChannelsThereAre) {
  auto s = audio.loadSound(files.wav("beep.wav", 500));
  audio.reserveChannels(-3);
  EXPECT_EQ(audio.reservedChannels(), 0);
  EXPECT_EQ(audio.findFreeChannel(), 1);
  audio.reserveChannels(40);
  EXPECT_EQ(audio.reservedChannels(), Audio::kChannels);
  EXPECT_EQ(audio.findFreeChannel(), 0);
  EXPECT_EQ(audio.play(s), 0);
}

TEST_F(ChannelsTest, ChannelsOutOfRangeAreRefusedAndReadAsIdle) {
  auto s = audio.loadSound(files.wav("beep.wav", 500));
  for (int bad : {-1, 33, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(audio.play(s, {.channel = bad}), 0);
    EXPECT_FALSE(audio.isChannelActive(bad));
    audio.stop(bad);
    audio.setVolume(0.5, bad);
    audio.setPitch(bad, 2.0);
  }
  // The setVolume calls with a bad channel must not land on 0 instead.
  EXPECT_EQ(audio.volume(0), 1.0);
}

TEST_F(ChannelsTest, PlayingOnABusyNamedChannelReplacesWhatWasThere) {
  auto a = audio.loadSound(files.wav("a.wav", 500));
  auto b = audio.loadSound(files.wav("b.wav", 300));
  ASSERT_EQ(audio.play(a, recorded(9)), 9);
  audio.update(100);
  ASSERT_EQ(audio.play(b, recorded(9)), 9);
  EXPECT_EQ(audio.soundOn(9), b);
  // The replaced sound is reported at the next update, as not completed and with that update's
  // time.
  audio.update(116);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], (Ended{9, false, 116}));
  // The new sound runs its own length from when it started.
  runTo(399);
  EXPECT_TRUE(audio.isChannelPlaying(9));
  // The second sound started at 100 and lasts 300 ms, so it ends at 400 and is still playing at
  // 399.
  audio.update(400);
  EXPECT_EQ(ended.back(), (Ended{9, true, 400}));
}

}  // namespace
}  // namespace qv::test
