#pragma once
// `voices`: every character speaks with one of eighteen voices (themes "01".."18"), plus the
// high "micro" theme while shrunk. All clips load once (checked at once, decoded for the output
// device when first played: a game hears the voices of one or two characters); playSound plays a random clip of a kind
// ("dead", "jump", "negative", "positive") in the current or a named theme, never the same clip
// number twice in a row for a kind, and at most once per 50 ms per kind across all themes.

#include <array>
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
  Voices(const Voices&) = delete;
  Voices& operator=(const Voices&) = delete;

  // Once: loads every theme. Later calls return at once.
  void init();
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

  App& app_;
  bool isInit_ = false;
  std::optional<std::vector<VoiceTheme>> themes_;
  std::string currentTheme_;
  // theme -> kind -> clips in clip order
  std::map<std::string, std::map<std::string, Clips>> sounds_;
  std::unordered_map<std::string, int> lastClip_;
  std::unordered_map<std::string, double> lastPlayMs_;
};

}  // namespace quorvel
