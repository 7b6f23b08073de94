// What the sources sound like, sample by sample: OpenAL Soft's loopback device mixes only when
// asked, so a stream's output can be set beside the same sound decoded whole. The file and
// the device share one rate, so nothing is resampled and equal input mixes to equal output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SoundFiles.h"
#include "engine/audio/AlDevice.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/core/Log.h"

namespace qv::test {
namespace {

constexpr int kRate = 22050;
constexpr int kStep = 441;  // frames mixed between two updates: 20 ms

// One loopback device and the Audio on it, the clock advanced with the frames mixed.
class Mixed {
 public:
  Mixed() {
    std::string line;
    device_ = AlDevice::openLoopback(Audio::kChannels, kRate, line);
    if (device_) audio = std::make_unique<Audio>(log, device_);
  }
  bool ok() const { return audio && audio->hasDevice(); }

  // Mixes frames more of output onto out, updating the audio every step.
  void mix(int frames) {
    std::vector<float> step(kStep);
    while (frames > 0) {
      const int n = std::min(frames, kStep);
      device_->render(step.data(), n);
      out.insert(out.end(), step.begin(), step.begin() + n);
      mixed_ += n;
      frames -= n;
      audio->update(1000.0 * mixed_ / kRate);
    }
  }

  PlayOptions recorded(int channel, int loops = 0) {
    PlayOptions o;
    o.channel = channel;
    o.loops = loops;
    o.onComplete = [this](int, bool completed) { ended.push_back(completed); };
    return o;
  }

  Log log;
  std::unique_ptr<Audio> audio;
  std::vector<float> out;
  std::vector<bool> ended;

 private:
  std::shared_ptr<AlDevice> device_;
  long mixed_ = 0;
};

float peak(const std::vector<float>& v, std::size_t from, std::size_t to) {
  float p = 0.f;
  for (std::size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::abs(v[i]));
  return p;
}

// The first frame where a and b differ by more than rounding, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (std::abs(a[i] - b[i]) > 1e-5f) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

struct FileKind {
  const char* name;
  std::string (SoundFiles::*write)(const std::string&, int, int, int);
};
const FileKind kKinds[] = {{"wav", &SoundFiles::wav}, {"ogg", &SoundFiles::ogg}};

// 300 ms at 22050 Hz is 6615 frames: one whole quarter-second buffer of a stream and a short
// one, so each pass ends inside a buffer and the next begins in the same one.
constexpr int kTrackMs = 300;
constexpr long kTrackFrames = 6615;

TEST(OutputTest, AStreamLoopsAsTheWholeSoundDoesWithoutAGapOrARepeatedSampleAtTheSeam) {
  for (const FileKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    SoundFiles files;
    const std::string path = (files.*kind.write)(std::string("track.") + kind.name, kTrackMs, kRate, 1);
    std::vector<float> whole, streamed;
    {
      Mixed m;
      if (!m.ok()) GTEST_SKIP() << "no OpenAL loopback device here";
      auto sound = m.audio->loadSound(path);
      ASSERT_TRUE(sound);
      ASSERT_EQ(sound->frames(), kTrackFrames);
      ASSERT_EQ(m.audio->play(sound, m.recorded(8, 2)), 8);
      m.mix(3 * kTrackFrames + 2 * kStep);
      EXPECT_EQ(m.ended, std::vector<bool>{true});
      whole = m.out;
    }
    {
      Mixed m;
      auto stream = m.audio->loadStream(path);
      ASSERT_TRUE(stream);
      ASSERT_EQ(m.audio->play(stream, m.recorded(1, 2)), 1);
      m.mix(3 * kTrackFrames + 2 * kStep);
      EXPECT_EQ(m.ended, std::vector<bool>{true});
      EXPECT_EQ(stream->streamFrame(), 0);
      streamed = m.out;
    }
    // Three passes of sound, then silence.
    EXPECT_GT(peak(streamed, 0, kTrackFrames), 0.1f);
    EXPECT_GT(peak(streamed, 2 * kTrackFrames, 3 * kTrackFrames), 0.1f);
    EXPECT_EQ(peak(streamed, 3 * kTrackFrames, streamed.size()), 0.f);
    EXPECT_EQ(firstDifference(streamed, whole), -1) << "the stream differs from the whole sound there";
  }
}

TEST(OutputTest, AStreamForeverKeepsLoopingSeamlessly) {
  SoundFiles files;
  const std::string path = files.ogg("loop.ogg", kTrackMs, kRate, 1);
  std::vector<float> whole;
  {
    Mixed m;
    if (!m.ok()) GTEST_SKIP() << "no OpenAL loopback device here";
    m.audio->play(m.audio->loadSound(path), m.recorded(8, -1));
    m.mix(5 * kTrackFrames);
    whole = m.out;
  }
  Mixed m;
  auto stream = m.audio->loadStream(path);
  m.audio->play(stream, m.recorded(1, -1));
  m.mix(5 * kTrackFrames);
  EXPECT_TRUE(m.ended.empty());
  EXPECT_TRUE(m.audio->isChannelPlaying(1));
  EXPECT_EQ(firstDifference(m.out, whole), -1);
}

TEST(OutputTest, APausedStreamResumesWhereItWasAndAStoppedOneCarriesOnFromThere) {
  SoundFiles files;
  const std::string path = files.ogg("track.ogg", 500, kRate, 1);
  const long frames = 11025;
  std::vector<float> reference;
  {
    Mixed m;
    if (!m.ok()) GTEST_SKIP() << "no OpenAL loopback device here";
    m.audio->play(m.audio->loadStream(path), m.recorded(1));
    m.mix(frames + 2 * kStep);
    reference = m.out;
  }
  ASSERT_GT(peak(reference, 0, frames), 0.1f);

  Mixed m;
  auto stream = m.audio->loadStream(path);
  EXPECT_EQ(stream->streamFile(), nullptr) << "an idle stream keeps its decoder closed";
  m.audio->play(stream, m.recorded(1));
  EXPECT_NE(stream->streamFile(), nullptr);
  m.mix(10 * kStep);  // 200 ms
  m.audio->pause(1);
  m.mix(5 * kStep);  // 100 ms paused: silence
  EXPECT_EQ(peak(m.out, 10 * kStep, 15 * kStep), 0.f);
  m.audio->resume(1);
  m.mix(5 * kStep);  // on to 300 ms of the track
  m.audio->stop(1);
  EXPECT_EQ(stream->streamFrame(), 6615) << "stopped 300 ms into the track";
  EXPECT_EQ(stream->streamFile(), nullptr) << "the decoder closes with the channel";
  m.mix(3 * kStep);  // stopped: silence
  EXPECT_EQ(m.ended, std::vector<bool>{false});
  EXPECT_EQ(peak(m.out, 20 * kStep, 23 * kStep), 0.f);
  m.audio->play(stream, m.recorded(1));  // opened again, from where it stopped
  m.mix(frames - 6615 + 2 * kStep);
  EXPECT_EQ(m.ended, (std::vector<bool>{false, true}));

  // The heard track without the pause and the stop is the track played straight through.
  std::vector<float> heard(m.out.begin(), m.out.begin() + 10 * kStep);
  heard.insert(heard.end(), m.out.begin() + 15 * kStep, m.out.begin() + 20 * kStep);
  heard.insert(heard.end(), m.out.begin() + 23 * kStep, m.out.end());
  EXPECT_EQ(firstDifference(heard, reference), -1);
}

TEST(OutputTest, ABrokenOrVanishedStreamIsReportedAndSilent) {
  Mixed m;
  if (!m.ok()) GTEST_SKIP() << "no OpenAL loopback device here";
  SoundFiles files;

  // Not a sound at all: refused when loaded, with the file named.
  const std::string garbage = files.raw("garbage.ogg", std::string("OggS") + std::string(600, '\x5a'));
  EXPECT_EQ(m.audio->loadStream(garbage), nullptr);
  EXPECT_TRUE(m.log.contains("garbage.ogg"));

  // Loaded, then gone before it plays: it plays its length in silence and ends as it would.
  const std::string gone = files.ogg("gone.ogg", 200, kRate, 1);
  auto stream = m.audio->loadStream(gone);
  ASSERT_TRUE(stream);
  std::filesystem::remove(gone);
  EXPECT_EQ(m.audio->play(stream, m.recorded(1)), 1);
  EXPECT_TRUE(m.log.contains("'" + gone + "' plays silently"));
  m.mix(4410 + 2 * kStep);  // 200 ms and two steps
  EXPECT_EQ(peak(m.out, 0, m.out.size()), 0.f);
  EXPECT_EQ(m.ended, std::vector<bool>{true});
  EXPECT_FALSE(m.audio->isChannelActive(1));
}

TEST(OutputTest, ASoundLoadedOnDemandIsDecodedAtItsFirstPlayAndSoundsTheSame) {
  SoundFiles files;
  const std::string path = files.ogg("clip.ogg", kTrackMs, kRate, 1);
  std::vector<float> whole;
  {
    Mixed m;
    if (!m.ok()) GTEST_SKIP() << "no OpenAL loopback device here";
    m.audio->play(m.audio->loadSound(path), m.recorded(8));
    m.mix(kTrackFrames + 2 * kStep);
    whole = m.out;
  }
  Mixed m;
  auto clip = m.audio->loadSoundOnDemand(path);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames(), kTrackFrames);
  EXPECT_EQ(clip->buffer(), nullptr) << "nothing decoded before it plays";
  EXPECT_EQ(m.audio->loadSound(path), clip) << "one sound for one path";
  EXPECT_EQ(m.audio->play(clip, m.recorded(8)), 8);
  EXPECT_NE(clip->buffer(), nullptr);
  m.mix(kTrackFrames + 2 * kStep);
  EXPECT_EQ(m.ended, std::vector<bool>{true});
  EXPECT_GT(peak(m.out, 0, kTrackFrames), 0.1f);
  EXPECT_EQ(firstDifference(m.out, whole), -1);

  // Gone before its first play: logged, silent for its length, and ended as it would.
  const std::string gone = files.wav("gone.wav", 200, kRate, 1);
  auto lost = m.audio->loadSoundOnDemand(gone);
  ASSERT_TRUE(lost);
  std::filesystem::remove(gone);
  m.out.clear();
  m.ended.clear();
  EXPECT_EQ(m.audio->play(lost, m.recorded(9)), 9);
  EXPECT_TRUE(m.log.contains("'" + gone + "' plays silently"));
  m.mix(4410 - kStep);
  EXPECT_TRUE(m.audio->isChannelActive(9));
  m.mix(2 * kStep);
  EXPECT_EQ(m.ended, std::vector<bool>{true});
  EXPECT_EQ(peak(m.out, 0, m.out.size()), 0.f);
}


// The same sound decoded whole, played on channel 8 with these loops, mixed for frames.
std::vector<float> decodedWhole(const std::string& path, int loops, int frames) {
  Mixed m;
  m.audio->setDecodedWholeUpToMs(1e9);
  auto sound = m.audio->loadSound(path);
  EXPECT_TRUE(sound && sound->buffer());
  m.audio->play(sound, m.recorded(8, loops));
  m.mix(frames);
  return m.out;
}

TEST(OutputTest, ASoundLongerThanTheLimitIsNotHeldDecodedAndSoundsTheSameFromItsFirstSample) {
  SoundFiles files;
  const std::string path = files.ogg("long.ogg", kTrackMs, kRate, 1);
  {
    Mixed m;
    if (!m.ok()) GTEST_SKIP() << "no OpenAL loopback device here";
  }
  struct Case {
    int loops;
    int frames;
    std::vector<bool> ended;
  };
  const Case cases[] = {
      {0, static_cast<int>(kTrackFrames) + 2 * kStep, {true}},
      {2, 3 * static_cast<int>(kTrackFrames) + 2 * kStep, {true}},
      {-1, 5 * static_cast<int>(kTrackFrames), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("loops " + std::to_string(c.loops));
    const std::vector<float> whole = decodedWhole(path, c.loops, c.frames);
    Mixed m;
    m.audio->setDecodedWholeUpToMs(299);
    auto sound = m.audio->loadSound(path);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->playsFromFile());
    EXPECT_EQ(sound->buffer(), nullptr) << "nothing is held decoded";
    EXPECT_EQ(sound->frames(), kTrackFrames);
    EXPECT_EQ(m.audio->loadSound(path), sound) << "one sound for one path";
    ASSERT_EQ(m.audio->play(sound, m.recorded(8, c.loops)), 8);
    m.mix(c.frames);
    EXPECT_EQ(m.ended, c.ended);
    EXPECT_GT(peak(m.out, 0, kStep), 0.1f) << "heard in the first mix after the play";
    EXPECT_EQ(firstDifference(m.out, whole), -1) << "differs from the decoded sound there";
    EXPECT_EQ(sound->buffer(), nullptr) << "nor is it kept decoded after a play";
  }
}

TEST(OutputTest, ASoundPlayedFromItsFileOnTwoChannelsAtOnceIsHeardTwiceOverAndRewinds) {
  SoundFiles files;
  const std::string path = files.ogg("long.ogg", kTrackMs, kRate, 1);
  {
    Mixed m;
    if (!m.ok()) GTEST_SKIP() << "no OpenAL loopback device here";
  }
  const int frames = static_cast<int>(kTrackFrames) + 2 * kStep;
  const std::vector<float> once = decodedWhole(path, 0, frames);
  Mixed m;
  m.audio->setDecodedWholeUpToMs(0);
  auto sound = m.audio->loadSound(path);
  ASSERT_TRUE(sound && sound->playsFromFile());
  ASSERT_EQ(m.audio->play(sound, m.recorded(8)), 8);
  ASSERT_EQ(m.audio->play(sound, m.recorded(9)), 9) << "a decoder of its own for each play";
  m.mix(frames);
  EXPECT_EQ(m.ended, (std::vector<bool>{true, true}));
  ASSERT_EQ(m.out.size(), once.size());
  std::vector<float> half(m.out.size());
  for (std::size_t i = 0; i < half.size(); ++i) half[i] = m.out[i] / 2;
  EXPECT_EQ(firstDifference(half, once), -1);

  // Rewound 200 ms in: from its first sample again, as the decoded sound is.
  m.out.clear();
  m.ended.clear();
  ASSERT_EQ(m.audio->play(sound, m.recorded(8)), 8);
  m.mix(10 * kStep);
  m.audio->rewind(8);
  m.mix(frames);
  EXPECT_EQ(m.ended, std::vector<bool>{true});
  const std::vector<float> afterRewind(m.out.begin() + 10 * kStep, m.out.end());
  EXPECT_EQ(firstDifference(afterRewind, once), -1);
}

TEST(OutputTest, SoundsUpToOneSecondAreHeldDecodedAndLongerOnesPlayFromTheirFile) {
  SoundFiles files;
  const std::string exactly = files.ogg("one.ogg", 1000, kRate, 1);
  const std::string longer = files.ogg("longer.ogg", 1001, kRate, 1);
  Mixed m;
  if (!m.ok()) GTEST_SKIP() << "no OpenAL loopback device here";
  auto kept = m.audio->loadSound(exactly);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->playsFromFile());
  EXPECT_NE(kept->buffer(), nullptr);
  auto fromFile = m.audio->loadSound(longer);
  ASSERT_TRUE(fromFile);
  EXPECT_TRUE(fromFile->playsFromFile());
  EXPECT_EQ(fromFile->buffer(), nullptr);
  // Loaded on demand (the voices), a sound is decoded whole at its first play whatever its length.
  auto voice = m.audio->loadSoundOnDemand(files.ogg("voice.ogg", 1001, kRate, 1));
  ASSERT_TRUE(voice);
  EXPECT_FALSE(voice->playsFromFile());
}

// The same Ogg file with every audio packet's bytes set to 0xFF and each page's checksum made
// good again: the pages, the headers and the length read as before, but no packet is audio.
std::string withAudioGarbled(const std::string& ogg) {
  auto crc = [](const std::string& page) {
    std::uint32_t c = 0;
    for (unsigned char byte : page) {
      c ^= static_cast<std::uint32_t>(byte) << 24;
      for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ 0x04c11db7u : c << 1;
    }
    return c;
  };
  std::string out = ogg;
  int packetsEnded = 0;  // the first three are the headers
  for (std::size_t at = 0; at + 27 <= out.size() && out.compare(at, 4, "OggS") == 0;) {
    const auto segments = static_cast<unsigned char>(out[at + 26]);
    std::size_t body = at + 27 + segments, length = 0;
    const bool audio = packetsEnded >= 3;
    for (std::size_t i = 0; i < segments; ++i) {
      const auto lacing = static_cast<unsigned char>(out[at + 27 + i]);
      length += lacing;
      if (lacing < 255) ++packetsEnded;
    }
    if (audio) {
      std::fill(out.begin() + static_cast<long>(body), out.begin() + static_cast<long>(body + length), '\xff');
      std::string page = out.substr(at, body + length - at);
      std::fill(page.begin() + 22, page.begin() + 26, '\0');
      const std::uint32_t sum = crc(page);
      for (int i = 0; i < 4; ++i) out[at + 22 + i] = static_cast<char>((sum >> (8 * i)) & 0xff);
    }
    at = body + length;
  }
  return out;
}

TEST(OutputTest, ALongSoundWhoseHeaderReadsButWhoseAudioDoesNotIsRefusedAtLoadWithItsName) {
  Mixed m;
  if (!m.ok()) GTEST_SKIP() << "no OpenAL loopback device here";
  SoundFiles files;
  const std::string good = files.ogg("good.ogg", 1500, kRate, 1);
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string garbled = files.raw("garbled.ogg", withAudioGarbled(bytes));
  auto fine = m.audio->loadSound(good);
  ASSERT_TRUE(fine);
  EXPECT_TRUE(fine->playsFromFile());
  EXPECT_EQ(m.audio->loadSound(garbled), nullptr);
  EXPECT_TRUE(m.log.contains("Audio: sound '" + garbled + "'")) << m.log.recent().front();
}

TEST(OutputTest, ASoundPlayedFromAFileGoneSinceItLoadedIsLoggedSilentAndEndsOnTime) {
  Mixed m;
  if (!m.ok()) GTEST_SKIP() << "no OpenAL loopback device here";
  m.audio->setDecodedWholeUpToMs(0);
  SoundFiles files;
  const std::string gone = files.ogg("gone.ogg", 200, kRate, 1);
  auto sound = m.audio->loadSound(gone);
  ASSERT_TRUE(sound && sound->playsFromFile());
  std::filesystem::remove(gone);
  EXPECT_EQ(m.audio->play(sound, m.recorded(3)), 3);
  EXPECT_TRUE(m.log.contains("Audio: sound '" + gone + "' plays silently"));
  m.mix(4410 - kStep);
  EXPECT_TRUE(m.audio->isChannelActive(3));
  m.mix(2 * kStep);
  EXPECT_EQ(m.ended, std::vector<bool>{true});
  EXPECT_FALSE(m.audio->isChannelActive(3));
  EXPECT_EQ(peak(m.out, 0, m.out.size()), 0.f);
}

}  // namespace
}  // namespace qv::test
