#pragma once
// `death`: what happens from the moment the character is lost until the next run: the death
// with its juice and falling remains, the small bonus for being shredded, the music sting,
// the snapshot of the moment, the one offer per creation to keep going, and the hand-over to
// the game-over step, whose end reloads the scene.
//
// Per creation of the game scene (a std::unique_ptr member of Gameplay): made at the touch
// layer's step and destroyed by the teardown. The contact rules of launch control call
// musicStop, deathBonus, takeSnapshot and killObject; the scene calls frameUpdate every frame
// (the death tremor) and musicReturn at each tap launch.

#include <functional>
#include <memory>
#include <string>

#include "engine/display/Geometry.h"

namespace qv {
class DisplayObject;
class Group;
}  // namespace qv

namespace quorvel {

struct App;
class CharacterBody;
class Gameplay;

class Death {
 public:
  static constexpr int kMaxDeathPoints = 50;      // bonus points a creation can earn
  static constexpr int kBonusPoints = 10;
  static constexpr double kBonusGapMs = 600;      // a bonus needs more time than this since the last
  static constexpr double kBonusHitStopMs = 500;
  static constexpr double kContinuePanelMs = 2000;
  static constexpr double kGameOverMs = 1000;
  static constexpr double kFliesMs = 2000;
  static constexpr int kFlies = 5;                // come for the remains
  static constexpr double kCopyBurstEveryMs = 40;
  static constexpr int kCopyBursts = 38;          // 1500 ms / 40, rounded up
  static constexpr double kMusicReturnFadeMs = 5000;
  // The snapshot: the screen at half scale on a white card with this much card showing round
  // it, in a frame 2 units wide; all three share the group's centre.
  static constexpr double kSnapshotScale = 0.5;
  static constexpr double kSnapshotCardMargin = 7.5;
  static constexpr double kSnapshotFrameWidth = 2;
  static constexpr int kSplatRounds = 20;         // two lower splats every 10 ms
  static constexpr double kContinuePlaceMs = 1000;
  static constexpr double kPanelButtonOffset = 60;  // Yes right, No left of the centre
  static constexpr double kPanelButtonGap = 40;     // from the box's lower edge to the buttons' centres

  // Neither is owned; both outlive this.
  Death(App& app, Gameplay& scene);
  ~Death();
  Death(const Death&) = delete;
  Death& operator=(const Death&) = delete;

  // The death of the character in play (installed as its killObject). Does nothing when
  // there is no living character.
  void killObject();
  // At every harmful contact: pauses the music once a life, and always plays the sting.
  void musicStop();
  // At burning hits and non-main blade hits: the first of a creation gives nothing, each later
  // one more than 600 ms after the last gives 10 points (at most 50 in all) and a 500 ms hit-stop.
  void deathBonus();
  // The death snapshot, delayMs from now (once a life).
  void takeSnapshot(double delayMs);
  // At a tap launch: brings the music back once after a continue.
  void musicReturn();
  // Every frame (not during a hit-stop): the death tremor.
  void frameUpdate();

  // A continue was granted: a new life starts.
  void grantContinue();
  // No continue: the game-over step (the panel, whose end reloads the scene).
  void gameOverStep();

  // --- for the scene, tests and the runner's state ---
  int continuesShown() const { return continuesShown_; }
  bool continueEligible() const { return continueEligible_; }
  bool tremor() const { return tremor_; }
  int bonusCounter() const { return bonusCounter_; }
  double lastBonusMs() const { return lastBonusMs_; }
  bool musicStoppable() const { return musicStoppable_; }
  bool musicToReturn() const { return musicToReturn_; }
  bool snapshotTaken() const { return snapshotTaken_; }
  const std::shared_ptr<CharacterBody>& deadCopy() const { return deadCopy_; }
  // The continue panel while it is shown.
  const std::shared_ptr<qv::Group>& continuePanel() const { return continuePanel_; }
  // The death snapshot (hidden; the game-over panel and sharing show it); null when none.
  const std::shared_ptr<qv::Group>& captureGroup() const { return captureGroup_; }
  // Removes the dead copy and the panel (the teardown).
  void destroy();

 private:
  void deathSequence(qv::Vec2 at, double rotation, bool burned);
  bool eligibleForContinue() const;
  void showContinuePanel();
  void removeContinuePanel();
  void analytics(const std::string& action, const std::string& label, double value);
  void after(double ms, std::function<void()> fn);

  App& app_;
  Gameplay& scene_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for delayed work
  int continuesShown_ = 0;
  bool continueEligible_ = false;
  bool tremor_ = false;
  int bonusCounter_ = 0;
  double lastBonusMs_ = -999;
  bool musicStoppable_ = true;
  bool musicToReturn_ = false;
  bool snapshotTaken_ = false;
  std::shared_ptr<CharacterBody> deadCopy_;
  std::shared_ptr<qv::Group> continuePanel_;
  std::shared_ptr<qv::Group> captureGroup_;
  void stopTremor();
};

}  // namespace quorvel
