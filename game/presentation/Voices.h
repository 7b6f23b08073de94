#pragma once
// `voices`: every character speaks with one of eighteen voices (themes "01".."18"), plus the
// high "micro" theme while shrunk. All clips load once (checked at once, decoded for the output
// device when first played: a game hears the voices of one or two characters); playSound
// plays a random clip of a kind ("dead", "jump", "negative", "positive") in the current or a
// named theme, never the same clip number twice in a row for a kind, and at most once per
// 50 ms per kind across all themes.

#include <array>
#include <cstdint>
#include <utility>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {
class Sound;
}

namespace quorvel {

struct App;

// How many clips a theme has of each kind.
struct VoiceTheme {
  std::string name;
  int dead = 0, jump = 0, negative = 0, positive = 0;
  int count(const std::string& kind) const;
};

class Voices {
 public:
  static constexpr double kRepeatGuardMs = 50.0;
  static const std::array<const char*, 4>& kinds();
  // The theme table ("01".."18" and "micro") in data/voiceThemes.json, which the asset
  // generator voices the clips from too. Null with `why` set when the file is missing or
  // broken (a theme without a name, a count that is not a whole number from 0 to 99).
  static std::optional<std::vector<VoiceTheme>> readThemes(const std::string& file, std::string& why);
  // The table of the share folder, read once; a broken one is logged and leaves no themes,
  // so the characters stay silent.
  const std::vector<VoiceTheme>& themes();
  const VoiceTheme* findTheme(const std::string& name);

  // Does not take ownership of the app, which outlives this module.
  explicit Voices(App& app) : app_(app) {}
  ~Voices();
  Voices(const Voices&) = delete;
  Voices& operator=(const Voices&) = delete;

  // Once: loads every theme. Later calls return at once.
  void init();
  // In a window: the clips of every theme are looked for and checked behind the frames (a few
  // a frame, once the first frame is on screen and the sound set is in), so that init, which
  // the game scene runs as the splash ends, finds them ready instead of holding the frames to
  // read some five hundred files. init still loads theme by theme and draws the same random
  // numbers; a clip not yet loaded when it runs is loaded there, and the loading behind stops.
  // Headless it does nothing. Call it once, before init.
  void loadBehind();
  // Whether clips are still waiting to be loaded behind the frames.
  bool loadingBehind() const { return loadListener_ != 0; }
  static constexpr double kLoadBudgetMs = 4.0;  // wall-clock time a frame spends loading
  bool isInit() const { return isInit_; }
  void setTheme(const std::string& theme) { currentTheme_ = theme; }
  const std::string& currentTheme() const { return currentTheme_; }

  // Loads every kind of the theme ("" = the current theme) unless it is not in the table or is
  // loaded already. Clips whose file is missing are logged and left out.
  void loadInSounds(const std::string& theme = "");
  // The channel of the clip, or 0 when nothing played ("" = the current theme).
  int playSound(const std::string& kind, const std::string& theme = "");
  bool existsInTheme(const std::string& kind, const std::string& theme = "") const;
  // Releases the clips of every loaded theme but keep (or of every theme when all is set).
  void unloadSounds(const std::string& keep, bool all = false);
  void destroy() {}

  // The clip number last played for a kind (1-based), 0 before any; shared by all themes.
  int lastClip(const std::string& kind) const;
  std::size_t clipCount(const std::string& kind, const std::string& theme = "") const;

 private:
  using Clips = std::vector<std::shared_ptr<qv::Sound>>;
  const Clips* clipsOf(const std::string& kind, const std::string& theme) const;
  static std::string clipName(const char* kind, int number);  // "jump03"
  void listClipsToLoad();
  void loadSome(double budgetMs);
  void stopLoadingBehind();

  App& app_;
  bool isInit_ = false;
  std::optional<std::vector<VoiceTheme>> themes_;
  std::string currentTheme_;
  // theme -> kind -> clips in clip order
  std::map<std::string, std::map<std::string, Clips>> sounds_;
  std::unordered_map<std::string, int> lastClip_;
  std::unordered_map<std::string, double> lastPlayMs_;
  // Loading behind the frames: the files still to load, and what was loaded, by
  // "theme/clip" (a null clip for a file that could not be, so that init does not try it
  // and log it twice).
  std::vector<std::pair<std::string, std::string>> toLoad_;  // key, path
  std::size_t nextToLoad_ = 0;
  bool listed_ = false;
  std::unordered_map<std::string, std::shared_ptr<qv::Sound>> loaded_;
  std::uint64_t loadListener_ = 0;  // the frame listener that loads, 0 when none
};

}  // namespace quorvel
