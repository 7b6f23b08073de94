// Loading sounds and streams, and what a broken or missing file does.
#include "SilentAudioFixture.h"

#include <cstdint>
#include <vector>

#include "engine/audio/SoundFile.h"

namespace qv::test {
namespace {

using LoadTest = SilentAudio;

// Length is frames over rate: 750 ms at 8000 Hz is 6000 frames, which divides back to exactly 750.
TEST_F(LoadTest, DurationComesFromTheFramesAndRate) {
  auto wav = audio.loadSound(files.wav("a.wav", 750, 8000));
  auto stereo = audio.loadSound(files.wav("b.wav", 200, 44100, 2));
  auto ogg = audio.loadSound(files.ogg("c.ogg", 1'000, 22050));
  auto mp3 = audio.loadSound(files.mp3("d.mp3", 1'000, 22050));
  ASSERT_TRUE(wav && stereo && ogg && mp3);
  EXPECT_DOUBLE_EQ(wav->durationMs(), 750.0);
  EXPECT_EQ(wav->channels(), 1);
  EXPECT_EQ(stereo->channels(), 2);
  EXPECT_NEAR(ogg->durationMs(), 1'000.0, 1.0);
  EXPECT_NEAR(mp3->durationMs(), 1'000.0, 60.0);  // MP3 frames may pad the end
  EXPECT_FALSE(wav->isStream());
}

// Whole sounds are shared by path and not by content: b.wav is written with the same settings as
// a.wav and still gives another object.
TEST_F(LoadTest, TheSamePathGivesTheSameSound) {
  const auto path = files.wav("a.wav", 100);
  auto first = audio.loadSound(path);
  EXPECT_EQ(audio.loadSound(path), first);
  EXPECT_NE(audio.loadSound(files.wav("b.wav", 100)), first);
  // Every stream decodes on its own.
  auto s1 = audio.loadStream(path);
  auto s2 = audio.loadStream(path);
  ASSERT_TRUE(s1 && s2);
  EXPECT_NE(s1, s2);
  EXPECT_TRUE(s1->isStream());
}

// Files with more than two channels are mixed down to mono as they are read, chunk by chunk,
// after whatever the buffer already holds.
TEST_F(LoadTest, MoreThanTwoChannelsReadAsTheirMonoMix) {
  auto quad = SoundFile::open(files.wav("quad.wav", 100, 8000, 4), log);
  auto mono = SoundFile::open(files.wav("mono.wav", 100, 8000, 1), log);
  ASSERT_TRUE(quad && mono);
  EXPECT_EQ(quad->channels(), 1);
  // The two samples put in beforehand show that read appends: if it overwrote or cleared them, the
  // size or the comparison below would fail.
  std::vector<std::int16_t> mixed{7, 7}, plain{7, 7};
  // The 800 frames arrive as 300, 300 and 200, then 0 ends the loop, so the mix is checked across
  // chunk borders.
  while (quad->read(300, mixed) > 0) {
  }
  while (mono->read(300, plain) > 0) {
  }
  EXPECT_EQ(mixed.size(), 2u + 800u);
  EXPECT_EQ(mixed, plain) << "four equal channels mix to the same samples as one";
}

struct BadFile {
  const char* name;
  const char* bytes;  // nullptr: no file at all
};
// GoogleTest calls this to show the parameter; without it a failure would print the raw bytes of
// the struct.
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class BrokenFiles : public SilentAudio, public ::testing::WithParamInterface<BadFile> {};

// Playing the null sound must answer 0, report no end to the callback and leave channel 1 free.
TEST_P(BrokenFiles, AreLoggedAndPlayNothing) {
  const auto path = GetParam().bytes ? files.raw(GetParam().name, GetParam().bytes) : files.missing(GetParam().name);
  EXPECT_EQ(audio.loadSound(path), nullptr);
  EXPECT_EQ(audio.loadStream(path), nullptr);
  EXPECT_TRUE(log.contains(GetParam().name));
  EXPECT_EQ(audio.play(audio.loadSound(path), recorded()), 0);
  audio.update(100);
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(audio.findFreeChannel(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFiles,
                         ::testing::Values(BadFile{"gone.ogg", nullptr}, BadFile{"empty.wav", ""},
                                           BadFile{"text.ogg", "this is not a sound at all, just words"},
                                           BadFile{"header.wav", "RIFF\x24\x00\x00\x00WAVEfmt "}));

// The WAV is written with a length of 0 ms, so what is refused is the lack of frames.
TEST_F(LoadTest, AFileWithNoFramesIsRefused) {
  EXPECT_EQ(audio.loadSound(files.wav("silence.wav", 0)), nullptr);
  EXPECT_TRUE(log.contains("holds no audio"));
}

// 2000 ms at 100 Hz still holds 200 frames, so the rate is the reason for the refusal and not an
// empty file.
TEST_F(LoadTest, AnUnplayableRateIsRefused) {
  EXPECT_EQ(audio.loadSound(files.wav("slow.wav", 2'000, 100)), nullptr);
  EXPECT_TRUE(log.contains("unplayable rate of 100 Hz"));
}

// At 1000 Hz one frame is one millisecond, which keeps a file of just over ten minutes small. The
// limit applies to loading whole; a stream of the same path opens and reports its full length.
TEST_F(LoadTest, ALongPieceLoadsOnlyAsAStream) {
  const auto path = files.wav("long.wav", 601'000, 1000);
  EXPECT_EQ(audio.loadSound(path), nullptr);
  EXPECT_TRUE(log.contains("too long to load whole"));
  auto stream = audio.loadStream(path);
  ASSERT_TRUE(stream);
  EXPECT_DOUBLE_EQ(stream->durationMs(), 601'000.0);
}

// A null result must not be remembered for the path, or the file written afterwards under the same
// name would never load.
TEST_F(LoadTest, AFailedLoadIsTriedAgainNextTime) {
  const auto path = files.missing("later.wav");
  EXPECT_EQ(audio.loadSound(path), nullptr);
  files.wav("later.wav", 100);
  EXPECT_NE(audio.loadSound(path), nullptr);
}

}  // namespace
}  // namespace qv::test
