#pragma once
// The shared in-memory run state: what this run has scored, the chosen character, the run's
// counters for the daily challenges, runs since launch, and the operations the game scene
// installs. Nothing here is persisted.
//
// Lifetimes: "launch" fields are set by init() once; "since launch" fields appear at the first
// creation of the game scene (sessionStartTime marks them); "per run" fields are reset by every
// creation of the game scene.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {
class DisplayObject;
}

namespace quorvel {

struct PlanePosition {
  double x = 0.0, y = 0.0;     // content units
  double rotation = 0.0;       // degrees
  double lengthFactor = 0.01;  // how far the contrail has grown, as a horizontal scale
};

struct GameVars {
  // --- set by init ---
  long score = 0;
  long skillScore = 0;
  bool gameActive = true;
  bool physicsPause = false;
  double playerSize = 0.85;
  std::vector<std::string> unlockCharacters;
  std::vector<PlanePosition> planes;
  int selectedCharacter = 1;
  int playerSkill = 1;
  int pickupsOnScreen = 0;
  bool firstPlay = true;
  int mysteryCount = 0;

  // --- absent until first written ---
  std::optional<long> sessionStartTime;  // seconds of the platform clock
  int sessionPlays = 0;
  int nextFreeCharacterPlay = 0;
  bool freeMulpable = false;
  int deathPoints = 0;
  bool hasAllCharacters = false;
  bool hardMode = false;
  int lasersSurvived = 0;
  int dodgeAnvils = 0;
  int dodgeBombs = 0;
  int dodgeRockets = 0;
  int goldStars = 0;
  int skimBlades = 0;  // may go below 0 within a run; clamped where it is booked
  std::weak_ptr<qv::DisplayObject> scoreUI;  // the on-screen score of the run
  std::optional<std::string> selectingFirstCharacter;
  std::string colorScheme;
  std::string colorSchemeUI;

  // --- operations the game scene installs (empty when not installed) ---
  std::function<void()> refreshCharacter;
  std::function<void()> updatePlayerSkill;
  std::function<void(int sequenceNumber)> sequenceChange;
  std::function<void()> updateMedalCount;

  // Initial values of the first table; called once at start-up.
  void init() { *this = GameVars{}; }

  // The per-run reset of a scene creation (counters of the daily challenges included).
  void resetRunCounters() {
    lasersSurvived = dodgeAnvils = dodgeBombs = dodgeRockets = goldStars = skimBlades = 0;
  }
};

}  // namespace quorvel
