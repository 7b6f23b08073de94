#pragma once
// The scene "gameplay": the whole game. Created anew for every run (a run ends by entering
// "reload"), so every creation starts from a clean display tree, a fresh physics world and a
// reset run state. The overlays between runs live inside it.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FrameListeners.h"
#include "engine/core/Timers.h"
#include "engine/scene/Scene.h"
#include "game/characters/CharacterRecord.h"
#include "game/gameplay/Layers.h"
#include "game/gameplay/Score.h"
#include "game/hazards/Pickups.h"
#include "game/hazards/PowerUps.h"
#include "game/presentation/BackgroundScene.h"

namespace qv {
class DisplayObject;
class RectShape;
}  // namespace qv

namespace quorvel {

struct App;
class BladePool;
class Blades;
class CharacterBody;
class Death;
class FlyModule;
class HomeMenu;
class CharacterSelect;
class AdMulpable;
class TipsOverlay;
class GameOver;
class Lasers;
class LaunchControl;

// The launch values a creation copies from the tuning table.
struct LaunchTuning {
  double bounceFrames = 0, swipeFrames = 0, maxDis = 0, m = 0, speedMultiplier = 0,
         minPower = 0, maxPower = 0, swipeMultiplier = 0, randomXSpeed = 0, minYPower = 0,
         maxYPower = 0, firstTouchYPower = 0, yHitArea = 0, gravityStart = 0,
         gravIncreasePerHit = 0, iPadMultiplier = 0;
  bool allScreen = true;
};

enum class RunState { Menu, Reveal, Offer, Starting, Hover, InPlay, Dying, ContinueOffered,
                      Continued, GameOver };
const char* runStateName(RunState s);

// The scheme for the hour of the device clock (0..23): "evening", "morning" or "day1".."day5".
std::string schemeForHour(int hour, int dayNumber);

class Gameplay : public qv::Scene {
 public:
  static constexpr double kWorldStepSeconds = 0.029166666666666667;  // 1.75 frames a step
  static const std::vector<int>& backgroundThresholds();
  // The character's placement: the intro float to the hover centre, the hover legs, the choir.
  static constexpr double kIntroMs = 2500;
  static constexpr double kHoverDrop = 75;        // the hover centre below the screen centre
  static constexpr double kHoverMsPerUnit = 100;  // a hover leg's time per unit of distance
  static constexpr double kChoirFadeInMs = 1000;

  explicit Gameplay(App& app);
  ~Gameplay() override;

  RunState state() const { return state_; }
  const LaunchTuning& launch() const { return launch_; }
  const Layers& layers() const { return layers_; }
  Layers& layers() { return layers_; }  // clearSplodges, createGameOverGroup, invalidateGameOver
  // The flies of this creation (makeFlies after a death); null before step 20 and after teardown.
  FlyModule* flies() const { return flies_.get(); }
  // The sky of this creation; null before step 24 and after teardown.
  BackgroundScene* backgroundScene() const { return backgroundScene_.get(); }
  bool offerDue() const { return offerDue_; }
  bool noStarter() const { return noStarter_; }
  int runNumber() const { return runNumber_; }
  long dailyHighScore() const { return dailyHighScore_; }  // today's best before this run
  int backgroundStep() const { return backgroundStep_; }
  const std::string& characterName() const { return characterName_; }
  const std::string& voiceTheme() const { return voiceTheme_; }

  // The run start: the home menu's play, the quick restart and the offer's decline.
  void startRun();
  // The background advance at fixed sequence numbers.
  void sequenceChange(int sequenceNumber);

  // The runner's state dump: what this creation's modules show of the run (GameplayState.cpp).
  void addState(nlohmann::json& state) const;

  // --- what launch control and the death ask of the scene ---
  bool runNotStarted() const { return runNotStarted_; }
  // The character in play: placed and not yet dead; null otherwise.
  CharacterBody* character() const;
  LaunchControl* launchControl() const { return launchControl_.get(); }
  Death* death() const { return death_.get(); }
  // The game-over panel of this creation (made at step 21, opened by the game-over step); null
  // before and after teardown.
  GameOver* gameOver() const { return gameOver_.get(); }
  // The tip of this run's start while it exists (null when none was shown).
  TipsOverlay* tips() const { return tips_.get(); }
  // The score, the stars and the power-ups of this creation; null before their creation steps
  // and after teardown.
  Score* score() const { return score_.get(); }
  Pickups* pickups() const { return pickups_.get(); }
  PowerUps* powerUps() const { return powerUps_.get(); }
  // The blade pool, the laser pool and the main blades of this creation; null before creation
  // steps 20 (pools) and 24 (main blades) and after teardown.
  BladePool* bladePool() const { return blade_.get(); }
  Lasers* laserPool() const { return laser_.get(); }
  Blades* mainBlades() const { return blades_.get(); }
  // Every launch, tap or re-application: the close button goes, the tips hide, the score
  // display shows.
  void prepareForLaunch();
  // A tap launched the character: the spotlight and the choir stop, the life is in play.
  void tapLaunched();
  // Every tap launch: the skill window takes a sample.
  void sampleSkill();
  // The first launch of the creation or of a continued life: the next pattern starts.
  void requestSequence();
  // A pickup's points (times the multiplier step).
  void addPoints(long points);
  // The death of the character in play: the run state moves on and the character goes.
  void characterDied();
  void setState(RunState s) { state_ = s; }
  // Placing the character again after a continue (from below, with wings).
  void placeContinued() { placeCharacter(true); }
  void enterReloadScene() { enterReload(); }
  // The character select of this creation (the home menu's button, a waiting character);
  // null when none is open. Opening it while it is open does nothing.
  void openCharacterSelect();
  CharacterSelect* characterSelect() const { return characterSelect_.get(); }
  // The free-character offer of this creation while it is on screen; null otherwise.
  AdMulpable* adMulpable() const { return adMulpable_.get(); }

 protected:
  void create(qv::Group& view) override;
  void destroy(qv::Group& view) override;

 private:
  void refreshCharacter();
  void resetRunState();
  void giveFirstValues();
  void handleDay();
  void setSwitchesFromOptions();
  void chooseScheme();
  void createSpotlight();
  void createWalls();
  void chooseRunStart();
  void createCloseButton();
  void placeCharacter(bool continuing);
  void giveGameOverColors();
  void hoverLeg(const std::weak_ptr<CharacterBody>& character);
  // The scene's per-frame update, in order: camera, fall-off, re-application, death tremor,
  // spotlight, multiplier.
  void frameUpdate();
  void installBackToReload();
  void enterReload();

  App& app_;
  std::shared_ptr<qv::Group> view_;
  Layers layers_;
  std::unique_ptr<BackgroundScene> backgroundScene_;
  LaunchTuning launch_;
  RunState state_ = RunState::Menu;
  std::string characterName_;
  int characterNumber_ = 0;
  std::string voiceTheme_ = "04";
  bool noStarter_ = false;
  bool offerDue_ = false;
  bool runNotStarted_ = true;
  int launchCount_ = 0;
  int runNumber_ = 0;
  long dailyHighScore_ = 0;
  int backgroundStep_ = 0;
  std::shared_ptr<qv::RectShape> spotlight_;
  std::shared_ptr<qv::DisplayObject> closeButton_;
  std::vector<std::shared_ptr<qv::DisplayObject>> walls_;
  qv::FrameListeners::Id frameListener_ = 0;
  std::shared_ptr<CharacterBody> character_;
  double hoverAngle_ = 0;
  std::unique_ptr<LaunchControl> launchControl_;
  std::unique_ptr<Death> death_;
  std::unique_ptr<HomeMenu> homeMenu_;  // the menu of this creation, when it shows one
  // Shared: both may reload the scene from inside their own callbacks and must outlive them.
  std::shared_ptr<CharacterSelect> characterSelect_;
  std::shared_ptr<AdMulpable> adMulpable_;
  std::unique_ptr<Score> score_;
  std::unique_ptr<Pickups> pickups_;    // before powerUps_, which uses it
  std::unique_ptr<PowerUps> powerUps_;
  std::unique_ptr<BladePool> blade_;  // before blades_: the main pair comes from the pool
  std::unique_ptr<Lasers> laser_;
  std::unique_ptr<Blades> blades_;
  std::unique_ptr<FlyModule> flies_;
  std::unique_ptr<GameOver> gameOver_;
  std::shared_ptr<TipsOverlay> tips_;
};

}  // namespace quorvel
