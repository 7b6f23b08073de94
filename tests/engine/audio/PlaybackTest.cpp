// Playing, stopping, pausing and looping on the silent device, timed on the game clock.
#include <limits>

#include "SilentAudioFixture.h"

namespace qv::test {
namespace {

using PlaybackTest = SilentAudio;

// Loops counts the repeats after the first pass, so a 250 ms sound ends at (loops + 1) * 250: 3
// loops give 1000. Only -1 means forever; another negative count such as -7 plays once and ends at
// 250.
struct LoopCase {
  int loops;
  double endsAtMs;  // for a 250 ms sound started at 0
};
// GoogleTest finds this by argument-dependent lookup and prints it instead of the raw bytes when a
// case fails.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << "loops " << c.loops << " ends at " << c.endsAtMs; }

class LoopEnds : public SilentAudio, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopEnds, CallbackArrivesAfterEveryPass) {
  auto s = audio.loadSound(files.wav("tick.wav", 250));
  const int ch = audio.play(s, recorded(0, GetParam().loops));
  ASSERT_NE(ch, 0);
  // With 3 loops this single update jumps from 0 to 999 and crosses three pass boundaries, yet
  // none of them may produce a callback.
  audio.update(GetParam().endsAtMs - 1);
  EXPECT_TRUE(audio.isChannelPlaying(ch));
  EXPECT_TRUE(ended.empty());
  audio.update(GetParam().endsAtMs);
  EXPECT_FALSE(audio.isChannelActive(ch));
  EXPECT_EQ(ended, (std::vector<Ended>{{ch, true, GetParam().endsAtMs}}));
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopEnds,
                         ::testing::Values(LoopCase{0, 250}, LoopCase{1, 500}, LoopCase{3, 1000},
                                           LoopCase{-7, 250}));

TEST_F(PlaybackTest, LoopingForeverNeverEndsUntilStopped) {
  auto s = audio.loadSound(files.wav("tick.wav", 250));
  const int ch = audio.play(s, recorded(0, -1));
  // A pass count taken as loops + 1 in int would overflow here, so this channel guards the upper
  // limit while the other one covers the special value -1.
  const int many = audio.play(s, {.loops = std::numeric_limits<int>::max()});
  runTo(60'000);
  EXPECT_TRUE(audio.isChannelPlaying(ch));
  EXPECT_TRUE(audio.isChannelPlaying(many));
  EXPECT_TRUE(ended.empty());
  audio.stop(ch);
  EXPECT_FALSE(audio.isChannelActive(ch));
  EXPECT_TRUE(ended.empty()) << "callbacks arrive from update only";
  // The stop was made at 60'000, but the record carries the time of the update that delivered it.
  audio.update(60'010);
  EXPECT_EQ(ended, (std::vector<Ended>{{ch, false, 60'010}}));
  audio.update(60'020);
  EXPECT_EQ(ended.size(), 1u) << "a stopped channel reports once";
}

TEST_F(PlaybackTest, PauseHoldsTheEndBackByThePausedTime) {
  auto s = audio.loadSound(files.wav("tone.wav", 500));
  const int ch = audio.play(s, recorded(9));
  audio.update(200);
  audio.pause(ch);
  EXPECT_TRUE(audio.isChannelPaused(ch));
  EXPECT_TRUE(audio.isChannelActive(ch));
  EXPECT_FALSE(audio.isChannelPlaying(ch));
  // The search starts at 9 itself, so 10 shows that the paused channel was passed over.
  EXPECT_EQ(audio.findFreeChannel(9), 10) << "a paused channel is not free";
  runTo(5'000);
  EXPECT_TRUE(ended.empty());
  audio.resume(ch);
  EXPECT_TRUE(audio.isChannelPlaying(ch));
  // 200 ms had played before the pause, which leaves 300 of the 500. Resumed at 5'000, the sound
  // must end at 5'300 and not a millisecond sooner.
  audio.update(5'299);
  EXPECT_TRUE(ended.empty());
  audio.update(5'300);
  EXPECT_EQ(ended, (std::vector<Ended>{{ch, true, 5'300}}));
}

TEST_F(PlaybackTest, ChannelZeroPausesResumesAndStopsEveryChannel) {
  auto s = audio.loadSound(files.wav("tone.wav", 500));
  const int a = audio.play(s, recorded(1));
  // Channel 0 in the play options lets play choose a free channel, whereas 0 given to pause,
  // resume and stop addresses all of them.
  const int b = audio.play(s, recorded());
  audio.pause();
  EXPECT_TRUE(audio.isChannelPaused(a));
  EXPECT_TRUE(audio.isChannelPaused(b));
  audio.resume();
  EXPECT_TRUE(audio.isChannelPlaying(a));
  EXPECT_TRUE(audio.isChannelPlaying(b));
  audio.stop();
  audio.update(10);
  EXPECT_EQ(ended, (std::vector<Ended>{{a, false, 10}, {b, false, 10}}));
}

// Nothing has played on channel 4, so these calls must neither start it nor leave a paused mark
// behind.
TEST_F(PlaybackTest, ResumeOrPauseOfAnIdleChannelChangesNothing) {
  audio.resume(4);
  audio.pause(4);
  audio.rewind(4);
  EXPECT_FALSE(audio.isChannelActive(4));
  EXPECT_FALSE(audio.isChannelPaused(4));
}

TEST_F(PlaybackTest, RewindStartsTheSoundAndItsLoopsOver) {
  auto s = audio.loadSound(files.wav("tone.wav", 500));
  const int ch = audio.play(s, recorded(0, 1));
  audio.update(800);
  // At 800 the sound is 300 ms into its second and last pass. Rewinding gives back both passes, so
  // the end moves to 800 + 2 * 500 = 1'800; restarting just the current pass would end it at
  // 1'300.
  audio.rewind(ch);
  audio.update(1'799);
  EXPECT_TRUE(ended.empty());
  audio.update(1'800);
  EXPECT_EQ(ended, (std::vector<Ended>{{ch, true, 1'800}}));
}

TEST_F(PlaybackTest, PitchChangesHowLongASoundLasts) {
  auto s = audio.loadSound(files.wav("tone.wav", 1000));
  const int ch = audio.play(s, recorded());
  audio.setPitch(ch, 2.0);
  // The pitch is set before the clock moves, so the whole sound runs at double speed and 1000 ms
  // shrink to 1000 / 2 = 500.
  audio.update(499);
  EXPECT_TRUE(ended.empty());
  audio.update(500);
  EXPECT_EQ(ended, (std::vector<Ended>{{ch, true, 500}}));
}

TEST_F(PlaybackTest, EachPlayStartsAtPitchOneInTheMiddle) {
  auto s = audio.loadSound(files.wav("tone.wav", 100));
  int ch = audio.play(s, {.channel = 12});
  audio.setPitch(ch, 3.0);
  audio.setSourcePosition(ch, {1.f, 0.f, 0.f});
  EXPECT_EQ(audio.pitch(ch), 3.0);
  // Pitch and position belong to one play and are reset by the next on the same channel, unlike
  // the volume, which stays with the channel.
  ch = audio.play(s, {.channel = 12});
  EXPECT_EQ(audio.pitch(ch), 1.0);
  EXPECT_EQ(audio.sourcePosition(ch), (Vec3f{0.f, 0.f, 0.f}));
}

struct PitchCase {
  double asked, kept;
};
void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.asked << " kept as " << c.kept; }
class PitchClamp : public SilentAudio, public ::testing::WithParamInterface<PitchCase> {};

// Pitches are held between 0.01 and 8, so 0 and -2 both become 0.01 and 20 becomes 8. NaN compares
// false with both limits and needs its own answer, the neutral 1.0.
TEST_P(PitchClamp, KeptWithinWhatSourcesAccept) {
  auto s = audio.loadSound(files.wav("tone.wav", 100));
  const int ch = audio.play(s);
  audio.setPitch(ch, GetParam().asked);
  EXPECT_DOUBLE_EQ(audio.pitch(ch), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Pitches, PitchClamp,
                         ::testing::Values(PitchCase{0.0, 0.01}, PitchCase{-2.0, 0.01},
                                           PitchCase{0.5, 0.5}, PitchCase{8.0, 8.0},
                                           PitchCase{20.0, 8.0}, PitchCase{NAN, 1.0}));

TEST_F(PlaybackTest, CallbacksMayPlayAgainOnTheirOwnChannel) {
  auto s = audio.loadSound(files.wav("track.wav", 400));
  int starts = 0;
  // The lambda reaches itself through a reference to chain, so chain and starts must outlive every
  // update that can call it.
  std::function<void(int, bool)> chain = [&](int ch, bool completed) {
    // The first play plus three restarts make four passes of 400 ms, the 1'600 used below.
    if (!completed || starts == 3) return;
    ++starts;
    // Getting ch back shows that the channel accepts a new sound while its own end callback is
    // still running.
    ASSERT_EQ(audio.play(s, {.channel = ch, .onComplete = chain}), ch);
  };
  audio.play(s, {.channel = 1, .onComplete = chain});
  // Each restart begins at the frame that saw the end, so allow a frame per link.
  runTo(1'600 + 3 * 1000.0 / 60.0);
  EXPECT_EQ(starts, 3);
  EXPECT_FALSE(audio.isChannelActive(1));
}

TEST_F(PlaybackTest, ACallbackThatThrowsLeavesTheOthersQueued) {
  auto s = audio.loadSound(files.wav("tone.wav", 100));
  audio.play(s, {.channel = 10, .onComplete = [](int, bool) { throw std::runtime_error("boom"); }});
  audio.play(s, recorded(11));
  // Both sounds end in this update. The exception leaves it before channel 11 has reported, and
  // that report must wait for the next update instead of being lost, so it is stamped 117.
  EXPECT_THROW(audio.update(100), std::runtime_error);
  EXPECT_TRUE(ended.empty());
  audio.update(117);
  EXPECT_EQ(ended, (std::vector<Ended>{{11, true, 117}}));
}

TEST_F(PlaybackTest, DestroyingAudioWithSoundsPlayingCallsNothing) {
  int calls = 0;
  {
    Audio local(log, {.tryDevice = false});
    auto s = local.loadSound(files.wav("tone.wav", 100));
    local.play(s, {.loops = -1, .onComplete = [&](int, bool) { ++calls; }});
    // This stop leaves an end callback waiting for an update that never comes, and the destructor
    // must drop it rather than deliver it.
    local.stop();
  }
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace qv::test
