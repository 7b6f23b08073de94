/*
 * Loads the sound set into table_, plays effects from it through a few gates, and keeps a chain of
 * music tracks going. loadSounds() fills the table at once or in slices from a frame listener;
 * handle() and table() finish any pending slices first, and find nothing before loadSounds() has
 * been called. playMusic() chooses a track from the public music fields, and the track's
 * completion callback comes back through onTrackEnded() to playMusic() for the next one.
 */
#include "game/presentation/Sounds.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "engine/display/Display.h"
#include "engine/runner/FrameTimes.h"
#include "game/app/App.h"
#include "game/presentation/PositionalAudio.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {

std::string twoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// name01 .. nameNN
void addNumbered(std::vector<SoundEntry>& out, const std::string& name, int count,
                 const std::string& suffix = "") {
  for (int i = 1; i <= count; ++i) out.push_back({name + twoDigits(i) + suffix, false});
}

const char* const kMusicPrefixes[] = {"", "c_", "x_"};

}  // namespace

std::string findSoundFile(const std::string& folder, const std::string& base,
                          const std::string& preferredExtension) {
  namespace fs = std::filesystem;
  // With an error code, a path that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  for (const std::string& ext : {preferredExtension, std::string(".ogg"), std::string(".wav"),
                                 std::string(".mp3")}) {
    const fs::path p = fs::path(folder) / (base + ext);
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return "";
}

// rewindMusic() walks this list too and takes every streamed entry except "birds" for music, so
// another streamed ambience would be rewound with the tracks.
std::vector<SoundEntry> Sounds::soundSet(bool android) {
  std::vector<SoundEntry> s;
  auto one = [&s](const char* name) { s.push_back({name, false}); };
  addNumbered(s, "anvil", 3);
  addNumbered(s, "anvilHit", 2);
  addNumbered(s, "ballHit", 3);
  one("balloonCreak");
  s.push_back({"birds", true});
  addNumbered(s, "blastBarrel", 3);
  addNumbered(s, "bomb", 2);
  addNumbered(s, "bounce", 3);
  addNumbered(s, "buff", 2);
  addNumbered(s, "burn", 3);
  one("c_starMan");
  one("camera");
  addNumbered(s, "choir", 8);
  addNumbered(s, "countDown", 3);
  addNumbered(s, "explosion", 2);
  addNumbered(s, "fireworkLaunch", 3);
  addNumbered(s, "fireworkExplode", 3);
  addNumbered(s, "freemium", 6);
  one("flyLoop");
  one("mulperStartUp");
  one("mulperRunning");
  addNumbered(s, "laser", 3);
  addNumbered(s, "laserCharge", 2);
  addNumbered(s, "medal", 2);
  addNumbered(s, "multiplier", 2);
  addNumbered(s, "musicStop", 6);
  addNumbered(s, "pickup", 3);
  addNumbered(s, "pickupAppear", 3);
  addNumbered(s, "pop", 3);
  addNumbered(s, "powerUp", 2);
  addNumbered(s, "progress", 6);
  one("reached");
  addNumbered(s, "rocket", 3);
  addNumbered(s, "saw", 3);
  addNumbered(s, "sawBuff", 3);
  addNumbered(s, "shred", 2);
  addNumbered(s, "shred", 4, "Dry");
  addNumbered(s, "sparkle", 2);
  addNumbered(s, "splat", 3);
  one("starMan");
  addNumbered(s, "switchDown", 2);
  addNumbered(s, "switchUp", 2);
  addNumbered(s, "swoosh", 5);
  addNumbered(s, "unlock", 5);
  one("unlocked");
  one("unlockJingle");
  addNumbered(s, "windowClean", 3);
  one("woof");
  for (const char* prefix : kMusicPrefixes) {
    const std::string p = prefix;
    s.push_back({p + "musicIntro01", true});
    s.push_back({p + "musicIntro02", true});
    // The single digit after the 0 holds only up to 9, the number at which chooseTrack() wraps;
    // the two limits belong together.
    for (int i = 1; i <= 9; ++i) s.push_back({p + "musicInstrumental0" + std::to_string(i), true});
    s.push_back({p + "musicVocals", true});
  }
  if (android)
    for (const char* prefix : kMusicPrefixes) s.push_back({std::string(prefix) + "musicInstrumental01_a", true});
  return s;
}

std::string Sounds::extensionFor(const std::string& name, bool android) {
  if (android) {
    if (name == "saw01" || name == "saw02" || name == "saw03") return ".ogg";
    if (name == "mulperRunning") return ".wav";
  }
  return ".mp3";
}

Sounds::Sounds(App& app) : app_(app) {}

Sounds::~Sounds() {
  *alive_ = false;
  if (loadListener_) app_.engine.frameListeners().remove(loadListener_);
}

void Sounds::init() {
  qv::Audio& audio = app_.engine.audio();
  audio.reserveChannels(kReservedChannels);
  audio.setVolume(kMulperVolume, kMulperStartUpChannel);
  audio.setVolume(kMulperVolume, kMulperRunningChannel);
}

const Sounds::Table& Sounds::loadSounds(std::function<void()> onLoaded) {
  if (onLoaded) whenLoaded_.push_back(std::move(onLoaded));
  if (!loaded_) {
    loaded_ = true;
    toLoad_ = soundSet(app_.env.Platform.android);
    nextToLoad_ = 0;
    if (!app_.engine.options().headless) {
      // A window's first frames must not wait: decoding every effect for its output device
      // goes on behind them. (Headless there is no device, and reading the headers is quick.)
      loadStartMs_ = qv::FrameTimes::wallMs();
      // Nothing before the first frame is on screen: the splash does not wait for a sound.
      loadListener_ = app_.engine.frameListeners().add([this](double) {
        const qv::Display& display = app_.engine.display();
        if (display.presented() || !display.ok()) loadSome(kLoadBudgetMs);
      });
      return table_;
    }
    loadSome(std::numeric_limits<double>::infinity());
    return table_;
  }
  // While slices are still pending the callback stays queued, and the loadSome() call that ends
  // the set schedules it.
  if (!loadingBehind()) loaded();
  return table_;
}

void Sounds::loadSome(double budgetMs) {
  const std::string folder = app_.config.shareDir + "/sounds";
  const bool android = app_.env.Platform.android;
  qv::Audio& audio = app_.engine.audio();
  const double until = qv::FrameTimes::wallMs() + budgetMs;
  // The test comes last, so even a spent budget handles one entry. The continue for a missing file
  // also goes through that test, so missing files use up the slice too, and an infinite budget
  // ends only at the break.
  do {
    if (nextToLoad_ >= toLoad_.size()) break;
    const SoundEntry& e = toLoad_[nextToLoad_++];
    const std::string path = findSoundFile(folder, e.name, extensionFor(e.name, android));
    if (path.empty()) {
      app_.print("NO SOUND FOR " + e.name);
      continue;
    }
    auto sound = e.stream ? audio.loadStream(path) : audio.loadSound(path);
    if (sound) table_[e.name] = std::move(sound);
    else app_.print("NO SOUND FOR " + e.name);  // the engine logged the reason
  } while (qv::FrameTimes::wallMs() < until);
  if (nextToLoad_ < toLoad_.size()) return;
  toLoad_.clear();
  toLoad_.shrink_to_fit();
  // The listener is dropped and its id zeroed before loaded() runs, because loadingBehind() reads
  // that id. A headless load has no listener and skips this.
  if (loadListener_) {
    app_.engine.frameListeners().remove(loadListener_);
    loadListener_ = 0;
    app_.print("Sounds: " + std::to_string(table_.size()) + " loaded behind the first frame in " +
               std::to_string(static_cast<int>(std::lround(qv::FrameTimes::wallMs() - loadStartMs_))) + " ms");
  }
  loaded();
}

void Sounds::loaded() {
  for (auto& fn : whenLoaded_) app_.engine.timers().after(kLoadedDelayMs, std::move(fn));
  whenLoaded_.clear();
}

void Sounds::finishLoading() {
  if (loadingBehind()) loadSome(std::numeric_limits<double>::infinity());
}

const Sounds::Table& Sounds::table() {
  finishLoading();
  return table_;
}

std::shared_ptr<qv::Sound> Sounds::handle(const std::string& name) {
  finishLoading();
  auto it = table_.find(name);
  return it == table_.end() ? nullptr : it->second;
}

int Sounds::play(const std::string& name, qv::PlayOptions options) {
  if (!app_.env.gameSettings.sfx) return 0;
  qv::Audio& audio = app_.engine.audio();
  // A reserved channel is named by its caller and never counts as taken here.
  if (options.channel == 0 && audio.findFreeChannel() == 0) {
    app_.print("### No channels available to play audio");
    return 0;
  }
  // The time is stamped only after the switch and channel checks, so a call they refuse does not
  // block the next one. A repeat inside the guard leaves the stamp alone: requests for one name at
  // 0, 10, 20, 30 and 40 ms play at 0 and 40. A name missing from the table is still stamped.
  const double now = app_.engine.clock().nowMs();
  auto last = lastPlayMs_.find(name);
  if (last != lastPlayMs_.end() && now - last->second <= kRepeatGuardMs) return 0;
  lastPlayMs_[name] = now;
  auto sound = handle(name);
  if (!sound) return 0;
  return app_.positionalAudio.play(sound, std::move(options));
}

// Plays 0, 5, 10 and so on of a session give the chiptune style; allBlood inverts that, so play 5
// is then plain and play 6 chiptune. xmas overrides both and clears chiptune.
std::string Sounds::stylePrefix() {
  const RuntimeSwitches& sw = app_.env.gameSettings;
  bool chip = app_.gameVars.sessionPlays % 5 == 0;
  if (sw.allBlood) chip = !chip;
  if (sw.xmas) {
    chiptune = false;
    return "x_";
  }
  chiptune = chip;
  return chip ? "c_" : "";
}

// Each call advances the sequence and returns the next name. While canContinue is false and no
// vocals are asked for, plays stays put, so the first intro repeats; once it is true, calls go on
// to 1 and then 2, the second intro and the instrumentals. canPlayVocals gives an even chance of
// jumping to the vocals from any stage.
std::string Sounds::chooseTrack(const std::string& prefix) {
  qv::Random& random = app_.engine.random();
  if (canContinue && plays < 2) ++plays;
  if (canPlayVocals && random.between(1, 2) == 1) plays = 3;
  std::string track;
  switch (plays) {
    case 0: track = prefix + "musicIntro01"; break;
    case 1: track = prefix + "musicIntro02"; break;
    case 2:
      // The number moves on before the draw for vocals, so a vocals turn uses one up: after 3, a
      // vocals turn makes it 4 and the next turn has 5. After 9 it wraps to 1.
      musicNumber = musicNumber >= 9 ? 1 : musicNumber + 1;
      if (random.between(1, 10) == 1) {
        track = prefix + "musicVocals";
        canPlayVocals = false;
      } else {
        track = prefix + "musicInstrumental0" + std::to_string(musicNumber);
      }
      break;
    default:
      track = prefix + "musicVocals";
      canPlayVocals = false;
      plays = 2;
      break;
  }
  // Android replaces the name only here, so plays and musicNumber have already advanced as on the
  // other platforms.
  if (app_.env.Platform.android) {
    track = prefix + "musicInstrumental01_a";
    if (!handle(track)) {
      // Without the Android cut the plain first instrumental repeats in its place.
      app_.print("NO SOUND FOR " + track);
      track = prefix + "musicInstrumental01";
    }
  }
  return track;
}

void Sounds::playMusic() {
  // This comes before the audio check because it also sets chiptune, which thus stays current
  // while music is switched off.
  const std::string prefix = stylePrefix();
  if (!app_.env.gameSettings.audio) return;
  currentTrack = chooseTrack(prefix);
  app_.print("Music: " + currentTrack);
  qv::PlayOptions options;
  options.channel = kMusicChannel;
  std::weak_ptr<bool> alive = alive_;
  options.onComplete = [this, alive](int, bool completed) {
    if (auto a = alive.lock(); a && *a) onTrackEnded(completed);
  };
  app_.positionalAudio.play(handle(currentTrack), std::move(options));
  qv::Audio& audio = app_.engine.audio();
  audio.setVolume(1.0);
  audio.setVolume(1.0, kMusicChannel);
  musicPlaying = true;
}

void Sounds::onTrackEnded(bool completed) {
  if (completed && canPlayMusic) playMusic();
}

void Sounds::resumeMusic() { app_.engine.audio().resume(kMusicChannel); }

void Sounds::rewindMusic() {
  qv::Audio& audio = app_.engine.audio();
  for (const SoundEntry& e : soundSet(app_.env.Platform.android)) {
    if (!e.stream || e.name == "birds") continue;
    // The first handle() call finishes any pending loading, so this can take as long as the rest
    // of the set needs.
    if (auto s = handle(e.name)) audio.rewind(*s);
  }
}

void Sounds::playBirds() {
  qv::Audio& audio = app_.engine.audio();
  // One bird loop at a time: a second would lose the channel of the first.
  if (birds && audio.isChannelActive(*birds) && audio.soundOn(*birds) == handle("birds")) return;
  birds.reset();
  qv::PlayOptions options;
  options.loops = -1;
  // The loop goes through play(), so the sfx switch governs it, not the audio switch; a refused
  // play leaves birds empty.
  if (int channel = play("birds", std::move(options))) birds = channel;
}

void Sounds::stopBirds() {
  if (!birds) return;
  qv::Audio& audio = app_.engine.audio();
  // Another sound may have taken the channel over since, and that one must keep playing.
  if (audio.soundOn(*birds) == handle("birds")) audio.stop(*birds);
  birds.reset();
}

void Sounds::resetMusicState() {
  canPlayMusic = true;
  plays = 0;
  musicNumber = 0;
  canPlayVocals = false;
  canContinue = false;
  rewindMusic();
}

void Sounds::stopMusicForTeardown() {
  // The flag goes down before the stop, so a completion callback cannot start the next track.
  canPlayMusic = false;
  app_.engine.audio().stop(kMusicChannel);
  plays = 0;
  canPlayVocals = false;
  musicNumber = 0;
}

}  // namespace quorvel
