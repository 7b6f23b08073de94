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
#include "game/characters/Objects.h"
#include "game/hazards/Sequences.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Notice.h"
#include "game/presentation/Bzzt.h"
#include "game/presentation/PositionalAudio.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/presentation/Voices.h"
#include "game/screens/ScoreBoard.h"
#include "game/screens/Tips.h"
#include "game/services/Endpoints.h"
#include "game/services/Gc.h"
#include "game/services/KestrowAnalytics.h"
#include "game/services/Options.h"
#include "game/services/ShareGroup.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"
#include "game/state/ICloud.h"
#include "game/state/PlayerData.h"

namespace quorvel {

struct AppConfig {
  std::string shareDir;      // generated assets (sprites/, sounds/, data/, fonts/); "" for the engine's
  std::string documentsDir;  // a documents folder of the App's own; "" for the engine's
  GameSettings::Config settings{QV_SETTINGS_KEY, QV_SETTINGS_URL, QV_LIVE_BUILD != 0};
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
  // The message over every scene (a save that failed, a pack refused). Declared before the
  // stores so that it outlives every save they make.
  Notice notice{*this};
  PlayerData playerData;
  SpriteManager spriteManager;
  GameVars gameVars;
  GameSettings gameSettings;
  ColorSchemes colorSchemes;
  Languages languages;
  ICloud iCloud;
  Objects objects;
  // Pan, pitch and the distance parameters over the engine audio; installed at start-up.
  PositionalAudio positionalAudio;
  Sounds sounds;
  Voices voices;
  Bzzt bzzt;
  // The sequence scheduler: its buckets and run position survive scene reloads.
  Sequences sequences{*this};
  // The tips overlay: its place in the tip list lasts as long as the app.
  Rules rules{*this};
  // What the screens ask of the leaderboard service (achievements, scores, friends' scores);
  // tests put a fake here.
  std::unique_ptr<ScoreBoard> scoreBoard = ScoreBoard::platform(*this);
  // The leaderboard and achievement service: sign-in, reports, ranks, friends' scores.
  Gc gc{*this};
  // Gameplay events for the makers (nothing waits for them).
  KestrowAnalytics kestrowanalytics{*this, config.endpoints.analyticsId};
  // Pictures of a screen handed to the share sheet.
  ShareGroup shareGroup{*this};
  // The settings overlay and the runtime switches it recomputes.
  Options options{*this};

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
