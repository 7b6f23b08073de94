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
#include "game/presentation/BackgroundScene.h"

namespace qv {
class DisplayObject;
class RectShape;
}  // namespace qv

namespace quorvel {

struct App;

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

  explicit Gameplay(App& app) : app_(app) {}

  RunState state() const { return state_; }
  const LaunchTuning& launch() const { return launch_; }
  const Layers& layers() const { return layers_; }
  // The sky of this creation; null before step 24 and after teardown.
  BackgroundScene* backgroundScene() const { return backgroundScene_.get(); }
  bool offerDue() const { return offerDue_; }
  bool noStarter() const { return noStarter_; }
  int runNumber() const { return runNumber_; }
  int backgroundStep() const { return backgroundStep_; }
  const std::string& characterName() const { return characterName_; }
  const std::string& voiceTheme() const { return voiceTheme_; }

  // The run start: the home menu's play, the quick restart and the offer's decline.
  void startRun();
  // The background advance at fixed sequence numbers.
  void sequenceChange(int sequenceNumber);

  // The runner's state dump: what this creation's modules show of the run (GameplayState.cpp).
  void addState(nlohmann::json& state) const;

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
};

}  // namespace quorvel
