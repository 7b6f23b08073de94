/*
 * Ties the App's lifetime to the runner's start and stop, and in between turns the live game into
 * a JSON document for the runner. The helpers each copy one record or store, and addState joins
 * their parts with what the modules report of themselves. applySetting goes the other way, from
 * text into the settings store. Before start and after stop there is no App, so state requests add
 * nothing and settings are refused.
 */
#include "game/app/QuorvelGame.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Interrupt.h"
#include "engine/display/DisplayObject.h"
#include "engine/physics/Body.h"
#include "engine/physics/Physics.h"
#include "game/app/ControllerTarget.h"
#include "engine/scene/SceneManager.h"
#include "game/app/ReloadScene.h"
#include "game/app/SplashScene.h"
#include "game/app/Startup.h"
#include "game/characters/Objects.h"
#include "game/gameplay/Gameplay.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Notice.h"
#include "game/presentation/Sounds.h"
#include "game/services/Gc.h"
#include "game/services/KestrowAnalytics.h"
#include "game/services/Options.h"
#include "game/services/ShareGroup.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"

namespace quorvel {

using nlohmann::json;

// The order matters: the scene factories hold a reference to the App, so it is made first, and
// startUp ends by going to "splash", so the scenes must be registered before it runs. setAutoplay
// has to come earlier still, since its choices are read here.
void QuorvelGame::start(qv::Engine& engine) {
  app_ = std::make_unique<App>(engine, config_);
  App& app = *app_;
  auto& scenes = engine.scenes();
  scenes.registerScene("splash", [&app] { return std::make_unique<SplashScene>(app); });
  scenes.registerScene("reload", [&app] { return std::make_unique<ReloadScene>(app); });
  scenes.registerScene("gameplay", [&app] { return std::make_unique<Gameplay>(app); });
  startUp(app);
  if (autoplayOn_) {
    autoplay_ = std::make_unique<Autoplay>(app, autoplayHands_);
    autoplay_->start();
  }
}

void QuorvelGame::stop(qv::Engine& engine) {
  // SIGINT or SIGTERM in the middle of a run: whatever changed since the last save is kept.
  // (Other quits leave the stores as the game last saved them, as a phone's app does.)
  if (qv::Interrupt::requested() && app_ && app_->playerData.ready()) {
    for (qv::KeyValueStore* store : {&app_->playerData.settings(), &app_->playerData.achievements()})
      if (store->hasUnsavedChanges()) store->save();
  }
  // The bot and the scenes hold references to the App, so both go while it still exists.
  autoplay_.reset();
  engine.scenes().removeAll();
  app_.reset();
}

namespace {

json storeJson(qv::KeyValueStore& store) {
  json out = json::object();
  for (const auto& key : store.keys()) {
    auto v = store.get(key);
    if (!v) continue;
    // Whole numbers are written as integers: 3.0 shows as 3, while 2.5 stays a fraction. The 9e15
    // limit lies just below 2^53 (about 9.007e15), up to which a double holds each integer
    // exactly; larger values and infinities stay doubles, which also keeps the cast in range.
    if (v->isTrue()) out[key] = true;
    else if (std::floor(v->number()) == v->number() && std::abs(v->number()) < 9e15)
      out[key] = static_cast<long long>(v->number());
    else out[key] = v->number();
  }
  return out;
}

json gameVarsJson(const GameVars& g) {
  json j = {{"score", g.score},
            {"skillScore", g.skillScore},
            {"gameActive", g.gameActive},
            {"physicsPause", g.physicsPause},
            {"playerSize", g.playerSize},
            {"unlockCharacters", g.unlockCharacters},
            {"selectedCharacter", g.selectedCharacter},
            {"playerSkill", g.playerSkill},
            {"pickupsOnScreen", g.pickupsOnScreen},
            {"firstPlay", g.firstPlay},
            {"mysteryCount", g.mysteryCount}};
  json planes = json::array();
  for (const auto& p : g.planes)
    planes.push_back({{"x", p.x}, {"y", p.y}, {"rotation", p.rotation}, {"lengthFactor", p.lengthFactor}});
  j["planes"] = planes;
  // The three session keys come together or not at all: without a start time the other two are
  // left out as well.
  if (g.sessionStartTime) {
    j["sessionStartTime"] = *g.sessionStartTime;
    j["sessionPlays"] = g.sessionPlays;
    j["nextFreeCharacterPlay"] = g.nextFreeCharacterPlay;
  }
  j["freeMulpable"] = g.freeMulpable;
  j["deathPoints"] = g.deathPoints;
  j["hasAllCharacters"] = g.hasAllCharacters;
  j["hardMode"] = g.hardMode;
  // The first pair spells out its type because the loop takes the list's element type from it; the
  // bare braces after it could not supply one.
  for (auto [k, v] : {std::pair<const char*, int>{"lasersSurvived", g.lasersSurvived},
                      {"dodgeAnvils", g.dodgeAnvils}, {"dodgeBombs", g.dodgeBombs},
                      {"dodgeRockets", g.dodgeRockets}, {"goldStars", g.goldStars},
                      {"skimBlades", g.skimBlades}})
    j[k] = v;
  // From here on an unset value leaves its key out, so a reader must allow for its absence.
  if (g.selectingFirstCharacter) j["selectingFirstCharacter"] = *g.selectingFirstCharacter;
  if (!g.colorScheme.empty()) j["colorScheme"] = g.colorScheme;
  if (!g.colorSchemeUI.empty()) j["colorSchemeUI"] = g.colorSchemeUI;
  return j;
}

json envJson(const Env& env) {
  const RuntimeSwitches& s = env.gameSettings;
  json sw = {{"audio", s.audio},       {"sfx", s.sfx},
             {"vibration", s.vibration}, {"flashes", s.flashes},
             {"logging", s.logging},   {"disableAudio", s.disableAudio},
             {"disableSFX", s.disableSFX}, {"allBlood", s.allBlood},
             {"xmas", s.xmas},         {"characterUnlocked", s.characterUnlocked},
             {"allCharatersUnlocked", s.allCharatersUnlocked}, {"notEnglish", s.notEnglish}};
  // One key with two types: false when there is no scene to jump to, else the scene's name, such
  // as "gameplay" in the simulator.
  sw["skipIntro"] = s.skipIntro.empty() ? json(false) : json(s.skipIntro);
  const PlatformFlags& p = env.Platform;
  // The game's own geometry: laid out once at launch and kept, whatever the window does later
  // (the engine's part of the document says what the window shows now).
  return {{"W", env.W},
          {"H", env.H},
          {"H2", env.H2},
          {"T", env.T},
          {"C", {{"x", env.C.x}, {"y", env.C.y}}},
          {"gameSettings", sw},
          {"Platform",
           {{"iOS", p.iOS}, {"android", p.android}, {"iPad", p.iPad}, {"simulator", p.simulator},
            {"desktop", p.desktop}, {"liveBuild", p.liveBuild}}},
          {"font", {{"bold", env.font.bold}, {"light", env.font.light}, {"reserve", env.font.reserve}}},
          {"game", {{"name", env.game.name}, {"version", env.game.version}}},
          {"backButtonFunction", static_cast<bool>(env.backButtonFunction)}};
}

}  // namespace

void QuorvelGame::addState(json& state) {
  if (!app_) return;
  App& app = *app_;
  state["gameVars"] = gameVarsJson(app.gameVars);
  // Until the stores are ready their two keys are absent, not empty objects.
  if (app.playerData.ready()) {
    state["settings"] = storeJson(app.playerData.settings());
    state["achievements"] = storeJson(app.playerData.achievements());
  }
  state["settingsVersion"] = app.gameSettings.settingsVersion();
  // The tuning sets seen this launch: the last one refused, with its reason, and where the
  // values in force came from.
  state["notice"] = app.notice.state();
  state["roster"] = app.objects.state();
  state["tuning"] = {
      {"settingsVersion", app.gameSettings.settingsVersion()},
      {"applied", app.gameSettings.lastApplied().empty() ? json("defaults") : json(app.gameSettings.lastApplied())},
      {"rejected", app.gameSettings.lastRejection().empty() ? json(nullptr) : json(app.gameSettings.lastRejection())}};
  const Sounds& snd = app.sounds;
  state["sounds"] = {{"currentTrack", snd.currentTrack}, {"plays", snd.plays},
                     {"musicNumber", snd.musicNumber}, {"musicPlaying", snd.musicPlaying},
                     {"chiptune", snd.chiptune}, {"birds", snd.birds ? json(*snd.birds) : json()},
                     {"musicOnChannel1", app.engine.audio().isChannelPlaying(Sounds::kMusicChannel)}};
  // The language in force, with the options title as a sample of what it answers.
  state["languages"] = {{"language", app.languages.getLanguage()},
                        {"sample", app.languages.get("SETTINGS")}};
  json& env = state["env"];
  // A missing env comes back from [] as null and is made an object first. If one is already there,
  // update keeps its other keys and replaces those of the same name.
  if (!env.is_object()) env = json::object();
  env.update(envJson(app.env));
  json obj = nullptr;
  // Stays null with no character or a removed one. A dead one is still reported, since
  // objectInPlayDead is not looked at here, unlike in controllerTarget. The position is relative
  // to the object's parent, not converted to content units.
  if (app.objectInPlay && !app.objectInPlay->isRemoved()) {
    auto& o = *app.objectInPlay;
    obj = {{"x", o.x()}, {"y", o.y()}, {"rotation", o.rotation()}, {"vx", 0.0}, {"vy", 0.0}};
    // Without a physics body the zero velocity set above stands.
    if (auto* body = app.engine.physics().bodyOf(o)) {
      auto v = body->linearVelocity();
      obj["vx"] = v.x;
      obj["vy"] = v.y;
    }
  }
  state["objectInPlay"] = obj;
  json screens = json::array();
  for (const auto& s : app.openScreens()) screens.push_back(s);
  state["screens"] = screens;
  if (autoplay_) state["autoplay"] = autoplay_->state();
  // The platform services as the game used them: sign-in and achievements reported, the last
  // analytics events, the pictures shared, the options and their stored switches.
  state["gc"] = app.gc.state();
  state["analytics"] = app.kestrowanalytics.state();
  state["shareGroup"] = app.shareGroup.state();
  state["options"] = app.options.state();
  // What the game scene's own modules show of a run (the run state, score, hazards ...).
  if (auto* gameplay = dynamic_cast<Gameplay*>(app.engine.scenes().find("gameplay")))
    gameplay->addState(state);
}

// Returns an empty string on success, otherwise the reason for the refusal.
std::string QuorvelGame::applySetting(const std::string& key, const std::string& value) {
  if (!app_ || !app_->playerData.ready()) return "the settings store is not open";
  auto& store = app_->playerData.settings();
  if (key.empty()) return "a setting needs a key";
  qv::MaybeStoreValue stored;
  if (value == "nil" || value == "none") {
    stored = std::nullopt;
  } else if (value == "true") {
    stored = qv::StoreValue::yes();
  } else {
    // The whole text must be one finite number: "12abc" stops at the a, and "inf" parses but fails
    // isfinite. "false" is refused too, having no number to read.
    char* end = nullptr;
    double d = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || *end != '\0' || !std::isfinite(d))
      return "a setting's value is a number, true or nil, not \"" + value + "\"";
    stored = d;
  }
  // If set refuses the value, nothing is saved. A failed save is reported although set has already
  // succeeded.
  if (!store.set(key, stored)) return store.lastError();
  return store.save() ? "" : "the settings store could not be saved: " + store.lastError();
}

// Works from config_ alone, so it does not need the App that start makes. With an empty shareDir
// the path is built on assetRoot instead.
std::vector<std::string> QuorvelGame::firstFrameImages(const std::string& assetRoot) const {
  return {SplashScene::logoSheetPath(config_.shareDir.empty() ? assetRoot : config_.shareDir)};
}

// Empty without an App, and also when controllerTarget finds neither a launchable character nor a
// known button.
std::optional<qv::Vec2> QuorvelGame::controllerPoint() {
  return app_ ? controllerTarget(*app_) : std::nullopt;
}

}  // namespace quorvel
