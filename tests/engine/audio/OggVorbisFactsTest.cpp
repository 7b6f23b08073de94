// The page reader gives a silent audio layer the same length, rate and channels as the
// decoder, and gives up (so the decoder is asked) on anything it cannot vouch for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/OggVorbisFacts.h"
#include "engine/audio/SoundFile.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/SoundFiles.h"
#include "tests/support/Harness.h"

namespace qv {
namespace {

// Reads the file unchanged in binary mode; one that cannot be opened gives an empty string.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OggVorbisFacts, AgreeWithTheDecoderOnWrittenFiles) {
  test::SoundFiles files;
  // The lengths run from a single millisecond to three seconds, over four rates and both channel
  // counts.
  struct Case { int ms, rate, channels; } cases[] = {
      {1, 22050, 1}, {250, 22050, 1}, {1000, 44100, 2}, {3000, 8000, 1}, {40, 48000, 2}};
  for (const auto& c : cases) {
    const std::string path = files.ogg("s" + std::to_string(c.ms) + "_" + std::to_string(c.channels) + ".ogg",
                                       c.ms, c.rate, c.channels);
    Log log;
    auto decoded = SoundFile::open(path, log);
    ASSERT_TRUE(decoded) << path;
    auto facts = readOggVorbisFacts(path);
    // Fatal, because the facts are dereferenced below.
    ASSERT_TRUE(facts) << path;
    EXPECT_EQ(facts->frames, decoded->frames()) << path;
    // The integer division drops a part frame: 1 ms at 22050 Hz is 22.05, so 22 frames are
    // expected.
    EXPECT_EQ(facts->frames, static_cast<std::int64_t>(c.ms) * c.rate / 1000) << path;
    EXPECT_EQ(facts->sampleRate, c.rate) << path;
    EXPECT_EQ(facts->fileChannels, c.channels) << path;
  }
}

TEST(OggVorbisFacts, AgreeWithTheDecoderOnEveryShippedSound) {
  const std::string share = test::shareDir();
  if (share.empty() || !std::filesystem::exists(share + "/sounds")) GTEST_SKIP() << "no generated assets";
  int checked = 0;
  // Walks the whole share directory, so an Ogg file outside sounds is checked too.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(share)) {
    if (entry.path().extension() != ".ogg") continue;
    Log log;
    auto decoded = SoundFile::open(entry.path().string(), log);
    ASSERT_TRUE(decoded) << entry.path();
    auto facts = readOggVorbisFacts(entry.path().string());
    ASSERT_TRUE(facts) << entry.path();
    EXPECT_EQ(facts->frames, decoded->frames()) << entry.path();
    EXPECT_EQ(facts->sampleRate, decoded->sampleRate()) << entry.path();
    // The facts give the channel count stored in the file, while the decoder mixes more than two
    // down to mono. A six-channel file would therefore count as 1 on both sides.
    EXPECT_EQ(facts->fileChannels == 2 ? 2 : 1, decoded->channels()) << entry.path();
    ++checked;
  }
  // Keeps the test from passing when the walk finds no Ogg file.
  EXPECT_GT(checked, 0);
}

TEST(OggVorbisFacts, GiveUpOnWhatTheyCannotVouchFor) {
  test::SoundFiles files;
  const std::string good = bytesOf(files.ogg("good.ogg", 500, 22050, 1));
  // Keeps the offsets used below, 40 and 58 from the start and 10 from the end, inside the file.
  ASSERT_GT(good.size(), 200u);
  std::string flipped = good;
  // One changed bit near the end leaves the size and page layout alone, so only the page's
  // checksum gives it away.
  flipped[flipped.size() - 5] = static_cast<char>(flipped[flipped.size() - 5] ^ 0x40);
  std::string firstFlipped = good;
  // Byte 40 lies in the first page, which takes 58 bytes: a 27-byte header, one length byte and
  // the 30-byte identification packet. It is the lowest byte of the sample rate, so a reader that
  // skipped the checksum would answer with a slightly wrong rate.
  firstFlipped[40] = static_cast<char>(firstFlipped[40] ^ 0x01);
  const struct { const char* name; std::string bytes; } cases[] = {
      {"empty", ""},
      {"text", "not a sound file, not even close to one"},
      {"truncated in its last page", good.substr(0, good.size() - 10)},
      {"a bit flipped in the last page", flipped},
      {"a bit flipped in the first page", firstFlipped},
      {"garbage after the last page", good + "trailing bytes"},
      {"the first page only", good.substr(0, 58)},
  };
  for (const auto& c : cases) {
    // Every case is saved with the .ogg extension, so the refusal has to come from the bytes and
    // not from the name.
    const std::string path = files.raw(std::string(c.name) + ".ogg", c.bytes);
    EXPECT_FALSE(readOggVorbisFacts(path)) << c.name;
  }
  EXPECT_FALSE(readOggVorbisFacts(files.wav("plain.wav", 100))) << "a WAV file is the decoder's";
  EXPECT_FALSE(readOggVorbisFacts(files.missing("nothing.ogg")));
}

}  // namespace
}  // namespace qv
