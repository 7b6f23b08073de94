#pragma once
// `sounds`: the whole sound set, loaded once and kept for the life of the app; named effects
// with a 30 ms repeat guard; the background music, an endless sequence of intros,
// instrumentals and vocals in three styles on channel 1; the bird ambience of the menus.
//
// Channels 1 to 7 are reserved and named by their callers: 1 music, 2 "mulperStartUp",
// 3 "mulperRunning", 4 the descending choir, 5 the launch hit, 6 nothing, 7 the star-man loop.
// Everything else plays on any free channel above 7.

#include <functional>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"

namespace quorvel {

struct App;

// One entry of the sound set: its name and whether it streams (music, birds).
struct SoundEntry {
  std::string name;
  bool stream = false;
};

// The file for a sound: folder + "/" + base + the preferred extension when that exists, else
// the first of the formats the asset tools write (".ogg", ".wav", ".mp3") that exists; ""
// when none does.
std::string findSoundFile(const std::string& folder, const std::string& base,
                          const std::string& preferredExtension);

class Sounds {
 public:
  // Channel roles.
  static constexpr int kMusicChannel = 1;
  static constexpr int kMulperStartUpChannel = 2;
  static constexpr int kMulperRunningChannel = 3;
  static constexpr int kChoirChannel = 4;
  static constexpr int kHitChannel = 5;
  static constexpr int kStarManChannel = 7;
  static constexpr int kReservedChannels = 7;
  static constexpr double kMulperVolume = 0.75;
  static constexpr double kRepeatGuardMs = 30.0;
  static constexpr double kLoadedDelayMs = 500.0;

  using Table = std::unordered_map<std::string, std::shared_ptr<qv::Sound>>;

  // Does not take ownership of the app, which outlives this module.
  explicit Sounds(App& app);
  ~Sounds();
  Sounds(const Sounds&) = delete;
  Sounds& operator=(const Sounds&) = delete;

  // The set in load order, for the given platform (Android adds the "_a" instrumentals).
  static std::vector<SoundEntry> soundSet(bool android);
  // The file extension of a sound on that platform, with its dot.
  static std::string extensionFor(const std::string& name, bool android);

  // Reserves channels 1 to 7; channels 2 and 3 at volume 0.75.
  void init();
  // Loads the whole set (once: later calls load nothing new), then calls onLoaded 500 ms later
  // on the game clock when given. A file that is missing is logged and left out.
  // In a window, where every effect is decoded for the output device, the set loads behind the
  // frames instead (a few sounds a frame, kLoadBudgetMs of each); the first use of any sound
  // finishes the loading at once, so everything sees the whole set, as it would without one.
  const Table& loadSounds(std::function<void()> onLoaded = nullptr);
  const Table& table();
  std::shared_ptr<qv::Sound> handle(const std::string& name);
  // Whether sounds of the set are still waiting to be loaded behind the frames.
  bool loadingBehind() const { return loadListener_ != 0; }
  // How many sounds of the set are loaded so far (without finishing the loading).
  std::size_t loadedCount() const { return table_.size(); }
  // Loads what is still waiting, now.
  void finishLoading();
  static constexpr double kLoadBudgetMs = 4.0;  // wall-clock time a frame spends loading

  // Plays an effect: the channel, or 0 when it was not played (sound effects off, no free
  // channel, the same name accepted 30 ms ago or less, a name not in the set).
  int play(const std::string& name, qv::PlayOptions options = {});

  // The next track of the music sequence on channel 1; a track that ends on its own starts the
  // next while canPlayMusic holds.
  void playMusic();
  void resumeMusic();
  // Every music stream (all styles, the Android tracks when loaded) back to its start.
  void rewindMusic();
  void playBirds();
  void stopBirds();

  // The game scene's creation: the sequence starts over, every stream rewound.
  void resetMusicState();
  // The game scene's teardown: the music stops and its chain with it.
  void stopMusicForTeardown();

  // Music state.
  int plays = 0;            // 0 first intro, 1 second intro, 2 instrumentals, 3 vocals asked
  int musicNumber = 0;      // the last instrumental played, 0..9
  bool canPlayMusic = true;
  bool canPlayVocals = false;
  bool canContinue = false;
  bool chiptune = false;    // the chiptune set plays (chooses "c_starMan")
  std::string currentTrack;
  bool musicPlaying = false;
  std::optional<int> birds;  // the bird ambience's channel while it runs

 private:
  std::string stylePrefix();
  std::string chooseTrack(const std::string& prefix);
  void onTrackEnded(bool completed);
  // Loads the next sounds of the set for up to budgetMs of wall-clock time (one at least).
  void loadSome(double budgetMs);
  void loaded();

  App& app_;
  Table table_;
  bool loaded_ = false;
  std::vector<SoundEntry> toLoad_;  // the set, loaded from nextToLoad_ on
  std::size_t nextToLoad_ = 0;
  std::uint64_t loadListener_ = 0;  // the frame listener that loads behind, 0 when none
  double loadStartMs_ = 0;          // wall clock when the loading behind began
  std::vector<std::function<void()>> whenLoaded_;
  std::unordered_map<std::string, double> lastPlayMs_;  // the repeat guard, game clock
  // End-of-track callbacks may arrive after this module is gone; they check this first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
