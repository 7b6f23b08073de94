// Character voices on the silent audio device: the theme table, the 50 ms guard per kind
// across themes, no clip twice in a row, missing themes and clips.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/runner/Engine.h"
#include "game/app/App.h"
#include "game/presentation/PositionalAudio.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/Voices.h"
#include "tests/support/Harness.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// A silent 16-bit mono WAV: the silent device reads only its header.
void writeVoiceWav(const fs::path& path, double ms) {
  // Sizes are worked out in whole samples first and doubled after the cast, so the byte count
  // stays even: 200 ms at 8000 Hz is 1600 samples, 3200 bytes.
  const std::uint32_t rate = 8000;
  const std::uint32_t bytes = static_cast<std::uint32_t>(rate * ms / 1000.0) * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size leaves out its own first 8 bytes: the 36 header bytes that follow, plus the
  // samples. Integers go out in the machine's byte order, so the file is right on a little-endian
  // host.
  out.write("RIFF", 4); u32(36 + bytes); out.write("WAVEfmt ", 8);
  // The format chunk: 16 bytes long, PCM, one channel, the rate, bytes per second, 2 bytes per
  // sample frame, 16 bits.
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  out.write("data", 4); u32(bytes);
  std::vector<char> zeros(bytes, 0);
  out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

// Numbers below 10 get a leading zero: jump 1 is "jump01", negative 10 is "negative10". The loader
// looks for the same names, as the "voices/09/jump01" log line shows.
std::string clipName(const std::string& kind, int n) {
  return kind + (n < 10 ? "0" : "") + std::to_string(n);
}

// Gives each test its own folder with the theme table and a full set of clips. SetUp stops short
// of creating the App, so a test can delete clips or rewrite the table first and then call
// start(), whose init reads what is left on disk.
class VoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers in the name keep test processes that run side by side out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("quorvel-voices-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_ / "docs");
    // The shipped theme table, and a silent clip for every count in it.
    fs::create_directories(root_ / "share" / "data");
    // A fatal failure here leaves SetUp at once; gtest then skips the test body but still runs
    // TearDown.
    ASSERT_FALSE(qv::test::sourceDir().empty()) << "QV_SOURCE_DIR is not set";
    fs::copy_file(fs::path(qv::test::sourceDir()) / "data" / "voiceThemes.json", root_ / "share" / "data" / "voiceThemes.json");
    std::string why;
    auto themes = Voices::readThemes((root_ / "share" / "data" / "voiceThemes.json").string(), why);
    ASSERT_TRUE(themes) << why;
    themes_ = *themes;
    for (const VoiceTheme& t : themes_) {
      fs::create_directories(root_ / "share" / "voices" / t.name);
      // Clips count from 1 up to and including the table's number, and a count of 0 writes none.
      // At 200 ms a clip outlasts the four-frame waits below but ends well within advance(400).
      for (const char* kind : Voices::kinds())
        for (int i = 1; i <= t.count(kind); ++i)
          writeVoiceWav(root_ / "share" / "voices" / t.name / (clipName(kind, i) + ".wav"), 200);
    }
  }
  // The App holds a reference to the harness's engine, so it goes first; the folder goes last,
  // when nothing runs on it. The error_code form keeps a failed removal from throwing.
  void TearDown() override {
    app_.reset();
    harness_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // May be called again within a test: each call builds a new engine and a new App, so the log,
  // the guard and the last clips start afresh.
  App& start() {
    app_.reset();  // an App of an earlier start goes before the engine it runs on
    harness_ = std::make_unique<qv::test::Harness>();
    AppConfig config;
    // The App alone is pointed at the test's folder; the engine's asset root stays at the harness
    // default.
    config.shareDir = (root_ / "share").string();
    app_ = std::make_unique<App>(harness_->engine(), config);
    app_->positionalAudio.install();
    app_->sounds.init();
    app_->voices.init();
    return *app_;
  }
  // Leaves only the first `keep` clips of a kind in a theme.
  void keepClips(const std::string& theme, const std::string& kind, int keep) {
    // Call it before start(), while the files are still unread. The table keeps its old count:
    // keepClips("02", "positive", 2) deletes clips 3 and 4, the table still says 4, and
    // clipCount() then reports 2.
    const VoiceTheme* t = nullptr;
    for (const VoiceTheme& each : themes_)
      if (each.name == theme) t = &each;
    // This leaves the helper but not the test that called it.
    ASSERT_NE(t, nullptr) << theme;
    for (int i = keep + 1; i <= t->count(kind); ++i)
      fs::remove(root_ / "share" / "voices" / theme / (clipName(kind, i) + ".wav"));
  }

  qv::test::Harness& h() { return *harness_; }
  qv::Audio& audio() { return harness_->engine().audio(); }

  fs::path root_;
  std::vector<VoiceTheme> themes_;
  std::unique_ptr<qv::test::Harness> harness_;
  std::unique_ptr<App> app_;
};

// The numbers are written out here, not taken from the copied table, so a change to
// data/voiceThemes.json has to be made here too.
TEST_F(VoicesTest, EveryThemeLoadsItsClipsOnce) {
  App& app = start();
  EXPECT_TRUE(app.voices.isInit());
  // The whole theme table: dead, jump, negative and positive clips of every theme.
  struct Case { const char* theme; std::size_t dead, jump, negative, positive; };
  const Case table[] = {
      {"01", 6, 5, 10, 4}, {"02", 3, 3, 4, 4},  {"03", 3, 6, 4, 4}, {"04", 6, 6, 8, 4},
      {"05", 3, 6, 6, 5},  {"06", 8, 3, 11, 4}, {"07", 6, 4, 8, 4}, {"08", 6, 3, 6, 4},
      {"09", 6, 3, 8, 4},  {"10", 4, 3, 7, 4},  {"11", 4, 3, 6, 4}, {"12", 3, 3, 6, 3},
      {"13", 3, 3, 8, 3},  {"14", 3, 3, 9, 3},  {"15", 3, 3, 7, 3}, {"16", 4, 3, 7, 4},
      {"17", 4, 3, 8, 5},  {"18", 4, 3, 5, 5},  {"micro", 6, 5, 10, 4},
  };
  // Equal sizes, with every row found by name below, also rule out a theme that this list does not
  // know.
  ASSERT_EQ(app.voices.themes().size(), std::size(table));
  for (const Case& c : table) {
    SCOPED_TRACE(c.theme);
    const VoiceTheme* t = app.voices.findTheme(c.theme);
    ASSERT_NE(t, nullptr);
    // count() is what the table promises and clipCount() what was really loaded; they agree when
    // no file is missing.
    EXPECT_EQ(t->count("dead"), static_cast<int>(c.dead));
    EXPECT_EQ(t->count("jump"), static_cast<int>(c.jump));
    EXPECT_EQ(t->count("negative"), static_cast<int>(c.negative));
    EXPECT_EQ(t->count("positive"), static_cast<int>(c.positive));
    EXPECT_EQ(app.voices.clipCount("dead", c.theme), c.dead);
    EXPECT_EQ(app.voices.clipCount("jump", c.theme), c.jump);
    EXPECT_EQ(app.voices.clipCount("negative", c.theme), c.negative);
    EXPECT_EQ(app.voices.clipCount("positive", c.theme), c.positive);
  }
  EXPECT_EQ(app.voices.findTheme("19"), nullptr);
  app.voices.init();  // a second call loads nothing again
  EXPECT_EQ(app.voices.clipCount("jump", "04"), 6u);
}

TEST_F(VoicesTest, TheGuardIsPerKindAcrossThemes) {
  App& app = start();
  // Sets the theme for requests that name none, such as the next one.
  app.voices.setTheme("04");
  EXPECT_GT(app.voices.playSound("jump"), 7);
  EXPECT_EQ(app.voices.playSound("jump", "micro"), 0) << "another theme, same kind, same frame";
  EXPECT_GT(app.voices.playSound("dead", "micro"), 7) << "another kind plays at once";
  // The steps of 50 and 1 ms below are worked out from this constant, so a changed guard stops the
  // test here.
  ASSERT_EQ(Voices::kRepeatGuardMs, 50);
  h().step(50);
  EXPECT_EQ(app.voices.playSound("jump", "11"), 0) << "exactly 50 ms later is still guarded";
  // The jump played at 0 ms was followed by refused requests at 0 and 50 ms. That one plays at 51
  // ms shows that a refused request does not restart the guard; otherwise the wait would be just 1
  // ms old.
  h().step(1);
  EXPECT_GT(app.voices.playSound("jump", "11"), 7) << "51 ms later plays";
}

TEST_F(VoicesTest, NoClipTwiceInARow) {
  keepClips("02", "positive", 2);
  keepClips("03", "positive", 1);
  App& app = start();
  ASSERT_EQ(app.voices.clipCount("positive", "02"), 2u);
  // init has already left a last clip for the kind, and even the first play in the loop must
  // differ from it.
  int previous = app.voices.lastClip("positive");
  for (int i = 0; i < 12; ++i) {
    // Four frames are about 67 ms, past the guard. Three would be 50 ms, which is still guarded.
    h().frames(4);
    ASSERT_GT(app.voices.playSound("positive", "02"), 0);
    const int now = app.voices.lastClip("positive");
    EXPECT_NE(now, previous) << "two clips alternate";
    EXPECT_TRUE(now == 1 || now == 2);
    previous = now;
  }
  // With a single clip there is no other to choose, so the rule gives way and clip 1 plays each
  // time.
  for (int i = 0; i < 3; ++i) {
    h().frames(4);
    EXPECT_GT(app.voices.playSound("positive", "03"), 0) << "one clip repeats";
    EXPECT_EQ(app.voices.lastClip("positive"), 1);
  }
  // A longer kind never repeats either, whichever theme played before.
  previous = app.voices.lastClip("negative");
  // The last clip is kept per kind, not per theme: after number 3 from "06", number 3 from "02" is
  // ruled out too. The result of playSound() needs no check, since a request that left the number
  // unchanged would fail the comparison.
  for (int i = 0; i < 40; ++i) {
    h().frames(4);
    app.voices.playSound("negative", i % 2 ? "06" : "02");
    EXPECT_NE(app.voices.lastClip("negative"), previous);
    previous = app.voices.lastClip("negative");
  }
}

TEST_F(VoicesTest, UnknownThemesAndMissingClipsPlayNothing) {
  // The table still lists "09", so its clips are expected but not found.
  fs::remove_all(root_ / "share" / "voices" / "09");
  App& app = start();
  struct Case { const char* kind; const char* theme; };
  for (auto c : {Case{"jump", "99"}, Case{"jump", ""}, Case{"jump", "09"}, Case{"shout", "04"}}) {
    // Waits out the guard, so that a 0 below comes from the missing clip and not from an earlier
    // request of the same kind.
    h().frames(4);
    EXPECT_EQ(app.voices.playSound(c.kind, c.theme), 0) << c.kind << "/" << c.theme;
    EXPECT_FALSE(app.voices.existsInTheme(c.kind, c.theme)) << c.kind << "/" << c.theme;
  }
  EXPECT_TRUE(h().engine().log().contains("NO SOUND FOR voices/09/jump01"));
  app.voices.loadInSounds("99");  // not in the table: nothing to load, nothing breaks
  EXPECT_FALSE(app.voices.existsInTheme("jump", "99"));
  app.voices.setTheme("05");
  EXPECT_TRUE(app.voices.existsInTheme("positive"));
}

TEST_F(VoicesTest, SoundEffectsOffStillMovesTheGuardAndTheLastClip) {
  App& app = start();
  app.env.gameSettings.sfx = false;
  const int before = app.voices.lastClip("dead");
  EXPECT_EQ(app.voices.playSound("dead", "06"), 0);
  // Tells the muted request from a guarded one: both return 0, but this one has drawn a new clip
  // number.
  EXPECT_NE(app.voices.lastClip("dead"), before);
  // No frame runs between the two requests, so the clock has not moved and the guard is still on.
  app.env.gameSettings.sfx = true;
  EXPECT_EQ(app.voices.playSound("dead", "06"), 0) << "the silent request started the guard";
  h().frames(4);
  EXPECT_GT(app.voices.playSound("dead", "06"), 0);
}

TEST_F(VoicesTest, UnloadKeepsOneThemeOrNone) {
  App& app = start();
  // The named theme is the one to keep; the others are dropped. With true as second argument, as
  // further down, the named one goes as well.
  app.voices.unloadSounds("07");
  EXPECT_TRUE(app.voices.existsInTheme("jump", "07"));
  EXPECT_FALSE(app.voices.existsInTheme("jump", "08"));
  app.voices.loadInSounds("08");  // can be loaded again
  EXPECT_TRUE(app.voices.existsInTheme("jump", "08"));
  app.voices.unloadSounds("07", true);
  EXPECT_FALSE(app.voices.existsInTheme("jump", "07"));
}

TEST_F(VoicesTest, AClipStillPlayingSurvivesItsUnload) {
  App& app = start();
  const int channel = app.voices.playSound("dead", "01");
  ASSERT_GT(channel, 0);
  app.voices.unloadSounds("", true);
  EXPECT_TRUE(audio().isChannelPlaying(channel));
  // 400 ms is twice the clip's length, so the channel has come to its own end by then.
  h().advance(400);
  EXPECT_FALSE(audio().isChannelActive(channel));
}

TEST_F(VoicesTest, ABrokenThemeTableIsLoggedAndLeavesTheCharactersSilent) {
  struct Case { const char* text; const char* why; };
  const Case cases[] = {
      {"", "parse error"},
      {R"({"themes": 3})", "no list of themes"},
      {R"({"themes": [{"dead": 1, "jump": 1, "negative": 1, "positive": 1}]})", "theme 1: no name"},
      {R"({"themes": [{"name": "01", "dead": 1, "jump": 1, "negative": 1}]})", "positive is not a count"},
      {R"({"themes": [{"name": "01", "dead": -1, "jump": 1, "negative": 1, "positive": 1}]})", "dead is not a count"},
      {R"({"themes": [{"name": "01", "dead": 100, "jump": 1, "negative": 1, "positive": 1}]})", "dead is not a count"},
      {R"({"themes": [{"name": "01", "dead": 1.5, "jump": 1, "negative": 1, "positive": 1}]})", "dead is not a count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // start() reads it.
    std::ofstream(root_ / "share" / "data" / "voiceThemes.json", std::ios::trunc) << c.text;
    App& app = start();
    EXPECT_TRUE(app.voices.themes().empty());
    EXPECT_TRUE(h().engine().log().contains(std::string("data/voiceThemes.json: ")));
    // Each case has a new engine and so a new log; a reason logged for an earlier case cannot
    // satisfy this check.
    EXPECT_TRUE(h().engine().log().contains(c.why)) << "the reason is logged";
    EXPECT_EQ(app.voices.playSound("jump", "01"), 0);
  }
  // 0 and 99 are counts.
  std::ofstream(root_ / "share" / "data" / "voiceThemes.json", std::ios::trunc)
      << R"({"themes": [{"name": "01", "dead": 0, "jump": 99, "negative": 1, "positive": 1}]})";
  App& app = start();
  ASSERT_EQ(app.voices.themes().size(), 1u);
  // Both ends of the range are accepted. The counts come from the table and not from the disk:
  // theme "01" has 5 jump files here, yet count() says 99.
  EXPECT_EQ(app.voices.findTheme("01")->count("dead"), 0);
  EXPECT_EQ(app.voices.findTheme("01")->count("jump"), 99);
}

// In a window the clips are loaded behind the frames once the first frame is on screen, so
// the game scene's init takes them without reading a file; it loads the same clips and draws
// the same random numbers as an init that loads everything itself. An init that comes
// before the loading is done loads the rest and the loading behind stops.
TEST_F(VoicesTest, InAWindowTheClipsAreLoadedBehindTheFramesAndInitTakesThem) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // Copied because setenv() may invalidate the pointer from getenv(). Afterwards the pointer just
  // tells whether the variable was set.
  const std::string savedDriver = driver ? driver : "";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a window, with nowhere to show it
  struct Seen {
    std::map<std::string, int> lastClip;
    std::map<std::string, std::size_t> clips;
  };
  enum class Way { InitAlone, LoadedFirst, InitMidway };
  // Runs one way of loading from start to end on its own engine and returns what could be
  // observed, for comparison between the ways.
  auto run = [&](Way way) {
    Seen seen;
    qv::EngineOptions eo;
    eo.headless = false;
    eo.softwareRenderer = true;
    // The same seed in each run makes the drawn clip numbers comparable.
    eo.seed = 7;
    eo.assetRoot = (root_ / "share").string();
    eo.dataDir = (root_ / "docs").string();
    qv::Engine engine(eo);
    // The empty result, with no clip counts, is how the caller learns that no window could be
    // opened.
    if (!engine.ok()) return seen;
    AppConfig config;
    config.shareDir = eo.assetRoot;
    App app(engine, config);
    app.positionalAudio.install();
    app.sounds.init();
    if (way != Way::InitAlone) {
      app.voices.loadBehind();
      EXPECT_TRUE(app.voices.loadingBehind());
      engine.frame();  // nothing before the first frame is on screen
      EXPECT_TRUE(app.voices.loadingBehind());
      engine.display().render();
      if (way == Way::LoadedFirst) {
        // The limit of 600 frames turns a loading that does not finish into a failed check instead
        // of a hang.
        for (int i = 0; i < 600 && app.voices.loadingBehind(); ++i) engine.frame();
        EXPECT_FALSE(app.voices.loadingBehind());
        // Every clip is in memory now: init reads no file.
        fs::rename(root_ / "share" / "voices", root_ / "share" / "voices-gone");
      } else {
        engine.frame();  // the files are looked for
        engine.frame();  // the first few loaded
        EXPECT_TRUE(app.voices.loadingBehind()) << "a frame's few milliseconds do not load 495 clips";
      }
    }
    app.voices.init();
    EXPECT_FALSE(app.voices.loadingBehind());
    // Puts the clips back for the next run, which reads them from disk.
    if (way == Way::LoadedFirst) fs::rename(root_ / "share" / "voices-gone", root_ / "share" / "voices");
    EXPECT_FALSE(engine.log().contains("NO SOUND FOR")) << "every clip is there";
    for (const VoiceTheme& t : themes_)
      for (const char* kind : Voices::kinds())
        seen.clips[t.name + "/" + kind] = app.voices.clipCount(kind, t.name);
    for (const char* kind : Voices::kinds()) seen.lastClip[kind] = app.voices.lastClip(kind);
    // And the clips after init: the same numbers drawn.
    for (int i = 0; i < 6; ++i) {
      // Six more draws from the 11 clips of "06", each after the guard has run out. A loading that
      // drew one random number too many or too few would shift this sequence.
      app.voices.playSound("negative", "06");
      seen.lastClip["negative after " + std::to_string(i)] = app.voices.lastClip("negative");
      engine.frame(); engine.frame(); engine.frame(); engine.frame();
    }
    return seen;
  };
  const Seen alone = run(Way::InitAlone);
  if (alone.clips.empty()) GTEST_SKIP() << "no window can be opened here";
  // Fixed counts for the reference run, since two runs that both loaded too little would still
  // compare equal.
  EXPECT_EQ(alone.clips.at("06/negative"), 11u);
  EXPECT_EQ(alone.clips.at("micro/dead"), 6u);
  for (Way way : {Way::LoadedFirst, Way::InitMidway}) {
    SCOPED_TRACE(way == Way::LoadedFirst ? "loaded before init" : "init midway through the loading");
    const Seen seen = run(way);
    EXPECT_EQ(seen.clips, alone.clips);
    EXPECT_EQ(seen.lastClip, alone.lastClip);
  }
  if (driver) setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace quorvel::test
