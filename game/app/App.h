#pragma once
// The game's long-lived modules, and the engine they run on. A module reaches the others
// through the App it was given, never through globals, so a test makes a fresh App and gets a
// fresh game. Members are declared in start-up order; they live as long as the App.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Timers.h"
#include "engine/display/DisplayObject.h"
#include "engine/runner/Engine.h"
#include "engine/net/Http.h"
#include "engine/services/PlatformServices.h"
#include "engine/storage/DocumentsFolder.h"
#include "game/app/Env.h"
#include "game/services/Endpoints.h"
#include "game/state/GameSettingsConfig.h"

namespace quorvel {

// The long-lived modules: declared here, defined in their own headers. A file includes the
// header of each module it uses.
class Notice;
class PlayerData;
class SpriteManager;
struct GameVars;
class GameSettings;
class ColorSchemes;
class Languages;
class ICloud;
class Objects;
class PositionalAudio;
class Sounds;
class Voices;
class Bzzt;
class Sequences;
class Rules;
class ScoreBoard;
class Gc;
class KestrowAnalytics;
class ShareGroup;
class Options;

struct AppConfig {
  std::string shareDir;      // generated assets (sprites/, sounds/, data/, fonts/); "" for the engine's
  std::string documentsDir;  // a documents folder of the App's own; "" for the engine's
  GameSettingsConfig settings{QV_SETTINGS_KEY, QV_SETTINGS_URL, QV_LIVE_BUILD != 0};
  std::string storeSalt = QV_STORE_SALT;
  // Tests hand in fakes; empty means the engine's platform services.
  std::function<qv::PlatformServices(const qv::DocumentsFolder&, qv::Log&)> makeServices;
  // Store pages, the maker's pages, the analytics id and the Android leaderboard ids.
  Endpoints endpoints = Endpoints::fromBuild();
};

struct App {
  App(qv::Engine& engine, AppConfig config);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The one log writer of the game: writes only while the `logging` switch is set.
  void print(std::string_view line);

  // The sequence list that ships with the game (data/sequences.json), or an empty list.
  const nlohmann::json& builtInSequences();

  // The sound module's entry points used by the shell.
  void loadSounds();
  void playSound(const std::string& name, int channel);
  // The colour scheme of this creation; choosing it saves the settings store.
  void chooseColorScheme(const std::string& name);

  qv::Engine& engine;
  AppConfig config;
  std::unique_ptr<qv::DocumentsFolder> ownDocuments;  // only when config.documentsDir is set
  qv::DocumentsFolder& documents;
  // Answers arrive between frames, in the engine's services phase.
  qv::Http& http() { return engine.http(); }
  qv::PlatformServices& services() { return ownServices_ ? *ownServices_ : engine.services(); }
  Env env;
  // The long-lived modules, in start-up order. Each is owned by the pointer and reached
  // through the reference beside it, bound in App.cpp as the module is made; this header only
  // declares them, so a module's header is compiled only where that module is used.
  // The message over every scene (a save that failed, a pack refused). Made before the stores
  // so that it outlives every save they make.
  std::unique_ptr<Notice> ownNotice_;
  Notice& notice;
  std::unique_ptr<PlayerData> ownPlayerData_;
  PlayerData& playerData;
  std::unique_ptr<SpriteManager> ownSpriteManager_;
  SpriteManager& spriteManager;
  std::unique_ptr<GameVars> ownGameVars_;
  GameVars& gameVars;
  std::unique_ptr<GameSettings> ownGameSettings_;
  GameSettings& gameSettings;
  std::unique_ptr<ColorSchemes> ownColorSchemes_;
  ColorSchemes& colorSchemes;
  std::unique_ptr<Languages> ownLanguages_;
  Languages& languages;
  std::unique_ptr<ICloud> ownICloud_;
  ICloud& iCloud;
  std::unique_ptr<Objects> ownObjects_;
  Objects& objects;
  // Pan, pitch and the distance parameters over the engine audio; installed at start-up.
  std::unique_ptr<PositionalAudio> ownPositionalAudio_;
  PositionalAudio& positionalAudio;
  std::unique_ptr<Sounds> ownSounds_;
  Sounds& sounds;
  std::unique_ptr<Voices> ownVoices_;
  Voices& voices;
  std::unique_ptr<Bzzt> ownBzzt_;
  Bzzt& bzzt;
  // The sequence scheduler: its buckets and run position survive scene reloads.
  std::unique_ptr<Sequences> ownSequences_;
  Sequences& sequences;
  // The tips overlay: its place in the tip list lasts as long as the app.
  std::unique_ptr<Rules> ownRules_;
  Rules& rules;
  // What the screens ask of the leaderboard service (achievements, scores, friends' scores);
  // tests put a fake here.
  std::unique_ptr<ScoreBoard> scoreBoard;
  // The leaderboard and achievement service: sign-in, reports, ranks, friends' scores.
  std::unique_ptr<Gc> ownGc_;
  Gc& gc;
  // Gameplay events for the makers (nothing waits for them).
  std::unique_ptr<KestrowAnalytics> ownKestrowanalytics_;
  KestrowAnalytics& kestrowanalytics;
  // Pictures of a screen handed to the share sheet.
  std::unique_ptr<ShareGroup> ownShareGroup_;
  ShareGroup& shareGroup;
  // The settings overlay and the runtime switches it recomputes.
  std::unique_ptr<Options> ownOptions_;
  Options& options;

  // The character in play: null before the first placement and after teardown; dead from its
  // death until the next placement.
  std::shared_ptr<qv::DisplayObject> objectInPlay;
  bool objectInPlayDead = false;

  // The overlays on screen, by module name ("homeMenu", "gameOver" ...), held weakly: a
  // screen that is removed drops out by itself.
  void screenOpened(const std::string& name, const std::shared_ptr<qv::DisplayObject>& group);
  std::vector<std::string> openScreens() const;

  // Android: the pending re-apply of full-screen mode after a volume press, and how often it
  // was applied (read by tests).
  qv::Timers::Id immersiveTimer = 0;
  std::uint64_t appEventsListener = 0;  // Android's resume and resize handling
  std::uint64_t keyListener = 0;        // the back key and the volume keys
  int immersiveApplied = 0;

 private:
  std::unique_ptr<qv::PlatformServices> ownServices_;  // fakes handed in by a test
  std::unique_ptr<nlohmann::json> builtInSequences_;
  std::vector<std::pair<std::string, std::weak_ptr<qv::DisplayObject>>> screens_;
};

}  // namespace quorvel
