#pragma once
// `score`: the points of a run, the pickup multiplier with its meter and popups, the milestones
// and the skill estimate. One Score lives for one creation of the game scene (a
// std::unique_ptr member of Gameplay); a continue keeps it.
//
// What the game scene calls, and when (wired in Gameplay.cpp):
//   creation step 22   score_ = std::make_unique<Score>(app_, layers_);
//                      (installs gameVars.updatePlayerSkill)
//   creation step 26   score_->create();   the score display, the meter and the count-up
//   every launch       score_->skillSample(); then gameVars.updatePlayerSkill()  (launch control)
//   first launch       score_->show();     the score display appears
//   game over          score_->hide();
//   placement, new run score_->resetDisplay();  after gameVars.score was set to 0
//   per frame          score_->frameUpdate();  after launch control, skipped during a hit-stop
//   a pickup touched   score_->addPoints(flags->score); then flags->got(); then flags->score = 0
//   teardown           score_->destroy(); score_.reset();  (cancels the count-up, removes
//                      updatePlayerSkill from the run state)

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Timers.h"
#include "game/gameplay/ScoreRules.h"

namespace qv {
class DisplayObject;
class Group;
class Sprite;
class Text;
}  // namespace qv

namespace quorvel {

struct App;
struct Layers;

class Score {
 public:
  // Does not take ownership: app and layers outlive this creation's Score.
  Score(App& app, const Layers& layers);
  ~Score();
  Score(const Score&) = delete;
  Score& operator=(const Score&) = delete;

  // Builds the score group (hidden) in the interface layer, with the score text (the run
  // state's scoreUI) and the multiplier meter; starts the 30 ms count-up.
  void create();
  // Cancels the count-up, drops the display and removes updatePlayerSkill. Safe to repeat.
  void destroy();

  void show();
  void hide();
  bool shown() const;
  // The score text shows 0 at once (a placement that starts the run over).
  void resetDisplay();

  // A pickup worth `points`: raises the multiplier, adds points times its step to the run's
  // score and the capped points to skillScore, and announces a milestone reached. Answers the
  // step the points were multiplied by.
  int addPoints(long points);
  int multiplierStep() const { return multiplier_.step(); }
  double multiplier() const { return multiplier_.value(); }
  const Multiplier& multiplierRule() const { return multiplier_; }
  Multiplier& multiplierRule() { return multiplier_; }

  // The display update and the decay of one frame.
  void frameUpdate();

  // The skill window takes the run's skillScore (every launch, before updatePlayerSkill).
  void skillSample();
  // Recomputes gameVars.playerSkill from the skill rate; logs a change.
  void updatePlayerSkill();
  const SkillEstimate& skill() const { return skill_; }

  std::optional<long> shownMilestone() const { return shownMilestone_; }
  long displayedScore() const { return displayed_; }

  // The pieces of the display (null before create and after destroy).
  std::shared_ptr<qv::Group> group() const { return group_; }
  std::shared_ptr<qv::Text> scoreText() const { return scoreText_; }

 private:
  void buildMeter();
  void countUp();
  void updateDisplay();
  void showMultiplierPopup(int step);
  void showMilestonePopup(long milestone);
  // The popups' shared entrance, stay and exit; stayMs from the start to the exit.
  void animatePopup(const std::shared_ptr<qv::DisplayObject>& popup, double stayMs);
  std::shared_ptr<qv::Text> makeText(const std::string& text, double size);

  App& app_;
  const Layers& layers_;
  Multiplier multiplier_;
  SkillEstimate skill_;
  double shownValue_ = -1.0;            // the multiplier at the last display update
  std::optional<long> shownMilestone_;
  long displayed_ = 0;                  // the figure on screen
  qv::Timers::Id countUpTimer_ = 0;
  std::shared_ptr<qv::Group> group_;
  std::shared_ptr<qv::Text> scoreText_;
  std::shared_ptr<qv::DisplayObject> fillBar_;
  std::vector<std::shared_ptr<qv::DisplayObject>> brightSpots_;  // by step, from step 1
  std::vector<std::shared_ptr<qv::Text>> labels_;                // by step, from step 1
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);   // for delayed work
};

}  // namespace quorvel
