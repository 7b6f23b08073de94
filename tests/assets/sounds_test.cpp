// The generated sounds, music, voices and fonts: every file the game loads is there, decodes,
// has a sane length and never clips; loops join seamlessly.

#include <gtest/gtest.h>
#include <sndfile.hh>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Relies on the variable alone. Unset, it gives an empty path, which the callers take as a reason
// to skip.
fs::path soundsShareDir() {
  const char* dir = std::getenv("QV_SHARE_DIR");
  return dir ? fs::path(dir) : fs::path();
}

// Skips (rather than fails) in a build configured without generated assets.
#define REQUIRE_GENERATED_AUDIO()                                                        \
  do {                                                                                  \
    if (soundsShareDir().empty() || !fs::is_directory(soundsShareDir() / "sounds"))                 \
      GTEST_SKIP() << "no generated sounds under QV_SHARE_DIR (assets not built)";      \
  } while (0)

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// What the tests measure of a sound file. A default one, as decode returns on failure, has no
// samples, and its length, peak and offset all come out as 0 without dividing by zero.
struct Decoded {
  bool ok = false;
  int rate = 0;
  std::vector<float> samples;  // first channel
  // 88200 samples at 44100 a second give 2.0.
  double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }
  // Largest distance from zero on either side; full scale is 1.0, since libsndfile scales the
  // samples it reads as floats.
  float peak() const {
    float p = 0.0f;
    for (float v : samples) p = std::max(p, std::fabs(v));
    return p;
  }
  // Mean sample: a DC offset wastes headroom and thumps when the sound starts or stops.
  double dc() const {
    double sum = 0.0;
    for (float v : samples) sum += v;
    return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
  }
};

Decoded decode(const fs::path& path) {
  Decoded d;
  SndfileHandle file(path.string());
  // Turns away files that don't open, are empty or have no channel, leaving ok false. The buffer
  // size below relies on both numbers being positive.
  if (!file || file.frames() <= 0 || file.channels() < 1) return d;
  std::vector<float> interleaved(static_cast<std::size_t>(file.frames() * file.channels()));
  // readf counts frames, one sample per channel, and may return fewer than asked for. Only what
  // really arrived is copied, so the untouched rest of the buffer doesn't pass for silence.
  const sf_count_t got = file.readf(interleaved.data(), file.frames());
  // Channels alternate in the buffer, so stepping by their number picks the first: in stereo,
  // items 0, 2, 4 and so on.
  for (sf_count_t i = 0; i < got; ++i) d.samples.push_back(interleaved[static_cast<std::size_t>(i * file.channels())]);
  d.rate = file.samplerate();
  d.ok = got > 0;
  return d;
}

// The effect list the game loads: a base name and how many numbered variants (0: no number).
struct EffectRange {
  const char* base;
  int count;
};

// {"anvil", 3} stands for anvil01 to anvil03 and {"birds", 0} for plain birds. Names with the
// number in the middle, such as shred01Dry, can't be built that way and have their own entries.
const EffectRange kEffects[] = {
    {"anvil", 3}, {"anvilHit", 2}, {"ballHit", 3}, {"balloonCreak", 0}, {"birds", 0},
    {"blastBarrel", 3}, {"bomb", 2}, {"bounce", 3}, {"buff", 2}, {"burn", 3}, {"c_starMan", 0},
    {"camera", 0}, {"choir", 8}, {"countDown", 3}, {"explosion", 2}, {"fireworkLaunch", 3},
    {"fireworkExplode", 3}, {"freemium", 6}, {"flyLoop", 0}, {"mulperStartUp", 0},
    {"mulperRunning", 0}, {"laser", 3}, {"laserCharge", 2}, {"medal", 2}, {"multiplier", 2},
    {"musicStop", 6}, {"pickup", 3}, {"pickupAppear", 3}, {"pop", 3}, {"powerUp", 2},
    {"progress", 6}, {"reached", 0}, {"rocket", 3}, {"saw", 3}, {"sawBuff", 3}, {"shred", 2},
    {"shred01Dry", 0}, {"shred02Dry", 0}, {"shred03Dry", 0}, {"shred04Dry", 0}, {"sparkle", 2},
    {"splat", 3}, {"starMan", 0}, {"switchDown", 2}, {"switchUp", 2}, {"swoosh", 5},
    {"unlock", 5}, {"unlocked", 0}, {"unlockJingle", 0}, {"windowClean", 3}, {"woof", 0},
};

std::vector<std::string> effectNames() {
  std::vector<std::string> names;
  for (const EffectRange& r : kEffects) {
    // With a count of 0 the loop below doesn't run, so an entry gives either the bare name or the
    // numbered ones, never both.
    if (r.count == 0) names.emplace_back(r.base);
    for (int i = 1; i <= r.count; ++i) names.push_back(r.base + twoDigits(i));
  }
  return names;
}

// Two intros, nine instrumentals and one vocal track make the twelve names the music test asserts.
std::vector<std::string> musicNames(const std::string& prefix) {
  std::vector<std::string> names = {prefix + "musicIntro01", prefix + "musicIntro02"};
  for (int i = 1; i <= 9; ++i) names.push_back(prefix + "musicInstrumental0" + std::to_string(i));
  names.push_back(prefix + "musicVocals");
  return names;
}

// Played repeating, so their end must run straight into their start.
const char* const kLoopingEffects[] = {"saw01", "saw02", "saw03", "mulperRunning", "flyLoop",
                                       "birds", "starMan", "c_starMan"};

// The root of the mean square. count must not be 0, and from + count must stay within the samples,
// as neither is checked here. For 0.3 and -0.4 it gives the root of (0.09 + 0.16) / 2, about
// 0.354.
double rmsOf(const std::vector<float>& s, std::size_t from, std::size_t count) {
  double sum = 0.0;
  for (std::size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(count));
}

// A seam is clean when the jump from the last sample to the first is no bigger than the
// steps the signal itself takes elsewhere (drum onsets and noise included), and neither end
// has been faded out: a fade would be heard as a gap on every repeat.
void expectSeamless(const std::string& name, const Decoded& d) {
  // Makes sure there are steps to rank and first and last samples to compare. A file that didn't
  // decode has no samples and fails here. The assertion leaves only this function, so a caller's
  // loop goes on to the next sound.
  ASSERT_GT(d.samples.size(), 4096u) << name;
  std::vector<float> steps;
  for (std::size_t i = 1; i < d.samples.size(); ++i) steps.push_back(std::fabs(d.samples[i] - d.samples[i - 1]));
  // Position of the 99.9th percentile: of 10000 steps it picks number 9990 counting from zero,
  // with 9 behind it. Using that instead of the maximum keeps one stray click inside the sound
  // from excusing a click at the seam.
  const std::size_t rank = steps.size() * 999 / 1000;
  // Puts the wanted step in its sorted place without sorting the rest. It shuffles steps, which is
  // fine because their order isn't used again.
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(rank), steps.end());
  const float ordinaryStep = steps[rank];
  const float seam = std::fabs(d.samples.front() - d.samples.back());
  // The 0.02 floor keeps very smooth sounds from failing over a tiny jump. An ordinary step of
  // 0.04 allows a seam of 0.06, while one of 0.005 would allow only 0.0075 and gets 0.02 instead.
  EXPECT_LE(seam, std::max(0.02f, 1.5f * ordinaryStep)) << name << ": click where the loop joins";

  const std::size_t window = static_cast<std::size_t>(d.rate / 50);  // 20 ms
  // The ends are judged against the sound's own overall level, so a quiet loop isn't mistaken for
  // a faded one. Each end needs more than 3 percent of it.
  const double whole = rmsOf(d.samples, 0, d.samples.size());
  EXPECT_GT(rmsOf(d.samples, 0, window), 0.03 * whole) << name << ": faded in at the loop point";
  EXPECT_GT(rmsOf(d.samples, d.samples.size() - window, window), 0.03 * whole)
      << name << ": faded out at the loop point";
}

TEST(GeneratedEffects, EveryEffectDecodesWithSaneLengthAndNoClipping) {
  REQUIRE_GENERATED_AUDIO();
  for (const std::string& name : effectNames()) {
    const fs::path path = soundsShareDir() / "sounds" / (name + ".ogg");
    const Decoded d = decode(path);
    // Stops the test at the first file that is missing, while the checks below carry on, so one
    // run can list several bad sounds.
    ASSERT_TRUE(d.ok) << path << " is missing or does not decode";
    EXPECT_GE(d.seconds(), 0.015) << name;
    EXPECT_LE(d.seconds(), 10.0) << name;
    // A sample at full scale counts as clipped already, hence strictly below 1.0.
    EXPECT_LT(d.peak(), 1.0f) << name << " reaches 0 dBFS";
    EXPECT_GT(d.peak(), 0.05f) << name << " is (nearly) silent";
    EXPECT_LT(std::fabs(d.dc()), 0.01) << name << " has a DC offset";
  }
}

TEST(GeneratedEffects, LoopsJoinSeamlessly) {
  REQUIRE_GENERATED_AUDIO();
  for (const char* name : kLoopingEffects) {
    expectSeamless(name, decode(soundsShareDir() / "sounds" / (std::string(name) + ".ogg")));
  }
}

TEST(GeneratedMusic, EachStyleHasItsTwelveLoopingStreams) {
  REQUIRE_GENERATED_AUDIO();
  // The prefix tells the styles apart: "c_" gives c_musicIntro01, "x_" gives x_musicIntro01.
  for (const std::string prefix : {"", "c_", "x_"}) {
    const std::vector<std::string> names = musicNames(prefix);
    ASSERT_EQ(names.size(), 12u);
    for (const std::string& name : names) {
      const Decoded d = decode(soundsShareDir() / "sounds" / (name + ".ogg"));
      ASSERT_TRUE(d.ok) << name << " is missing or does not decode";
      EXPECT_GE(d.seconds(), 20.0) << name;
      EXPECT_LE(d.seconds(), 40.0) << name;
      EXPECT_LT(d.peak(), 1.0f) << name;
      EXPECT_GT(d.peak(), 0.1f) << name;
      EXPECT_LT(std::fabs(d.dc()), 0.01) << name << " has a DC offset";
      expectSeamless(name, d);
    }
    // Android plays this one instrumental over and over instead of the sequence.
    const Decoded android = decode(soundsShareDir() / "sounds" / (prefix + "musicInstrumental01_a.ogg"));
    ASSERT_TRUE(android.ok) << prefix << "musicInstrumental01_a";
    expectSeamless(prefix + "musicInstrumental01_a", android);
  }
}

// The voice themes and their clip counts per kind: dead, jump, negative, positive.
struct ThemeCounts {
  const char* theme;
  int dead, jump, negative, positive;
};

// The first row asks for dead01 to dead06, jump01 to jump05, negative01 to negative10 and
// positive01 to positive04 in the folder "01". No count is below 3, which the pitch test uses when
// it reads the first three clips of a kind.
const ThemeCounts kThemes[] = {
    {"01", 6, 5, 10, 4}, {"02", 3, 3, 4, 4}, {"03", 3, 6, 4, 4}, {"04", 6, 6, 8, 4},
    {"05", 3, 6, 6, 5},  {"06", 8, 3, 11, 4}, {"07", 6, 4, 8, 4}, {"08", 6, 3, 6, 4},
    {"09", 6, 3, 8, 4},  {"10", 4, 3, 7, 4}, {"11", 4, 3, 6, 4}, {"12", 3, 3, 6, 3},
    {"13", 3, 3, 8, 3},  {"14", 3, 3, 9, 3}, {"15", 3, 3, 7, 3}, {"16", 4, 3, 7, 4},
    {"17", 4, 3, 8, 5},  {"18", 4, 3, 5, 5}, {"micro", 6, 5, 10, 4},
};

// Fundamental (Hz) of the loudest 40 ms of a clip by the YIN method: the first lag whose
// cumulative-mean-normalised difference dips below a threshold. Robust against formants.
double pitchOf(const Decoded& d) {
  // At 48000 samples a second the window is 1920 samples and the longest lag 800, which sets the
  // lowest pitch it can find at 60 Hz.
  const std::size_t window = static_cast<std::size_t>(d.rate / 25);
  const std::size_t maxLag = static_cast<std::size_t>(d.rate / 60);
  // Too short for even one window plus the longest lag. 0.0 means "no pitch found", and callers
  // leave such clips out.
  if (d.samples.size() < window + maxLag + 1) return 0.0;
  std::size_t start = 0;
  double loudest = -1.0;
  // Moves on by a quarter window. The bound leaves room for the longest lag behind the window, so
  // d.samples[i + lag] below stays within the samples for whichever start is chosen.
  for (std::size_t s = 0; s + window + maxLag < d.samples.size(); s += window / 4) {
    const double e = rmsOf(d.samples, s, window);
    if (e > loudest) { loudest = e; start = s; }
  }
  double running = 0.0;
  for (std::size_t lag = 1; lag <= maxLag; ++lag) {
    double diff = 0.0;
    // Compares the window with itself shifted by lag. At a whole period the two nearly cancel, and
    // the sum drops.
    for (std::size_t i = start; i < start + window; ++i) {
      const double x = double(d.samples[i]) - d.samples[i + lag];
      diff += x * x;
    }
    running += diff;
    // Divides the difference by the mean of all differences up to this lag. Differences of 4, 6
    // and 0.5 give 0.5 * 3 / 10.5 = 0.14 at lag 3, which is below the threshold. The tiny floor
    // avoids dividing by zero.
    const double normalised = diff * static_cast<double>(lag) / std::max(running, 1e-12);
    // Very short lags look alike in any smooth sound, so at 48000 nothing up to lag 32 is
    // accepted, though they still count towards the running sum. Taking the first dip and not the
    // deepest avoids landing on two or three periods: lag 200 gives 240 Hz, lag 400 would give
    // 120.
    if (lag > static_cast<std::size_t>(d.rate / 1500) && normalised < 0.2) {
      return static_cast<double>(d.rate) / static_cast<double>(lag);
    }
  }
  return 0.0;
}

TEST(GeneratedVoices, EveryThemeHasEveryClipShortAndUnclipped) {
  REQUIRE_GENERATED_AUDIO();
  for (const ThemeCounts& t : kThemes) {
    const std::pair<const char*, int> kinds[] = {
        {"dead", t.dead}, {"jump", t.jump}, {"negative", t.negative}, {"positive", t.positive}};
    for (const auto& [kind, count] : kinds) {
      for (int n = 1; n <= count; ++n) {
        // For example voices/01/dead01.ogg.
        const fs::path path = soundsShareDir() / "voices" / t.theme / (std::string(kind) + twoDigits(n) + ".ogg");
        const Decoded d = decode(path);
        ASSERT_TRUE(d.ok) << path << " is missing or does not decode";
        EXPECT_GE(d.seconds(), 0.08) << path;
        EXPECT_LE(d.seconds(), 2.5) << path << ": an exclamation, not a speech";
        EXPECT_LT(d.peak(), 1.0f) << path;
        EXPECT_GT(d.peak(), 0.1f) << path;
      }
    }
  }
}

TEST(GeneratedVoices, MicroThemeSoundsHigherThanTheOthers) {
  REQUIRE_GENERATED_AUDIO();
  // Median pitch over a theme's first clips of every kind.
  auto themePitch = [](const std::string& theme) {
    std::vector<double> pitches;
    for (const char* kind : {"dead", "jump", "negative", "positive"}) {
      for (int n = 1; n <= 3; ++n) {
        const Decoded d = decode(soundsShareDir() / "voices" / theme / (std::string(kind) + twoDigits(n) + ".ogg"));
        // Clips that don't decode or show no clear pitch are left out, so the median rests on at
        // most 12 values.
        if (d.ok && pitchOf(d) > 0.0) pitches.push_back(pitchOf(d));
      }
    }
    if (pitches.empty()) return 0.0;
    std::sort(pitches.begin(), pitches.end());
    // With an even number this is the upper of the two middle values: the seventh of 12.
    return pitches[pitches.size() / 2];
  };
  // If no micro clip gives a pitch this is 0.0, which can't exceed any limit below, so the test
  // fails.
  const double micro = themePitch("micro");
  for (const char* theme : {"01", "03", "04", "09", "12"}) {
    // Asks for more than a fifth higher: against a theme at 250 Hz, micro has to lie above 300.
    EXPECT_GT(micro, 1.2 * themePitch(theme)) << "micro should be clearly higher than theme " << theme;
  }
}

TEST(GeneratedFonts, HandWrittenAndFallbackFontsShipWithLicences) {
  // Checks for the fonts folder itself and not through the macro, which looks for sounds.
  if (soundsShareDir().empty() || !fs::is_directory(soundsShareDir() / "fonts")) {
    GTEST_SKIP() << "no installed fonts under QV_SHARE_DIR (assets not built)";
  }
  struct FontFile {
    const char* name;
    const char* magic;  // first four bytes of the format
    const char* licence;
  };
  const FontFile fonts[] = {{"CuteHandWriting.otf", "OTTO", "CuteHandWriting-LICENSE.txt"},
                            {"CJKFallback.ttc", "ttcf", "CJKFallback-LICENSE.txt"}};
  for (const FontFile& f : fonts) {
    std::ifstream in(soundsShareDir() / "fonts" / f.name, std::ios::binary);
    ASSERT_TRUE(in) << f.name;
    // Zeroed first, so a file shorter than four bytes compares as wrong and not as leftover
    // memory.
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), f.magic) << f.name << " is not the expected font format";
    const fs::path licence = soundsShareDir() / "fonts" / f.licence;
    ASSERT_TRUE(fs::is_regular_file(licence)) << licence;
    // More than 100 bytes, so an empty or token licence file doesn't pass.
    EXPECT_GT(fs::file_size(licence), 100u) << licence;
  }
}

}  // namespace

// The generator keeps outputs whose recipe hash is unchanged. The tool is not a library, so
// its small cache class is compiled in here to be tested on its own.
#include "tools/assetgen/audio/BuildStamp.cpp"

namespace {

using assetgen::audio::BuildStamp;

// Gives each cache test a scratch folder with a sounds folder in it, like the tree the stamp's
// relative paths refer to.
class SoundCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes running side by side out of each other's folder.
    // Clearing it first removes what a broken-off run with the same number may have left.
    dir_ = fs::temp_directory_path() / ("qv_sound_cache_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sounds");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void writeOutput(const std::string& relative, const std::string& bytes = "OggS....") {
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the function returns. Without bytes to write it still creates an empty file.
    std::ofstream(dir_ / relative, std::ios::binary) << bytes;
  }
  fs::path stampFile() const { return dir_ / ".audio.hash"; }
  fs::path dir_;
};

TEST_F(SoundCacheTest, KeepsOnlyOutputsThatExistAndWereMadeByTheSameRecipe) {
  const auto hash = BuildStamp::hashOf("effect|woof|1");
  writeOutput("sounds/woof.ogg");
  writeOutput("sounds/empty.ogg", "");
  {
    BuildStamp stamp(stampFile());
    EXPECT_FALSE(stamp.isFresh("sounds/woof.ogg", hash)) << "nothing recorded yet";
    stamp.record("sounds/woof.ogg", hash);
    // Recorded but never written, which is how an output deleted after its run looks to the cache.
    stamp.record("sounds/gone.ogg", hash);
    stamp.record("sounds/empty.ogg", hash);
    ASSERT_TRUE(stamp.save());
  }
  // Reads the stamp back from disk, so the checks below cover what save wrote and not what the
  // first object still held in memory.
  const BuildStamp reloaded(stampFile());
  EXPECT_TRUE(reloaded.isFresh("sounds/woof.ogg", hash));
  EXPECT_FALSE(reloaded.isFresh("sounds/woof.ogg", BuildStamp::hashOf("effect|woof|2"))) << "recipe changed";
  EXPECT_FALSE(reloaded.isFresh("sounds/gone.ogg", hash)) << "output deleted since";
  EXPECT_FALSE(reloaded.isFresh("sounds/empty.ogg", hash)) << "a truncated output is remade";
}

TEST_F(SoundCacheTest, AGarbledStampMeansRemakingNotCrashing) {
  // The output exists and has content, so a refusal below can only come from the stamp text.
  writeOutput("sounds/woof.ogg");
  const auto hash = BuildStamp::hashOf("effect|woof|1");
  const std::string cases[] = {
      "",                                  // empty file
      "zzzz sounds/woof.ogg\n",            // not a hex hash
      "12ab\n",                            // no path
      std::string(5000, '\xff'),           // binary junk
      "99999999999999999999999 sounds/woof.ogg\n",  // hash out of range
  };
  for (const std::string& text : cases) {
    // Replaces the previous case's text and closes the file before the next line reads it.
    std::ofstream(stampFile(), std::ios::binary | std::ios::trunc) << text;
    const BuildStamp stamp(stampFile());
    EXPECT_FALSE(stamp.isFresh("sounds/woof.ogg", hash)) << "stamp text: " << text.substr(0, 40);
  }
}

TEST_F(SoundCacheTest, PathsWithSpacesSurviveTheRoundTrip) {
  writeOutput("sounds/two words.ogg");
  const auto hash = BuildStamp::hashOf("x");
  {
    BuildStamp stamp(stampFile());
    // The garbled lines in the test above show the form of a stamp line: a hash, a space, a path.
    // A reader that stopped at the next space would get only "sounds/two" here.
    stamp.record("sounds/two words.ogg", hash);
    ASSERT_TRUE(stamp.save());
  }
  EXPECT_TRUE(BuildStamp(stampFile()).isFresh("sounds/two words.ogg", hash));
}

}  // namespace
