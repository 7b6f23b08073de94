// Channel and master volumes, and fades on the game clock.
#include "SilentAudioFixture.h"

#include <functional>

namespace qv::test {
namespace {

using VolumeTest = SilentAudio;

TEST_F(VolumeTest, VolumesAreClampedAndStayWithTheChannel) {
  auto s = audio.loadSound(files.wav("tone.wav", 100));
  audio.setVolume(0.75, 2);
  audio.setVolume(1.5, 3);
  audio.setVolume(-1.0, 4);
  // Volumes are held between 0 and 1, and NaN, which no comparison would catch, counts as silence.
  // For pitch it falls back to 1.0 instead.
  audio.setVolume(NAN, 5);
  EXPECT_EQ(audio.volume(2), 0.75);
  EXPECT_EQ(audio.volume(3), 1.0);
  EXPECT_EQ(audio.volume(4), 0.0);
  EXPECT_EQ(audio.volume(5), 0.0);
  audio.play(s, {.channel = 2});
  // The sound ends on its own in this time, so the volume is seen to outlast both the end of one
  // sound and the start of the next.
  runTo(500);
  audio.play(s, {.channel = 2});
  EXPECT_EQ(audio.volume(2), 0.75);
}

// Channel 0 names the master volume here. A channel reports its own setting and not the product
// with the master, so 6 still answers 0.4 rather than 0.2.
TEST_F(VolumeTest, MasterIsChannelZeroAndLeavesChannelsAlone) {
  audio.setVolume(0.4, 6);
  audio.setVolume(0.5);
  EXPECT_EQ(audio.volume(), 0.5);
  EXPECT_EQ(audio.volume(0), 0.5);
  EXPECT_EQ(audio.volume(6), 0.4);
  audio.setVolume(3.0, 0);
  EXPECT_EQ(audio.volume(), 1.0);
}

struct FadePoint {
  double atMs;
  double volume;
};

TEST_F(VolumeTest, FadeToMovesInAStraightLineAndDoesNotStop) {
  auto s = audio.loadSound(files.wav("tone.wav", 100));
  const int ch = audio.play(s, recorded(1, -1));
  audio.update(1'000);
  audio.fadeTo(ch, 2'000, 0.0);
  // The fade runs from 1.0 at 1'000 to 0 at 3'000, so 1'500 gives 1 - 500 / 2'000 = 0.75. The
  // point at 9'000 checks that the value holds after the fade is over.
  for (const FadePoint p : {FadePoint{1'000, 1.0}, {1'500, 0.75}, {2'000, 0.5}, {2'999, 0.0005}, {3'000, 0.0}, {9'000, 0.0}}) {
    audio.update(p.atMs);
    EXPECT_NEAR(audio.volume(ch), p.volume, 1e-9) << "at " << p.atMs;
  }
  EXPECT_TRUE(audio.isChannelPlaying(ch)) << "fading to silence is not stopping";
  EXPECT_TRUE(ended.empty());
}

TEST_F(VolumeTest, FadeOutStopsAtItsEndAndLeavesTheVolumeAtZero) {
  auto s = audio.loadSound(files.wav("saw.wav", 100));
  const int ch = audio.play(s, recorded(0, -1));
  audio.setVolume(0.8, ch);
  // Half of the 500 ms takes 0.8 down to 0.4. Unlike fadeTo, reaching zero also stops the channel,
  // and the callback reports it as not completed.
  audio.fadeOut(ch, 500);
  audio.update(250);
  EXPECT_NEAR(audio.volume(ch), 0.4, 1e-9);
  EXPECT_TRUE(audio.isChannelPlaying(ch));
  audio.update(500);
  EXPECT_FALSE(audio.isChannelActive(ch));
  EXPECT_EQ(audio.volume(ch), 0.0);
  EXPECT_EQ(ended, (std::vector<Ended>{{ch, false, 500}}));
}

TEST_F(VolumeTest, FadeInRisesFromSilenceToTheChannelVolume) {
  auto s = audio.loadSound(files.wav("choir.wav", 3'000));
  audio.setVolume(0.6, 4);
  // Moving the clock first shows that the fade counts from the play: at 600 it is 500 ms in, 0.6 *
  // 0.5 = 0.3. Counted from 0 it would be 0.36.
  audio.update(100);
  const int ch = audio.play(s, {.channel = 4, .fadeInMs = 1'000});
  EXPECT_EQ(audio.volume(ch), 0.0);
  audio.update(600);
  EXPECT_NEAR(audio.volume(ch), 0.3, 1e-9);
  audio.update(1'100);
  EXPECT_NEAR(audio.volume(ch), 0.6, 1e-9);
  audio.update(2'000);
  EXPECT_NEAR(audio.volume(ch), 0.6, 1e-9);
}

// The choir fades in and the launch tap may stop it at any point: the channel must keep the
// volume the fade was heading for, or every early tap would make the next choir quieter.
TEST_F(VolumeTest, AFadeInCutShortLeavesTheChannelAtItsVolume) {
  auto choir = audio.loadSound(files.wav("choir.wav", 3'000));
  auto blip = audio.loadSound(files.wav("tone.wav", 100));
  audio.setVolume(0.6, 4);
  struct Cut {
    const char* how;
    std::function<void()> cut;
  };
  for (const Cut& c : {Cut{"stopped", [&] { audio.stop(4); }},
                       Cut{"replaced", [&] { audio.play(blip, {.channel = 4}); }}}) {
    audio.play(choir, {.channel = 4, .fadeInMs = 1'000});
    // At 300 of 1'000 ms the fade has reached 0.6 * 0.3 = 0.18, which is what the channel would be
    // left with if the cut did not restore 0.6. The time is relative because each round moves the
    // clock on.
    audio.update(audio.nowMs() + 300);
    c.cut();
    EXPECT_NEAR(audio.volume(4), 0.6, 1e-9) << c.how;
    audio.stop(4);
  }
  audio.play(choir, {.channel = 4, .fadeInMs = 1'000});
  audio.update(audio.nowMs() + 1'000);
  EXPECT_NEAR(audio.volume(4), 0.6, 1e-9) << "the next fade-in still reaches the channel volume";
}

TEST_F(VolumeTest, SettingTheVolumeEndsARunningFade) {
  auto s = audio.loadSound(files.wav("tone.wav", 100));
  const int ch = audio.play(s, recorded(0, -1));
  audio.fadeOut(ch, 1'000);
  audio.update(500);
  // The fade is halfway, at 0.5. Setting the volume must cancel the stop due at 1'000 as well as
  // the ramp, which is why the clock then runs well past it.
  audio.setVolume(1.0, ch);
  runTo(3'000);
  EXPECT_TRUE(audio.isChannelPlaying(ch));
  EXPECT_EQ(audio.volume(ch), 1.0);
}

TEST_F(VolumeTest, ANewSoundOnTheChannelCancelsAPendingFadeOut) {
  auto s = audio.loadSound(files.wav("tone.wav", 100));
  audio.play(s, recorded(3, -1));
  audio.fadeOut(3, 1'000);
  audio.update(500);
  // The new play drops the coming stop but keeps the 0.5 the fade had reached. A fade-in cut short
  // returns to its target instead.
  audio.play(s, recorded(3, -1));
  runTo(3'000);
  EXPECT_TRUE(audio.isChannelPlaying(3));
  EXPECT_NEAR(audio.volume(3), 0.5, 1e-9);
}

TEST_F(VolumeTest, ZeroLengthFadesApplyAtOnce) {
  auto s = audio.loadSound(files.wav("tone.wav", 100));
  const int ch = audio.play(s, recorded(0, -1));
  // A fade of no length takes effect inside the call, without an update. The end callback of the
  // fadeOut below still waits for one.
  audio.fadeTo(ch, 0, 0.25);
  EXPECT_EQ(audio.volume(ch), 0.25);
  audio.fadeOut(ch, 0);
  EXPECT_FALSE(audio.isChannelActive(ch));
  audio.update(1);
  EXPECT_EQ(ended, (std::vector<Ended>{{ch, false, 1}}));
}

TEST_F(VolumeTest, FadeOutOnChannelZeroStopsOnlyWhatPlays) {
  auto s = audio.loadSound(files.wav("tone.wav", 100));
  audio.play(s, recorded(1, -1));
  audio.play(s, recorded(8, -1));
  // Here channel 0 means every channel with a sound on it, not the master volume. Idle ones are
  // passed over, or they would be left silent for their next sound.
  audio.fadeOut(0, 200);
  audio.update(200);
  EXPECT_FALSE(audio.isChannelActive(1));
  EXPECT_FALSE(audio.isChannelActive(8));
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_EQ(audio.volume(20), 1.0) << "idle channels keep their volume";
}

TEST_F(VolumeTest, DistanceLowersOnlyBeyondTheReferenceDistance) {
  auto s = audio.loadSound(files.wav("tone.wav", 100));
  const int ch = audio.play(s);
  struct Case {
    Vec3f at;
    double gain;
  };
  // Rolloff 1, reference 2, maximum 4: ref / (ref + (d - ref)), d clamped to [2, 4].
  for (const Case c : {Case{{0.f, -1.f, 0.f}, 1.0}, {{1.f, 0.f, 0.f}, 1.0}, {{0.f, 3.f, 0.f}, 2.0 / 3.0},
                       {{0.f, 0.f, 4.f}, 0.5}, {{0.f, 40.f, 0.f}, 0.5}}) {
    audio.setSourcePosition(ch, c.at);
    EXPECT_NEAR(audio.distanceGain(ch), c.gain, 1e-6) << c.at.x << "," << c.at.y << "," << c.at.z;
  }
  // The source 3 away now gives 1 / (1 + 2 * (3 - 1)) = 1/5.
  audio.setDistanceModel({.rolloffFactor = 2.f, .referenceDistance = 1.f, .maxDistance = 10.f});
  audio.setSourcePosition(ch, {0.f, 3.f, 0.f});
  EXPECT_NEAR(audio.distanceGain(ch), 1.0 / 5.0, 1e-6);
  // Moving the listener onto the source makes the distance 0, which is raised to the reference
  // distance and gives full gain.
  audio.setListener({.position = {0.f, 3.f, 0.f}});
  EXPECT_NEAR(audio.distanceGain(ch), 1.0, 1e-6);
}

}  // namespace
}  // namespace qv::test
