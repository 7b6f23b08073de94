// The sound module on the silent audio device: the set, the reserved channels, the repeat
// guard, the music sequence over many track ends (driven by the game clock), the birds, the
// positional wrapper's clamps and the haptic tap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/runner/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/FakeServices.h"
#include "game/app/App.h"
#include "game/gameplay/Gameplay.h"
#include "game/presentation/Bzzt.h"
#include "game/presentation/PositionalAudio.h"
#include "game/presentation/Sounds.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/GameFixture.h"
#include "tests/support/Harness.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// A silent 16-bit mono WAV of that length: the silent device only reads its header.
void writeWav(const fs::path& path, double ms) {
  // The numbers go out as raw bytes in the machine's own order, while WAV fields are
  // little-endian, so this writer relies on a little-endian host.
  const std::uint32_t rate = 8000;
  // For 90 ms this gives 8000 * 90 / 1000 = 720 frames, so 1440 bytes of samples at two bytes
  // each.
  const std::uint32_t frames = static_cast<std::uint32_t>(rate * ms / 1000.0);
  const std::uint32_t bytes = frames * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size counts what follows its own field: 4 bytes of "WAVE", 24 of format chunk and 8
  // of data header make 36, plus the samples.
  out.write("RIFF", 4); u32(36 + bytes); out.write("WAVEfmt ", 8);
  // Format chunk: 16 bytes long, PCM, one channel, the rate, bytes per second, two bytes per
  // frame, 16 bits per sample. The sizes must agree with the two-byte frames counted above.
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  out.write("data", 4); u32(bytes);
  std::vector<char> zeros(bytes, 0);
  out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

constexpr double kTrackMs = 90;    // every music track: a little over five frames
constexpr double kEffectMs = 1000;

// A fresh App on the virtual clock, over a share folder of short stand-in sounds.
class SoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two random numbers in the folder name keep tests that run at the same time out of each
    // other's files.
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("quorvel-sounds-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_ / "share" / "sounds");
    fs::create_directories(root_ / "docs");
    // The set is asked for with the Android cuts included, so the same folder serves a start on
    // either platform.
    for (const SoundEntry& e : Sounds::soundSet(true)) {
      // The birds are streamed like the music but are no track of the sequence, so they get the
      // longer effect length.
      const bool music = e.stream && e.name != "birds";
      writeWav(root_ / "share" / "sounds" / (e.name + ".wav"), music ? kTrackMs : kEffectMs);
    }
  }
  // The App goes before the engine it runs on, and the files go last, once nothing can be
  // streaming from them. The error code keeps a failed removal from throwing.
  void TearDown() override {
    app_.reset();
    harness_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Builds harness, log sink, App and sound set in that order and may be called more than once in
  // a test. It does not clear `tracks`, so a test that starts again and counts tracks clears them
  // itself.
  App& start(qv::PlatformKind platform = qv::PlatformKind::Desktop) {
    qv::test::HarnessOptions o;
    o.platform = platform;
    app_.reset();  // an App of an earlier start goes before the engine it runs on
    harness_ = std::make_unique<qv::test::Harness>(o);
    // The sink is in place before the App exists, so even the first track is caught. "Music: " is
    // 7 characters long, so "Music: musicIntro01" is kept as "musicIntro01".
    harness_->engine().log().addSink([this](const std::string& line) {
      if (line.rfind("Music: ", 0) == 0) tracks.push_back(line.substr(7));
    });
    AppConfig config;
    config.shareDir = (root_ / "share").string();
    config.makeServices = [this](const qv::DocumentsFolder& folder, qv::Log& log) {
      auto s = qv::PlatformServices::desktop(folder, log);
      auto fake = std::make_unique<qv::FakeHaptics>();
      // A plain pointer is kept for the tests while ownership moves into the services; each start
      // replaces it with the new fake.
      haptics = fake.get();
      s.haptics = std::move(fake);
      return s;
    };
    app_ = std::make_unique<App>(harness_->engine(), config);
    // The platform flags are set by hand ahead of init and loadSounds, so that the loading already
    // runs under the platform asked for.
    app_->env.Platform.android = platform == qv::PlatformKind::Android;
    app_->env.Platform.simulator = platform == qv::PlatformKind::Simulator;
    app_->gameVars.sessionPlays = 1;  // a plain run: not a chiptune one
    app_->positionalAudio.install();
    app_->sounds.init();
    app_->sounds.loadSounds();
    return *app_;
  }

  // Frames until `count` tracks have started in all (or a generous limit passes).
  void untilTracks(std::size_t count) {
    // `count` is a total since the list was last empty, not a number of further tracks. The frame
    // limit turns a chain that has stopped into a failed check instead of an endless loop. The
    // assertion leaves only this helper; the calling test goes on.
    for (int i = 0; tracks.size() < count && i < 20000; ++i) harness_->frames(1);
    ASSERT_GE(tracks.size(), count);
  }

  qv::test::Harness& h() { return *harness_; }
  qv::Audio& audio() { return harness_->engine().audio(); }
  bool logged(const std::string& fragment) { return harness_->engine().log().contains(fragment); }

  fs::path root_;
  std::vector<std::string> tracks;  // every track started, in order
  qv::FakeHaptics* haptics = nullptr;
  std::unique_ptr<qv::test::Harness> harness_;
  // Declared after the harness, so it is also destroyed first when the fixture itself goes.
  std::unique_ptr<App> app_;
};

TEST_F(SoundsTest, TheSetIsLoadedWholeAndStreamedAsNamed) {
  App& app = start();
  const auto& table = app.sounds.table();
  // The files of the Android cuts are in the folder, so equal sizes show that they were left out
  // by choice and not for want of a file.
  EXPECT_EQ(table.size(), Sounds::soundSet(false).size()) << "the Android cuts load only there";
  for (const char* name : {"shred04Dry", "c_starMan", "freemium06", "woof", "x_musicVocals"})
    EXPECT_TRUE(table.count(name)) << name;
  for (const char* name : {"birds", "musicIntro01", "c_musicInstrumental09", "x_musicIntro02"})
    EXPECT_TRUE(app.sounds.handle(name)->isStream()) << name;
  // musicStop01 is loaded whole in spite of its name: streaming follows the entry in the set, not
  // the word "music".
  for (const char* name : {"starMan", "flyLoop", "mulperRunning", "musicStop01"})
    EXPECT_FALSE(app.sounds.handle(name)->isStream()) << name;
}

// sawBuff01 begins like saw01 and saw03 but stays .mp3 on Android, so a rule that looked only at
// the start of the name would fail here. Off Android the listed names come back as .mp3.
TEST_F(SoundsTest, FileExtensionsFollowThePlatform) {
  struct Case { const char* name; bool android; const char* ext; };
  for (auto c : {Case{"saw01", true, ".ogg"}, Case{"saw03", true, ".ogg"},
                 Case{"mulperRunning", true, ".wav"}, Case{"sawBuff01", true, ".mp3"},
                 Case{"saw01", false, ".mp3"}, Case{"mulperRunning", false, ".mp3"}})
    EXPECT_EQ(Sounds::extensionFor(c.name, c.android), c.ext) << c.name << c.android;
}

// In a window the set loads behind the frames, a few sounds a frame, and says so once done;
// the completion call comes 500 ms after the last sound. A sound asked for before then
// finishes the loading at once: the game always sees the whole set, as it does headless.
TEST_F(SoundsTest, InAWindowTheSetLoadsBehindTheFramesAndTheFirstUseFinishesIt) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // The value is copied before setenv, which may change or free the text getenv pointed to.
  // Afterwards the pointer only tells whether the variable was set at all.
  const std::string savedDriver = driver ? driver : "";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a window, with nowhere to show it
  // Each pass builds its own engine and App, so the second begins with nothing loaded. One lets
  // the frames do the loading, the other asks for a sound first.
  for (bool useEarly : {false, true}) {
    SCOPED_TRACE(useEarly ? "a sound used before the loading is done" : "frames only");
    qv::EngineOptions eo;
    eo.headless = false;
    eo.softwareRenderer = true;
    eo.assetRoot = (root_ / "share").string();
    eo.dataDir = (root_ / "docs").string();
    qv::Engine engine(eo);
    if (!engine.ok()) GTEST_SKIP() << "no window can be opened here";
    AppConfig config;
    config.shareDir = eo.assetRoot;
    App app(engine, config);
    app.sounds.init();
    // Below zero means the completion has not come yet; the waiting loop at the end of the pass
    // depends on it.
    double completedAt = -1;
    app.sounds.loadSounds([&] { completedAt = engine.clock().nowMs(); });
    EXPECT_TRUE(app.sounds.loadingBehind()) << "nothing is loaded before the first frame";
    if (useEarly) {
      // Asking for one handle finishes the entire set, not just that sound, which is why the
      // loading is over on the next line.
      EXPECT_TRUE(app.sounds.handle("woof")) << "the last effect of the set is there when first asked for";
      EXPECT_FALSE(app.sounds.loadingBehind());
    }
    if (!useEarly) {
      // Until a frame is on screen, frames load nothing: the splash waits for no sound.
      engine.frame();
      EXPECT_TRUE(app.sounds.loadingBehind());
      EXPECT_EQ(app.sounds.loadedCount(), 0u);
      engine.display().render();
    }
    double loadedAt = engine.clock().nowMs();
    // loadedAt is read again after each frame, so it ends as the time of the frame that finished
    // the loading. With the early use the body never runs, and the reading just above stands. The
    // limit of 600 frames keeps a stalled load from hanging the test.
    for (int i = 0; i < 600 && app.sounds.loadingBehind(); ++i) {
      engine.frame();
      loadedAt = engine.clock().nowMs();
    }
    EXPECT_FALSE(app.sounds.loadingBehind());
    EXPECT_EQ(app.sounds.table().size(), Sounds::soundSet(false).size());
    EXPECT_TRUE(engine.log().contains("loaded behind the first frame"));
    while (completedAt < 0 && engine.clock().nowMs() < loadedAt + 2000) engine.frame();
    // On the first frame at or after 500 ms past the moment the loading ended.
    EXPECT_GE(completedAt, loadedAt + 500);
    EXPECT_LT(completedAt, loadedAt + 500 + qv::kFrameMs);
  }
  if (driver) setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
}

TEST_F(SoundsTest, AMissingFileIsLoggedAndTheRestLoads) {
  // The folder is changed before start, because start reads it. One file is absent and the other
  // is there but unreadable as sound; both must end in the same log line.
  fs::remove(root_ / "share" / "sounds" / "woof.wav");
  std::ofstream(root_ / "share" / "sounds" / "pop01.wav") << "not a sound";
  App& app = start();
  EXPECT_TRUE(logged("NO SOUND FOR woof"));
  EXPECT_TRUE(logged("NO SOUND FOR pop01"));
  EXPECT_FALSE(app.sounds.handle("woof"));
  // A name without a sound gives 0, the same answer as any other play that did not happen.
  EXPECT_EQ(app.sounds.play("woof"), 0);
  // A channel above 7 shows that a neighbour of the broken files was loaded and got an unreserved
  // channel.
  EXPECT_GT(app.sounds.play("pop02"), 7);
}

TEST_F(SoundsTest, ReservedChannelsAreNamedOnlyAndTheMulperPlaysAtThreeQuarters) {
  App& app = start();
  EXPECT_EQ(audio().reservedChannels(), 7);
  EXPECT_DOUBLE_EQ(audio().volume(2), 0.75);
  EXPECT_DOUBLE_EQ(audio().volume(3), 0.75);
  // Channels 1 to 7 are held back, so a play that names no channel gets 8, the first one after
  // them.
  EXPECT_EQ(app.sounds.play("pop01"), 8);
  qv::PlayOptions onFive;
  // Naming a channel reaches a reserved one, and the result is the channel asked for.
  onFive.channel = 5;
  EXPECT_EQ(app.sounds.play("ballHit01", onFive), 5);
  EXPECT_EQ(app.sounds.play("woof", {.channel = 9}), 9);
}

// Counted from the first play, splat01 is accepted at 0, 31 and 62 ms and refused at 0, 30, 31 and
// 61. Had the refusal at 61 restarted the guard, the play at 62 would be only 1 ms behind it and
// refused too.
TEST_F(SoundsTest, TheRepeatGuardKeepsOneNameFromStacking) {
  App& app = start();
  ASSERT_EQ(Sounds::kRepeatGuardMs, 30);
  EXPECT_GT(app.sounds.play("splat01"), 0);
  EXPECT_EQ(app.sounds.play("splat01"), 0) << "same frame";
  EXPECT_GT(app.sounds.play("splat02"), 0) << "another name plays at once";
  h().step(30);
  EXPECT_EQ(app.sounds.play("splat01"), 0) << "exactly 30 ms later is still guarded";
  h().step(1);
  EXPECT_GT(app.sounds.play("splat01"), 0) << "31 ms later plays";
  EXPECT_EQ(app.sounds.play("splat01"), 0) << "the accepted play starts the guard again";
  h().step(30);
  EXPECT_EQ(app.sounds.play("splat01"), 0) << "a refused play does not move the guard";
  h().step(1);
  EXPECT_GT(app.sounds.play("splat01"), 0);
}

TEST_F(SoundsTest, NoFreeChannelSkipsEffectsButNotReservedChannelsOrMusic) {
  App& app = start();
  const auto names = Sounds::soundSet(false);
  int filled = 0;
  // Each filler has a different name, since the repeat guard would refuse the same one twice in a
  // frame. Endless loops keep the channels taken, and streamed entries are passed over. Only
  // accepted plays count, until all but the seven reserved channels are busy.
  for (const auto& e : names) {
    if (e.stream || filled == qv::Audio::kChannels - 7) continue;
    if (app.sounds.play(e.name, {.loops = -1})) ++filled;
  }
  ASSERT_EQ(filled, qv::Audio::kChannels - 7);
  h().frames(2);  // past the repeat guard of the names just used
  // A 0 can also come from the repeat guard, so the log line checked next is what proves that the
  // channels had run out.
  EXPECT_EQ(app.sounds.play("woof"), 0);
  EXPECT_TRUE(logged("### No channels available to play audio"));
  // A play that names its channel does not search for a free one, so a full set of ordinary
  // channels does not stop it. The music goes to channel 1 in the same way.
  EXPECT_EQ(app.sounds.play("choir01", {.channel = 4}), 4);
  app.sounds.playMusic();
  EXPECT_TRUE(audio().isChannelPlaying(1));
}

TEST_F(SoundsTest, SoundEffectsOffSilencesEffectsAndBirdsButNotMusic) {
  App& app = start();
  app.env.gameSettings.sfx = false;
  EXPECT_EQ(app.sounds.play("pop01"), 0);
  app.sounds.playBirds();
  // No channel is remembered for birds that never started, so a later stop would find nothing to
  // act on.
  EXPECT_FALSE(app.sounds.birds.has_value());
  app.sounds.playMusic();
  EXPECT_TRUE(audio().isChannelPlaying(1));
  EXPECT_EQ(app.sounds.currentTrack, "musicIntro01");
  EXPECT_TRUE(app.sounds.musicPlaying);
  // Turned back on, nothing of the silent time is owed.
  app.env.gameSettings.sfx = true;
  // The clock has not moved since this name was refused, so the refusal cannot have started its
  // repeat guard.
  EXPECT_GT(app.sounds.play("pop01"), 0);
}

TEST_F(SoundsTest, BirdsRunOnOneChannelUntilStopped) {
  App& app = start();
  app.sounds.playBirds();
  ASSERT_TRUE(app.sounds.birds.has_value());
  const int channel = *app.sounds.birds;
  // Moves past the 30 ms guard, so that the second call is answered by the loop already running
  // and not by a refused repeat.
  h().advance(100);
  app.sounds.playBirds();  // a second call keeps the loop it has
  EXPECT_EQ(app.sounds.birds, channel);
  // Three lengths of the birds' file: without looping, the channel would have fallen silent long
  // before.
  h().advance(3 * kEffectMs);
  EXPECT_TRUE(audio().isChannelPlaying(channel)) << "the loop repeats";
  app.sounds.stopBirds();
  EXPECT_FALSE(app.sounds.birds.has_value());
  EXPECT_FALSE(audio().isChannelActive(channel));
  app.sounds.stopBirds();  // nothing left to stop
}

TEST_F(SoundsTest, TheMenuRepeatsTheFirstIntroThenTheInstrumentalsRunAndWrap) {
  App& app = start();
  app.sounds.playMusic();
  untilTracks(4);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(tracks[i], "musicIntro01") << i;
  // The flag is read when a track ends, not when it is set: the fourth intro plays out, and the
  // fifth track is the first to differ.
  app.sounds.canContinue = true;  // the run is made ready
  untilTracks(5);
  EXPECT_EQ(tracks[4], "musicIntro02") << "the next change of track";
  // Then the instrumentals in turn, 1 to 9 and round again; now and then the vocals take one's
  // place (its number still counts).
  int vocals = 0;
  for (int k = 0; k < 30; ++k) {
    // Five intros came before, so round k waits for track 6 + k. The wait stops on the frame in
    // which that track starts, so musicNumber still belongs to it.
    untilTracks(6 + static_cast<std::size_t>(k));
    // k = 0 gives 1, k = 8 gives 9 and k = 9 gives 1 again. The number moves on even when the
    // vocals are heard in its place.
    const int expected = k % 9 + 1;
    EXPECT_EQ(app.sounds.musicNumber, expected) << k;
    const std::string& t = tracks.back();
    if (t == "musicVocals") {
      ++vocals;
    } else {
      EXPECT_EQ(t, "musicInstrumental0" + std::to_string(expected)) << k;
    }
    EXPECT_DOUBLE_EQ(audio().volume(1), 1.0);
  }
  // Where the vocals fall is left to chance, so only a loose bound is checked: up to nine in
  // thirty rounds pass.
  EXPECT_LT(vocals, 10);
}

TEST_F(SoundsTest, AfterAContinueTheVocalsComeSoonAndTheInstrumentalsGoOn) {
  App& app = start();
  app.sounds.canContinue = true;
  app.sounds.playMusic();
  untilTracks(3);  // second intro, two instrumentals
  app.sounds.canPlayVocals = true;  // a continue was granted
  const int numberBefore = app.sounds.musicNumber;
  // Counts the changes of track that did not bring the vocals; 0 means they came at the very next
  // one. The loop goes on to 12, but the check below accepts only the first eight changes. At an
  // even chance, eight misses in a row have odds of 1 in 256.
  std::size_t waited = 0;
  for (; waited < 12; ++waited) {
    untilTracks(tracks.size() + 1);
    if (tracks.back() == "musicVocals") break;
  }
  ASSERT_LT(waited, 8u) << "an even chance at each change of track";
  // The request is used up by the track that answers it, so one continue does not ask for the
  // vocals again and again.
  EXPECT_FALSE(app.sounds.canPlayVocals);
  EXPECT_EQ(app.sounds.plays, 2);
  // The instrumentals carry on in turn from where they were.
  const int numberAtVocals = app.sounds.musicNumber;
  EXPECT_GE(numberAtVocals, numberBefore);
  untilTracks(tracks.size() + 1);
  // The track after the vocals takes the next number, with the same wrap as before: 4 leads to 5,
  // and 9 leads to 1.
  EXPECT_EQ(app.sounds.musicNumber, numberAtVocals % 9 + 1);
  EXPECT_FALSE(app.sounds.canPlayVocals);
}

TEST_F(SoundsTest, TheStyleFollowsTheRunNumberAllBloodAndChristmas) {
  struct Case { int sessionPlays; bool allBlood, xmas; const char* prefix; bool chiptune; };
  // Runs 5, 10 and 15 are chiptune ones. With allBlood it turns round: run 5 is plain and run 6 is
  // chiptune. The xmas rows win over both, taking "x_" and leaving the chiptune flag down.
  const Case cases[] = {
      {1, false, false, "", false},    {4, false, false, "", false},
      {5, false, false, "c_", true},   {10, false, false, "c_", true},
      {15, false, false, "c_", true},  {5, true, false, "", false},
      {6, true, false, "c_", true},    {5, false, true, "x_", false},
      {6, true, true, "x_", false},
  };
  App& app = start();
  for (const Case& c : cases) {
    app.gameVars.sessionPlays = c.sessionPlays;
    app.env.gameSettings.allBlood = c.allBlood;
    app.env.gameSettings.xmas = c.xmas;
    // One App serves all the rows, so the sequence is put back to its start before each; otherwise
    // a row would depend on the one before it.
    app.sounds.resetMusicState();
    app.sounds.playMusic();
    EXPECT_EQ(app.sounds.currentTrack, std::string(c.prefix) + "musicIntro01")
        << c.sessionPlays << c.allBlood << c.xmas;
    EXPECT_EQ(app.sounds.chiptune, c.chiptune) << c.sessionPlays << c.allBlood << c.xmas;
    EXPECT_TRUE(audio().isChannelPlaying(1));
  }
}

// Run 5 has to raise the chiptune flag although channel 1 stays idle, so the choice of style must
// not hang on the music option.
TEST_F(SoundsTest, MusicOffPlaysNothingButTheStyleIsStillChosen) {
  App& app = start();
  app.env.gameSettings.audio = false;
  app.gameVars.sessionPlays = 5;
  app.sounds.playMusic();
  EXPECT_FALSE(audio().isChannelActive(1));
  EXPECT_FALSE(app.sounds.musicPlaying);
  EXPECT_TRUE(app.sounds.chiptune);
  EXPECT_TRUE(tracks.empty());
}

TEST_F(SoundsTest, OnAndroidEveryTrackIsTheStylesShortInstrumental) {
  // Without the cut, the full first instrumental stands in for it on each change of track.
  struct Case { int sessionPlays; bool haveCut; const char* track; };
  for (auto c : {Case{1, true, "musicInstrumental01_a"}, Case{5, true, "c_musicInstrumental01_a"},
                 Case{1, false, "musicInstrumental01"}}) {
    // The file stays gone for the rest of the test, so the case without the cut has to come last.
    // It is removed before start, which does the loading.
    if (!c.haveCut) fs::remove(root_ / "share" / "sounds" / "musicInstrumental01_a.wav");
    tracks.clear();
    App& app = start(qv::PlatformKind::Android);
    app.gameVars.sessionPlays = c.sessionPlays;
    app.sounds.playMusic();
    untilTracks(2);
    // On the desktop these two flags bring the second intro and the vocals. Here six more tracks
    // must pass without either having an effect.
    app.sounds.canContinue = true;
    app.sounds.canPlayVocals = true;
    untilTracks(8);
    for (const std::string& t : tracks) EXPECT_EQ(t, c.track);
    if (!c.haveCut) {
      EXPECT_TRUE(logged("NO SOUND FOR musicInstrumental01_a"));
    }
  }
}

TEST_F(SoundsTest, AStoppedTrackOrMusicOffEndsTheChain) {
  App& app = start();
  app.sounds.playMusic();
  untilTracks(2);
  // The flag does not cut off the track that is playing. It runs to its end, and only the start of
  // the next one is held back, so the count stays at 2.
  app.sounds.canPlayMusic = false;  // the music option switched off
  h().advance(5 * kTrackMs);
  EXPECT_EQ(tracks.size(), 2u);
  EXPECT_FALSE(audio().isChannelActive(1));

  app.sounds.resetMusicState();  // the next creation
  // Music is heard again after the reset although canPlayMusic was put down above, so the reset
  // has to lift that as well.
  app.sounds.playMusic();
  untilTracks(3);
  // Here the track is cut short, and its end must not be taken for a natural one that leads to the
  // next. The counters go back to 0 with it.
  app.sounds.stopMusicForTeardown();
  h().advance(5 * kTrackMs);
  EXPECT_EQ(tracks.size(), 3u) << "a stopped track does not start the next";
  EXPECT_EQ(app.sounds.plays, 0);
  EXPECT_EQ(app.sounds.musicNumber, 0);
}

TEST_F(SoundsTest, PausedMusicResumesWhereItWas) {
  App& app = start();
  app.sounds.playMusic();
  audio().pause(1);
  // Ten track lengths go by, so a pause that let the track run on would have brought further
  // entries in the list.
  h().advance(10 * kTrackMs);
  EXPECT_EQ(tracks.size(), 1u) << "a paused track does not end";
  app.sounds.resumeMusic();
  EXPECT_TRUE(audio().isChannelPlaying(1));
  untilTracks(2);
}

TEST_F(SoundsTest, RewindPutsEveryStyleBackToItsStart) {
  // Started as Android so that the short cut is in the set too; the other names are there on both
  // platforms.
  App& app = start(qv::PlatformKind::Android);
  for (const char* name : {"musicIntro01", "c_musicVocals", "x_musicInstrumental05",
                           "musicInstrumental01_a"}) {
    auto s = app.sounds.handle(name);
    ASSERT_TRUE(s) << name;
    // Frame 100 lies inside the 720 frames of a track, so each stream really stands away from its
    // start before the rewind.
    s->setStreamFrame(100);
  }
  // One of them stopped on its channel half way through.
  app.env.Platform.android = false;
  app.sounds.playMusic();
  h().advance(40);
  audio().stop(1);
  app.env.Platform.android = true;
  app.sounds.rewindMusic();
  for (const char* name : {"musicIntro01", "c_musicVocals", "x_musicInstrumental05",
                           "musicInstrumental01_a"})
    EXPECT_EQ(app.sounds.handle(name)->streamFrame(), 0) << name;
}

// start has already loaded the set without a callback; this second call only adds one. Headless,
// the loading ends inside the call, so the virtual clock can test the 500 ms to the millisecond.
TEST_F(SoundsTest, TheCompletionComes500MsAfterLoading) {
  App& app = start();
  int called = 0;
  app.sounds.loadSounds([&called] { ++called; });
  h().step(499);
  EXPECT_EQ(called, 0) << "499 ms";
  h().step(1);
  EXPECT_EQ(called, 1) << "500 ms";
}

TEST_F(SoundsTest, EndOfTrackAfterTheModuleIsGoneDoesNothing) {
  App& app = start();
  app.sounds.playMusic();
  // The track still ends on the running engine, so whatever waits for that end must not reach into
  // the destroyed App.
  app_.reset();  // the App goes first, the engine plays on
  h().advance(3 * kTrackMs);
  EXPECT_EQ(tracks.size(), 1u) << "no track started by a module that is gone";
}

// --- the positional wrapper ---

TEST(PositionalAudio, PanPlacesTheSourceOnAHalfCircleAndClamps) {
  // The pan is an angle, not a share of the width: 0.5 is 45 degrees from straight ahead, so x is
  // sqrt(0.5), about 0.707, and not 0.5. Values beyond -1 and 1 land on the ends.
  struct Case { double p; float x, y; };
  const float h = static_cast<float>(std::sqrt(0.5));
  for (auto c : {Case{-1, -1, 0}, Case{0, 0, -1}, Case{1, 1, 0}, Case{3, 1, 0}, Case{-7, -1, 0},
                 Case{0.5, h, -h}, Case{-0.5, -h, -h}}) {
    const qv::Vec3f v = PositionalAudio::panPosition(c.p);
    EXPECT_NEAR(v.x, c.x, 1e-6) << c.p;
    EXPECT_NEAR(v.y, c.y, 1e-6) << c.p;
    EXPECT_EQ(v.z, 0.f);
    EXPECT_NEAR(std::hypot(v.x, v.y), 1.0, 1e-6) << "inside the reference distance";
  }
  // Not a number fails every comparison, so an ordinary clamp may let it through; it has to come
  // out as the centre.
  EXPECT_EQ(PositionalAudio::clampPan(std::nan("")), 0.0);
}

// The range is 0.01 to 8. Zero and negative values rise to the lower end, so the pitch stays above
// zero.
TEST(PositionalAudio, PitchIsClamped) {
  struct Case { double in, out; };
  for (auto c : {Case{0, 0.01}, Case{-2, 0.01}, Case{0.5, 0.5}, Case{8, 8}, Case{100, 8}})
    EXPECT_DOUBLE_EQ(PositionalAudio::clampPitch(c.in), c.out) << c.in;
}

TEST_F(SoundsTest, PanAndPitchReachThePlayingSourceWithoutLoweringIt) {
  App& app = start();
  const qv::DistanceModel& m = audio().distanceModel();
  EXPECT_EQ(m, PositionalAudio::sourceParameters());
  EXPECT_FLOAT_EQ(m.referenceDistance, 2.f);
  EXPECT_FLOAT_EQ(m.maxDistance, 4.f);
  EXPECT_FLOAT_EQ(m.rolloffFactor, 1.f);
  EXPECT_EQ(audio().listener(), qv::Listener{});
  const int channel = app.sounds.play("saw01", {.loops = -1});
  ASSERT_GT(channel, 7);
  app.positionalAudio.pan(channel, 3);
  // A pan of 3 is held to 1. The y is taken from the source itself, so the comparison tests only x
  // and z and does not trip over rounding in y.
  EXPECT_EQ(audio().sourcePosition(channel), (qv::Vec3f{1.f, audio().sourcePosition(channel).y, 0.f}));
  // The source sits at distance 1, inside the reference distance of 2, so panning must not make it
  // quieter.
  EXPECT_DOUBLE_EQ(audio().distanceGain(channel), 1.0);
  app.positionalAudio.pitch(channel, 0);
  EXPECT_DOUBLE_EQ(audio().pitch(channel), 0.01);
  app.positionalAudio.pan(0, 1);   // no such source: ignored
  app.positionalAudio.pitch(99, 2);
}

// --- haptics ---

TEST_F(SoundsTest, TheHapticTapFollowsTheOptionAndThePlatform) {
  struct Case { qv::PlatformKind platform; bool vibration, engine; int impacts; };
  for (auto c : {Case{qv::PlatformKind::Desktop, true, true, 1},
                 Case{qv::PlatformKind::Desktop, false, true, 0},
                 Case{qv::PlatformKind::Desktop, true, false, 0},
                 Case{qv::PlatformKind::Android, true, true, 0},
                 Case{qv::PlatformKind::Simulator, true, true, 0}}) {
    App& app = start(c.platform);
    // Set after start but before init, so the tap is set up with the engine state of this case.
    haptics->hasEngine = c.engine;
    app.env.gameSettings.vibration = c.vibration;
    app.bzzt.init();
    // init may ready a tap of its own, so later counts are taken from this mark.
    const int prepared = haptics->prepares;
    app.bzzt.bzzt(2);
    EXPECT_EQ(haptics->impacts, c.impacts);
    ASSERT_EQ(Bzzt::kReprepareMs, 30);
    h().step(29);
    EXPECT_EQ(haptics->prepares - prepared, 0) << "not yet 29 ms later";
    h().step(1);
    // A case that gave no tap must not ready another one either, so the expected count is the
    // number of impacts, 1 or 0.
    EXPECT_EQ(haptics->prepares - prepared, c.impacts) << "the next tap is readied 30 ms later";
  }
}

// --- in the game ---

class SoundsInGame : public GameFixture {};

TEST_F(SoundsInGame, TheMenuPlaysTheFirstIntroAndTheBirdsAndAQuickRestartTheSecond) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets (QV_SHARE_DIR)";
  launch();
  h().advance(2100);
  EXPECT_TRUE(h().engine().audio().isChannelActive(9)) << "the splash barks on channel 9";
  h().advance(3000);
  ASSERT_EQ(scene(), "gameplay");
  // Home menu (or the starter pick on a first launch): only the birds without a starter.
  app().playerData.settings().set("hasPickedStarter", 1);
  h().engine().scenes().removeHidden();
  h().engine().scenes().gotoScene("reload");
  h().advance(100);
  ASSERT_EQ(scene(), "gameplay");
  // The sound module belongs to the App and not to a scene, so this reference holds through the
  // reload further down.
  Sounds& sounds = app().sounds;
  EXPECT_EQ(sounds.currentTrack, "musicIntro01");
  EXPECT_TRUE(h().engine().audio().isChannelPlaying(1));
  ASSERT_TRUE(sounds.birds.has_value());
  EXPECT_TRUE(h().engine().audio().isChannelPlaying(*sounds.birds));

  // The pointer belongs to the scene on show, so it is used only before the next change of scene.
  auto* game = dynamic_cast<Gameplay*>(h().engine().scenes().current());
  ASSERT_NE(game, nullptr);
  game->startRun();  // Play
  EXPECT_FALSE(sounds.birds.has_value()) << "the birds stop at Play";
  // This flag outlives the reload and is what makes the restart open with the second intro.
  EXPECT_TRUE(sounds.canContinue);
  h().advance(1100);  // past firstPlay
  h().engine().scenes().removeHidden();
  h().engine().scenes().gotoScene("reload");
  h().advance(100);
  ASSERT_EQ(scene(), "gameplay");
  EXPECT_EQ(sounds.currentTrack, "musicIntro02") << "a quick restart opens with the second intro";
  EXPECT_TRUE(sounds.birds.has_value()) << "the birds play on through a quick restart";
}

}  // namespace
}  // namespace quorvel::test
