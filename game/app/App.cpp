/*
 * Builds the game's parts around an engine, connects them and detaches them again at the end. The
 * constructor creates each owned part and binds a second member to it, then passes on settings,
 * routes save results to the notice and picks the services. The destructor takes back what was
 * registered with the engine and the stores. The remaining methods are small helpers for the rest
 * of the game: logging, the built-in sequence list, the record of opened screens, colour schemes
 * and sounds.
 */
#include "game/app/App.h"

#include <filesystem>

#include "engine/services/AppEvents.h"
#include "engine/storage/JsonReader.h"
#include "game/characters/Objects.h"
#include "game/hazards/Sequences.h"
#include "game/presentation/Bzzt.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Notice.h"
#include "game/presentation/PositionalAudio.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/presentation/Voices.h"
#include "game/screens/ScoreBoard.h"
#include "game/screens/Tips.h"
#include "game/services/Gc.h"
#include "game/services/KestrowAnalytics.h"
#include "game/services/Options.h"
#include "game/services/ShareGroup.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"
#include "game/state/ICloud.h"
#include "game/state/PlayerData.h"

namespace quorvel {

// C++ initialises members in the order the class declares them, whatever the order here, so config
// must be declared before ownDocuments and each owning pointer before the member bound to it. Many
// parts receive *this while the App is half built, so their constructors must not use members
// declared later. An empty documentsDir leaves ownDocuments null, and documents is then the
// engine's folder.
App::App(qv::Engine& e, AppConfig c)
    : engine(e),
      config(std::move(c)),
      ownDocuments(config.documentsDir.empty()
                       ? nullptr
                       : std::make_unique<qv::DocumentsFolder>(config.documentsDir, engine.log())),
      documents(ownDocuments ? *ownDocuments : engine.documents()),
      ownNotice_(std::make_unique<Notice>(*this)),
      notice(*ownNotice_),
      ownPlayerData_(std::make_unique<PlayerData>(*this)),
      playerData(*ownPlayerData_),
      ownSpriteManager_(std::make_unique<SpriteManager>(*this)),
      spriteManager(*ownSpriteManager_),
      ownGameVars_(std::make_unique<GameVars>()),
      gameVars(*ownGameVars_),
      ownGameSettings_(std::make_unique<GameSettings>(*this)),
      gameSettings(*ownGameSettings_),
      ownColorSchemes_(std::make_unique<ColorSchemes>(*this)),
      colorSchemes(*ownColorSchemes_),
      ownLanguages_(std::make_unique<Languages>(*this)),
      languages(*ownLanguages_),
      ownICloud_(std::make_unique<ICloud>(*this)),
      iCloud(*ownICloud_),
      ownObjects_(std::make_unique<Objects>(*this)),
      objects(*ownObjects_),
      ownPositionalAudio_(std::make_unique<PositionalAudio>(engine.audio())),
      positionalAudio(*ownPositionalAudio_),
      ownSounds_(std::make_unique<Sounds>(*this)),
      sounds(*ownSounds_),
      ownVoices_(std::make_unique<Voices>(*this)),
      voices(*ownVoices_),
      ownBzzt_(std::make_unique<Bzzt>(*this)),
      bzzt(*ownBzzt_),
      ownSequences_(std::make_unique<Sequences>(*this)),
      sequences(*ownSequences_),
      ownRules_(std::make_unique<Rules>(*this)),
      rules(*ownRules_),
      scoreBoard(ScoreBoard::platform(*this)),
      ownGc_(std::make_unique<Gc>(*this)),
      gc(*ownGc_),
      ownKestrowanalytics_(std::make_unique<KestrowAnalytics>(*this, config.endpoints.analyticsId)),
      kestrowanalytics(*ownKestrowanalytics_),
      ownShareGroup_(std::make_unique<ShareGroup>(*this)),
      shareGroup(*ownShareGroup_),
      ownOptions_(std::make_unique<Options>(*this)),
      options(*ownOptions_) {
  gameSettings.setConfig(config.settings);
  playerData.onSave([this](bool saved, const std::string& store, const std::string& why) {
    if (saved) notice.saveSucceeded();
    else notice.saveFailed(store, why);
  });
  if (config.makeServices)
    ownServices_ = std::make_unique<qv::PlatformServices>(config.makeServices(documents, engine.log()));
  // builtInSequences() looks under shareDir, so the fallback has to be in place before its first
  // call.
  if (config.shareDir.empty()) config.shareDir = engine.options().assetRoot;
  // Done after ownServices_ has been filled. iCloud gets a plain pointer, and the services keep
  // ownership of the backend.
  iCloud.setBackend(services().cloud.get());
}

// The engine may outlive the App (a test makes a fresh App on the same engine): nothing it
// keeps may still point here.
App::~App() {
  // The members after the stores go first; a save they make is no longer told.
  if (playerData.ready()) {
    // nullptr makes an empty observer, which KeyValueStore tests for before calling. The members
    // still exist while this body runs, so the stores can be reached here.
    playerData.settings().setSaveObserver(nullptr);
    playerData.achievements().setSaveObserver(nullptr);
  }
  // Each handle is tested because an App can end before it has registered the listener or timer.
  if (appEventsListener) engine.appEvents().remove(appEventsListener);
  if (immersiveTimer) engine.timers().cancel(immersiveTimer);
  if (keyListener) {  // installed with the error listener when the environment was built
    engine.input().removeKeyListener(keyListener);
    engine.errors().setListener(nullptr);  // back to the engine's own logging
  }
}

void App::print(std::string_view line) {
  if (env.gameSettings.logging) engine.log().write(line);
}

const nlohmann::json& App::builtInSequences() {
  if (!builtInSequences_) {
    // The empty list is stored before the file is looked at, so a failure is remembered too and
    // the file is read at most once per App. An absent file gives the empty list without a
    // message; an unreadable one, or one that is not a list, gives it with one.
    builtInSequences_ = std::make_unique<nlohmann::json>(nlohmann::json::array());
    const auto path = std::filesystem::path(config.shareDir) / "data" / "sequences.json";
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      std::string error;
      auto parsed = qv::JsonReader::readFile(path, error);
      if (!parsed) print("data/sequences.json: " + error);
      else if (parsed->is_array()) *builtInSequences_ = std::move(*parsed);
      else print("data/sequences.json is not a list of sequences");
    }
  }
  return *builtInSequences_;
}

void App::screenOpened(const std::string& name, const std::shared_ptr<qv::DisplayObject>& group) {
  screens_.emplace_back(name, group);
}

std::vector<std::string> App::openScreens() const {
  std::vector<std::string> names;
  // Entries stay in screens_ after their group has gone, so they are filtered on reading. Names
  // come in the order of opening, and a screen opened twice with both groups alive is listed
  // twice.
  for (const auto& [name, group] : screens_)
    if (qv::alive(group)) names.push_back(name);
  return names;
}

void App::chooseColorScheme(const std::string& name) {
  // setScheme saves the store; an unknown name does not, but the run-start keys still must be.
  if (!colorSchemes.setScheme(name)) playerData.settings().save();
}

// The splash loads the sounds (in the simulator start-up has done it already).
void App::loadSounds() {
  sounds.init();
  sounds.loadSounds();
}
void App::playSound(const std::string& name, int channel) {
  // Only the channel is chosen here; the other play options keep their defaults.
  qv::PlayOptions options;
  options.channel = channel;
  sounds.play(name, options);
}

}  // namespace quorvel
