#include "game/gameplay/Gameplay.h"

#include "engine/audio/Audio.h"
#include "engine/display/RectShape.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneManager.h"
#include "game/app/App.h"
#include "game/characters/Objects.h"
#include "game/hazards/BladePool.h"
#include "game/hazards/Blades.h"
#include "game/hazards/Flies.h"
#include "game/hazards/Lasers.h"
#include "game/hazards/Sequences.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/Camera.h"
#include "game/gameplay/ContactFlags.h"
#include "game/gameplay/Death.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/LaunchControl.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/presentation/Voices.h"
#include "game/screens/Button.h"
#include "game/screens/GameOver.h"
#include "game/screens/HomeMenu.h"
#include "game/screens/AdMulpable.h"
#include "game/screens/CharacterSelect.h"
#include "game/screens/Tips.h"
#include "game/services/Gc.h"
#include "game/services/Options.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"
#include "game/state/ICloud.h"
#include "game/state/PlayerData.h"

namespace quorvel {

namespace {

// The invisible side walls that keep the character within the screen's width.
class Wall : public qv::RectShape, public ContactFlags {
 public:
  Wall(double w, double h) : qv::RectShape(w, h) { isWall = true; }
};

// The back key's "start again": needs nothing of the creation that installed it, so it may
// stay installed across a teardown (the free-character offer installs no handler of its own).
void reloadFromBack(App& app) {
  app.engine.scenes().removeHidden();
  app.engine.scenes().gotoScene("reload");
}

}  // namespace

Gameplay::Gameplay(App& app) : app_(app) {}
Gameplay::~Gameplay() = default;

const char* runStateName(RunState s) {
  switch (s) {
    case RunState::Menu: return "menu";
    case RunState::Reveal: return "reveal";
    case RunState::Offer: return "offer";
    case RunState::Starting: return "starting";
    case RunState::Hover: return "hover";
    case RunState::InPlay: return "inPlay";
    case RunState::Dying: return "dying";
    case RunState::ContinueOffered: return "continueOffered";
    case RunState::Continued: return "continued";
    case RunState::GameOver: return "gameOver";
  }
  return "?";
}

std::string schemeForHour(int hour, int dayNumber) {
  if (hour < 5 || hour > 21) return "evening";
  if (hour < 10) return "morning";
  if (hour < 18) return "day" + std::to_string(dayNumber);
  return "evening";
}

const std::vector<int>& Gameplay::backgroundThresholds() {
  static const std::vector<int> t = {2, 6, 12, 18, 24, 30, 36, 42, 48, 54, 60};
  return t;
}

void Gameplay::create(qv::Group& view) {
  view_ = std::static_pointer_cast<qv::Group>(view.shared_from_this());
  auto& settings = app_.playerData.settings();
  GameVars& vars = app_.gameVars;
  RuntimeSwitches& sw = app_.env.gameSettings;

  // 1. The splash or the reload scene goes now. (The voices initialise here.)
  app_.engine.scenes().removeHidden();
  app_.voices.init();
  app_.objects.load();

  // 2. The character for this creation.
  noStarter_ = !settings.has("hasPickedStarter") && !app_.iCloud.get("hasPickedStarter");
  vars.selectedCharacter = static_cast<int>(settings.getNumber("selectedCharacter", 1));
  vars.refreshCharacter = [this] { refreshCharacter(); };
  if (!noStarter_) refreshCharacter();

  // 3. Christmas mode follows the stored choice, even with random characters on.
  sw.xmas = app_.objects.getPage(vars.selectedCharacter) == 3;

  // 4. Launch values, copied once per creation.
  const GameSettings& gs = app_.gameSettings;
  launch_ = LaunchTuning{gs.number("bounceFrames"), gs.number("swipeFrames"), gs.number("maxDis"),
                         gs.number("m"), gs.number("speedMultiplier"), gs.number("minPower"),
                         gs.number("maxPower"),
                         gs.number(app_.env.Platform.iPad ? "swipeMultiplierIPAD" : "swipeMultiplier"),
                         gs.number("randomXSpeed"), gs.number("minYPower"), gs.number("maxYPower"),
                         gs.number("firstTouchYPower"), gs.number("yHitArea"),
                         gs.number("gravityStart"), gs.number("gravIncreasePerHit"),
                         gs.number("iPadMultiplier"), gs.flag("allScreen")};

  // 5. The music sequence starts over from the first intro.
  app_.sounds.resetMusicState();

  // 6-7. Run state.
  resetRunState();
  if (!vars.sessionStartTime) {
    vars.sessionPlays = 0;
    vars.nextFreeCharacterPlay = static_cast<int>(gs.number("adMulpableFrequency"));
    vars.sessionStartTime = static_cast<long>(app_.engine.clock().nowMs() / 1000.0);
  }

  // 8-12. Stored keys, the day and the switches.
  giveFirstValues();
  handleDay();
  vars.resetRunCounters();
  setSwitchesFromOptions();
  for (const char* k : {"freeMulpableCount", "score", "totalPlays", "totalMulps"}) settings.setIfNew(k, 0);
  settings.increment("totalPlays");

  // 13. The sequence scheduler: buckets built once, reshuffled for every run.
  app_.sequences.init();
  app_.sequences.currentSequence = 0;
  app_.sequences.shuffleSequences();

  // 14. The day's best and the total at the day's first run.
  settings.setIfNew("oldDayHighScore", 0);
  if (app_.playerData.sameDay.value_or(false)) {
    settings.setIfNew("dailyHighScore", 0);
    settings.setIfNew("startTotalScore", settings.getNumber("totalScore"));
  } else {
    settings.set("dailyHighScore", 0);
    settings.set("startTotalScore", settings.getNumber("totalScore"));
  }
  settings.setIfHigher("oldDayHighScore", settings.getNumber("dailyHighScore"));

  // 15. Whether the free-character offer is due.
  const bool medalUnlockOwed = sw.characterUnlocked && vars.unlockCharacters.empty();
  offerDue_ = AdMulpable::offerDue(app_, medalUnlockOwed, vars.hasAllCharacters);

  // 16. A fresh physics world.
  auto& physics = app_.engine.physics();
  physics.stop();
  qv::Vec2 g = gs.grav();
  physics.setGravity(g.x, g.y);
  physics.setTimeStep(kWorldStepSeconds);
  physics.start();

  // 17. The layer stack.
  layers_.init(app_);

  // 18. The run number and today's best before this run.
  runNumber_ = static_cast<int>(settings.getNumber("totalPlays"));
  dailyHighScore_ = static_cast<long>(settings.getNumber("dailyHighScore"));
  vars.hardMode = runNumber_ != 0 && runNumber_ % 20 == 0;

  // 19. The colour scheme for the hour, saved with the run-start keys.
  chooseScheme();

  // 20-21. Blades, lasers, flies and the game-over colours join here.
  blade_ = std::make_unique<BladePool>(app_, layers_);
  blade_->init();
  laser_ = std::make_unique<Lasers>(app_, layers_);
  laser_->init();
  flies_ = std::make_unique<FlyModule>(app_, layers_);
  flies_->create();
  gameOver_ = std::make_unique<GameOver>(app_, layers_, [this]() -> std::shared_ptr<qv::Group> {
    return death_ ? death_->captureGroup() : nullptr;
  });
  if (!noStarter_) giveGameOverColors();
  // 22. The skill estimate (installs updatePlayerSkill).
  score_ = std::make_unique<Score>(app_, layers_);

  // 23-25.
  createSpotlight();
  backgroundScene_ = std::make_unique<BackgroundScene>(app_);
  layers_.background->insert(backgroundScene_->create(*layers_.backgroundColor, *layers_.background));
  blades_ = std::make_unique<Blades>(app_, layers_, *blade_);
  blades_->create();
  createWalls();

  // 26. The score display, the multiplier meter and the count-up; the stars they count.
  score_->create();
  pickups_ = std::make_unique<Pickups>(app_, layers_, [this] { return score_ ? score_->multiplierStep() : 1; });
  // The scheduler makes its hazards and stars with this creation's pools.
  app_.sequences.attach({layers_, [this] { return bladePool(); }, [this] { return laserPool(); },
                         [this] { return pickups(); }});

  // 27. What this creation shows.
  chooseRunStart();

  // 28. The touch layer, the death and continue, and the per-frame update.
  launchControl_ = std::make_unique<LaunchControl>(app_, *this);
  launchControl_->create();
  death_ = std::make_unique<Death>(app_, *this);
  frameListener_ = app_.engine.frameListeners().add(view_, [this](double) { frameUpdate(); });

  // 29.
  vars.sequenceChange = [this](int n) { sequenceChange(n); };
  powerUps_ = std::make_unique<PowerUps>(app_, layers_, *pickups_);
  powerUps_->startSpawners();

  // 30.
  if (closeButton_) closeButton_->toFront();
  if (sw.xmas) {
    auto left = app_.spriteManager.getSprite("snowPileLeft");
    left->setPosition(10, app_.env.H);
    layers_.foreground->insert(left);
    auto right = app_.spriteManager.getSprite("snowPileRight");
    right->setPosition(app_.env.W - 10, app_.env.H - 10);
    layers_.foreground->insert(right);
  }

  // 31. The free-character offer; play waits for its answer.
  if (offerDue_) {
    state_ = RunState::Offer;
    // The offer swallows every touch: a close button left showing over it would be dead. It
    // comes back with the run that No starts.
    if (closeButton_) closeButton_->setVisible(false);
    adMulpable_ = AdMulpable::create(app_, [this] {
      offerDue_ = false;
      if (closeButton_) closeButton_->setVisible(true);
      startRun();
    });
    vars.nextFreeCharacterPlay = vars.sessionPlays + static_cast<int>(gs.number("adMulpableFrequency"));
  }

  // 32. A medal unlock owed from the last game over.
  if (medalUnlockOwed) {
    if (auto name = app_.objects.getRandomUnlock()) vars.unlockCharacters = {*name};
    sw.characterUnlocked = false;
  }

  // 33-34. The character select reveals queued characters; music and birds start here.
  if (!vars.unlockCharacters.empty()) {
    state_ = RunState::Reveal;
    openCharacterSelect();
  }
  if (sw.audio && vars.unlockCharacters.empty()) {
    if (!noStarter_) app_.sounds.playMusic();
    app_.sounds.playBirds();
  }
}

void Gameplay::refreshCharacter() {
  auto& settings = app_.playerData.settings();
  GameVars& vars = app_.gameVars;
  std::string name = settings.getNumber("randomCharacter") == 1
                         ? app_.objects.getRandomObject()
                         : app_.objects.getObjectByNumber(vars.selectedCharacter);
  const CharacterRecord* r = app_.objects.record(name);
  if (!r) {
    app_.print("No character number " + std::to_string(vars.selectedCharacter));
    return;
  }
  characterName_ = r->name;
  characterNumber_ = app_.objects.getObjectNum(r->name);
  voiceTheme_ = r->voice.empty() ? "04" : r->voice;
  app_.voices.setTheme(voiceTheme_);
}

void Gameplay::resetRunState() {
  GameVars& vars = app_.gameVars;
  vars.score = vars.skillScore = 0;
  vars.pickupsOnScreen = 0;
  vars.deathPoints = 0;
  vars.playerSkill = 1;
  // No run is going until the first launch: the hovering character collects nothing, however
  // the run before ended (a quit from the menu leaves it set).
  vars.gameActive = false;
  vars.hasAllCharacters = app_.objects.loaded() && app_.objects.getAvailableCharacterCount() == 0;
}

void Gameplay::giveFirstValues() {
  auto& s = app_.playerData.settings();
  s.setIfNew("cheater", 0);
  s.setIfNew("selectedCharacter", characterNumber_ > 0 ? characterNumber_ : app_.gameVars.selectedCharacter);
  s.setIfNew("totalScore", 0);
  s.setIfNew("currentDay", -1);
  for (const char* k : {"mystery"}) s.setIfNew(k, 0);
  for (const char* k : {"sfx", "music", "vibration"}) s.setIfNew(k, 1);
  for (const char* k : {"lasersSurvived", "dodgeAnvils", "dodgeBombs", "goldStars", "dodgeRockets",
                        "skimBlades", "medals1", "medals2", "medals3", "medals4", "wonBronzeMedals",
                        "wonGoldMedals", "wonPlatinumMedal01", "wonPlatinumMedal02",
                        "wonPlatinumMedal03"})
    s.setIfNew(k, 0);
}

void Gameplay::handleDay() {
  GameVars& vars = app_.gameVars;
  PlayerData& pd = app_.playerData;
  vars.sessionPlays += 1;
  // The first run of a launch compares against the day recorded by an earlier launch. Later
  // runs first record the day the counters belong to (the day of the last check), then
  // check today against it, so a run after midnight starts the new day; a new day found
  // then is recorded at once.
  const bool laterRun = vars.sessionPlays > 1;
  if (laterRun && !pd.sameDay.value_or(false) && pd.checkedDay()) pd.setSameDay(*pd.checkedDay());
  pd.checkSameDay();
  if (laterRun && !pd.sameDay.value_or(false)) pd.setSameDay();
  if (!pd.sameDay.value_or(false)) {
    auto& s = pd.settings();
    for (const char* k : {"freeMulpableCount", "dodgeAnvils", "dodgeBombs", "goldStars",
                          "dodgeRockets", "skimBlades", "lasersSurvived", "wonBronzeMedals",
                          "wonGoldMedals", "wonPlatinumMedal01", "wonPlatinumMedal02",
                          "wonPlatinumMedal03"})
      s.set(k, 0);
  }
}

void Gameplay::setSwitchesFromOptions() {
  auto& s = app_.playerData.settings();
  RuntimeSwitches& sw = app_.env.gameSettings;
  sw.audio = !sw.disableAudio && s.getNumber("music") == 1;
  sw.sfx = !sw.disableSFX && s.getNumber("sfx") == 1;
  sw.vibration = s.getNumber("vibration") == 1;
}

void Gameplay::chooseScheme() {
  std::string name = app_.env.gameSettings.xmas
                         ? "xmas"
                         : schemeForHour(app_.engine.device().localHour(),
                                         app_.engine.random().between(1, 5));
  app_.print("Color scheme: " + name);
  // Choosing the scheme stores it, and with it every run-start key above.
  app_.chooseColorScheme(name);
}

void Gameplay::createSpotlight() {
  const Env& env = app_.env;
  spotlight_ = qv::newRect(100, 0.6 * env.H2);
  spotlight_->name = "spotlight";
  spotlight_->setAnchor(0.5, 0);
  spotlight_->setPosition(env.C.x, env.T);
  spotlight_->setGradient({1.f, 1.f, 1.f, 0.6f}, {1.f, 1.f, 1.f, 0.01f});
  spotlight_->setVisible(false);
  layers_.gui->insert(spotlight_);
}

void Gameplay::createWalls() {
  const Env& env = app_.env;
  for (double x : {-50.0, env.W + 50}) {
    auto wall = std::make_shared<Wall>(100, 300 * env.H);
    wall->name = "wall";
    wall->setPosition(x, 0);
    wall->setVisible(false);
    layers_.gameplay->insert(wall);
    qv::BodyDef def;
    def.type = qv::BodyType::Static;
    qv::ShapeDef box = qv::ShapeDef::box(100, 300 * env.H);
    box.bounce = 0.4;
    def.shapes.push_back(box);
    app_.engine.physics().addBody(wall, def);
    walls_.push_back(wall);
  }
}

void Gameplay::chooseRunStart() {
  GameVars& vars = app_.gameVars;
  if (vars.freeMulpable) {
    state_ = RunState::Reveal;  // the reveal opens below; closing it reloads the scene
    return;
  }
  if (!vars.firstPlay && !app_.env.gameSettings.characterUnlocked) {
    createCloseButton();
    startRun();
    return;
  }
  offerDue_ = false;
  state_ = RunState::Menu;
  HomeMenuLinks links;
  links.openCharacterSelect = [this] { openCharacterSelect(); };
  links.openOptions = [this](std::function<void()> onClose) {
    layers_.gui->insert(app_.options.create(std::move(onClose)));  // over the menu
  };
  links.openLeaderboard = [this](const std::string& board) { app_.gc.openLeaderboard(board); };
  links.openAchievements = [this] { app_.gc.openAchievments(); };
  homeMenu_ = std::make_unique<HomeMenu>(app_, links);
  layers_.gui->insert(homeMenu_->create([this] { startRun(); }));
}

void Gameplay::createCloseButton() {
  // On the stage, in front of the layer tree and the full-screen touch layer, so a tap on it
  // never launches the character.
  ButtonOptions o;
  o.frameUp = "buttonCloseUp";
  o.frameDown = "buttonCloseDown";
  o.onRelease = [this] {
    app_.gameVars.firstPlay = true;
    if (closeButton_) closeButton_->removeSelf();
    enterReload();  // last: the reload tears this creation down
  };
  auto button = Button::create(app_, o);
  button->name = "closeButton";
  button->setPosition(34, 36);
  app_.engine.stage().insert(button);
  closeButton_ = button;
}

void Gameplay::startRun() {
  if (offerDue_) return;  // the offer's decline starts the run later
  if (adMulpable_) adMulpable_->destroy();
  adMulpable_.reset();
  if (homeMenu_) homeMenu_->destroy();
  // The offer, the home menu and the main blades are handled here as they join.
  app_.sounds.stopBirds();
  app_.sounds.canContinue = true;  // the music may move past the first intro
  runNotStarted_ = false;
  if (blades_) blades_->activate();
  state_ = RunState::Starting;
  auto& timers = app_.engine.timers();
  timers.after(view_, 500, [this] {
    // The first runs of a player start with a tip.
    if (app_.playerData.settings().getNumber("totalPlays") < app_.gameSettings.number("showTipsAtStartCount")) {
      tips_ = app_.rules.create();
      layers_.background->insert(tips_);
    }
  });
  timers.after(view_, 1000, [this] {
    app_.gameVars.firstPlay = false;
    placeCharacter(false);
  });
  installBackToReload();
}

void Gameplay::placeCharacter(bool continuing) {
  const Env& env = app_.env;
  qv::Random& random = app_.engine.random();
  // 1. The game-over panel takes the character's juice colours. Taps count again.
  giveGameOverColors();
  if (launchControl_) launchControl_->characterPlaced(continuing);
  // 2. A new run starts from nothing; a continue keeps its points.
  if (!continuing) {
    app_.gameVars.score = 0;
    app_.gameVars.skillScore = 0;
    if (score_) score_->resetDisplay();
  }
  state_ = continuing ? RunState::Continued : RunState::Hover;

  // 3. The body, above the screen (below it when continuing), a sensor until its first launch.
  if (character_) character_->destroy();
  CharacterOptions options;
  options.layers = &layers_;
  // A burn's lone frame of tremor: the playfield goes back at rest the frame after.
  options.frameShake = [this] { layers_.effects().frameJolt(); };
  character_ = CharacterBody::createObject(app_, characterName_, options);
  character_->name = "objectInPlay";
  character_->setPosition(env.C.x, continuing ? env.H + 100 : -200);
  layers_.gameplay->insert(character_);
  // The intro carries it; gravity takes over at the first launch.
  character_->setGravityScale(0);
  app_.objectInPlay = character_;
  app_.objectInPlayDead = false;
  layers_.effects().setJuiceColor(character_->data.blood1);
  layers_.effects().newLife();
  if (env.gameSettings.xmas) character_->xmas();

  // 4. The spotlight fades in and follows the character (frameUpdate).
  if (spotlight_) {
    spotlight_->setVisible(true);
    spotlight_->setAlpha(0.01);
    app_.engine.transitions().to(spotlight_, {.alpha = 1.0}, {.timeMs = 1000});
  }

  // 5. The descending choir, fading in on its own channel.
  std::string choir = continuing ? "choir0" + std::to_string(random.between(7, 8))
                                 : "choir0" + std::to_string(random.between(1, 6));
  if (continuing) character_->angel(true);
  qv::PlayOptions sing;
  sing.channel = Sounds::kChoirChannel;
  app_.engine.audio().setVolume(0.0, Sounds::kChoirChannel);
  if (app_.sounds.play(choir, sing))
    app_.engine.audio().fadeTo(Sounds::kChoirChannel, kChoirFadeInMs, 1.0);

  // 6-7. The intro float to the hover centre, then the hover legs.
  hoverAngle_ = random.between(1, 360);
  std::weak_ptr<CharacterBody> weak = character_;
  character_->introTransition = app_.engine.transitions().to(
      character_, {.x = env.C.x, .y = env.C.y + kHoverDrop},
      {.timeMs = kIntroMs, .easing = qv::Easing::OutQuad, .onComplete = [this, weak] { hoverLeg(weak); }});

  // 8. The death and the contact rules.
  character_->killObject = [this] {
    if (death_) death_->killObject();
  };
  if (launchControl_) launchControl_->installContacts(*character_);
}

void Gameplay::hoverLeg(const std::weak_ptr<CharacterBody>& weak) {
  auto c = weak.lock();
  if (!c || c->destroyed() || c->isRemoved() || !c->introTransition) return;
  const Env& env = app_.env;
  qv::Random& random = app_.engine.random();
  hoverAngle_ += random.between(90, 270);
  const qv::Vec2 centre{env.C.x, env.C.y + kHoverDrop};
  const qv::Vec2 off = getPower(hoverAngle_, random.between(-40, 40));
  const qv::Vec2 target{centre.x + off.x, centre.y + off.y};
  const double ms = kHoverMsPerUnit * distanceBetween(c->position(), target);
  c->introTransition = app_.engine.transitions().to(
      c, {.x = target.x, .y = target.y, .rotation = target.x - env.C.x},
      {.timeMs = ms, .easing = qv::Easing::InOutQuad, .onComplete = [this, weak] { hoverLeg(weak); }});
}

CharacterBody* Gameplay::character() const {
  if (!character_ || character_->destroyed() || character_->isRemoved() || app_.objectInPlayDead)
    return nullptr;
  return character_.get();
}

void Gameplay::frameUpdate() {
  // A hit-stop freezes every mover of the scene with the world.
  if (app_.gameVars.physicsPause) return;
  layers_.cameraFollow().update();
  if (launchControl_) {
    launchControl_->checkFallOff();
    launchControl_->reapplyLaunch();
  }
  if (death_) death_->frameUpdate();
  if (spotlight_ && spotlight_->isVisible())
    if (CharacterBody* c = character()) spotlight_->setX(spotlight_->x() + (c->x() - spotlight_->x()) * 0.01);
  if (score_) score_->frameUpdate();
}

void Gameplay::giveGameOverColors() {
  if (!gameOver_) return;
  if (const CharacterRecord* r = app_.objects.record(characterName_)) gameOver_->setColors({r->blood1, r->blood2});
}

void Gameplay::prepareForLaunch() {
  if (closeButton_) closeButton_->removeSelf();
  closeButton_.reset();
  // The run's tip goes at its first launch, once: the launches after it, and the re-applications
  // while the finger stays down, leave the list where it is, so the next run shows the next tip.
  if (tips_) tips_->hide();
  tips_.reset();
  if (score_) score_->show();
}

void Gameplay::tapLaunched() {
  if (spotlight_) {
    app_.engine.transitions().cancelFor(spotlight_);
    spotlight_->setVisible(false);
  }
  app_.engine.audio().stop(Sounds::kChoirChannel);
  // A continued life gets the back key of a run again (the death had taken it away).
  if (state_ == RunState::Continued) installBackToReload();
  state_ = RunState::InPlay;
}

void Gameplay::sampleSkill() {
  if (score_) score_->skillSample();
}

void Gameplay::requestSequence() { app_.sequences.getSequence(); }

void Gameplay::addPoints(long points) {
  if (score_) score_->addPoints(points);
}

void Gameplay::characterDied() {
  state_ = RunState::Dying;
  app_.objectInPlay.reset();
  app_.objectInPlayDead = true;
  if (launchControl_) launchControl_->setDead(true);
}

void Gameplay::installBackToReload() {
  App& app = app_;
  app_.env.backButtonFunction = [&app] { reloadFromBack(app); };
}

void Gameplay::enterReload() {
  app_.engine.scenes().removeHidden();
  app_.engine.scenes().gotoScene("reload");
}

void Gameplay::openCharacterSelect() {
  if (characterSelect_ && !characterSelect_->closed()) return;
  characterSelect_ = CharacterSelect::create(app_, [this] {
    // Back to what the creation showed beneath it.
    if (state_ == RunState::Reveal && homeMenu_) state_ = RunState::Menu;
  });
}

void Gameplay::sequenceChange(int sequenceNumber) {
  const auto& t = backgroundThresholds();
  if (backgroundStep_ < static_cast<int>(t.size()) && sequenceNumber == t[static_cast<std::size_t>(backgroundStep_)]) {
    ++backgroundStep_;
    if (backgroundScene_) backgroundScene_->showCorrectBG(backgroundStep_, true);
  }
}

void Gameplay::destroy(qv::Group&) {
  GameVars& vars = app_.gameVars;
  // Nothing a pattern still has pending may reach this creation once it goes.
  app_.sequences.detach();
  // 1. The dead copy.
  if (death_) death_->destroy();
  // 2-3. The spawners and the count-up go with their modules. Every operation
  // this creation installed on the run state calls into it, so none may outlive it; the next
  // creation installs its own.
  if (powerUps_) powerUps_->destroy();
  powerUps_.reset();
  pickups_.reset();
  if (score_) score_->destroy();
  score_.reset();
  vars.updatePlayerSkill = nullptr;
  vars.refreshCharacter = nullptr;
  vars.sequenceChange = nullptr;
  // 4. The music stops, and its chain with it.
  app_.sounds.stopMusicForTeardown();
  // 5. Everything this creation built.
  app_.engine.timers().cancelFor(view_);
  app_.engine.transitions().cancelFor(view_);
  if (frameListener_) app_.engine.frameListeners().remove(frameListener_);
  if (launchControl_) launchControl_->destroy();
  launchControl_.reset();
  if (character_) character_->destroy();
  character_.reset();
  if (backgroundScene_) backgroundScene_->destroy();
  backgroundScene_.reset();
  if (spotlight_) app_.engine.transitions().cancelFor(spotlight_);
  if (flies_) flies_->destroy();
  flies_.reset();
  if (blades_) blades_->destroy();
  blades_.reset();
  if (laser_) laser_->destroy();
  laser_.reset();
  if (blade_) blade_->destroy();
  blade_.reset();
  app_.engine.physics().stop();
  layers_.destroy();
  walls_.clear();
  spotlight_.reset();
  if (homeMenu_) homeMenu_->destroy();
  homeMenu_.reset();
  if (characterSelect_) characterSelect_->release();
  characterSelect_.reset();
  if (adMulpable_) adMulpable_->destroy();
  adMulpable_.reset();
  gameOver_.reset();  // its panel went with the layers
  tips_.reset();
  if (closeButton_) closeButton_->removeSelf();  // it lives on the stage, not in the layers
  closeButton_.reset();
  // 6.
  app_.objectInPlay.reset();
  app_.objectInPlayDead = false;
  death_.reset();
  // The back key keeps doing what it did (the free-character offer installs no handler of its
  // own), in a form that needs nothing of this creation.
  if (app_.env.backButtonFunction) installBackToReload();
  view_.reset();
}

}  // namespace quorvel
