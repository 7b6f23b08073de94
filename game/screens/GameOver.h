#pragma once
// `gameOver`: the panel at the end of a run that is over for good. In one step it books the
// run into the bests and totals and awards the score achievements; then it drops a curtain of
// the character's juice over the play field, shows a tip first for new or low-scoring players,
// and builds the panel. Its parts pop in on a fixed schedule: the score and the best (Today and
// All-time views with the friends' scales), the "Daily Medals" heading and three medal rows
// (today's best, the day's total, the day's counter challenge), which then count up in turn and
// may award medals and a new character. Only then do the buttons come: leaderboard, share and
// Play, or a large face button when a character is waiting. Play and the face close the panel
// and call the game scene back, which reloads.
//
// Per creation of the game scene (a std::unique_ptr member of Gameplay), made at creation step
// 21, which gives it the character's juice colours (setColors, again at every placement);
// create() opens the panel at the game-over step. Destroyed by the teardown.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/display/Geometry.h"
#include "engine/display/Group.h"
#include "game/screens/GameOverRules.h"

namespace quorvel {

struct App;
class Button;
class Face;
class HighScoreScale;
struct Layers;
class MedalRow;
class TipsOverlay;

class GameOver {
 public:
  // Booking and the tip.
  static constexpr double kBuildAfterTipMs = 1500;
  static constexpr double kBuildMs = 10;
  static constexpr double kHideTipMs = 500;  // after the build
  // The curtain.
  static constexpr double kCurtainStartX = -100, kCurtainTop = -100, kCurtainBelow = 40;
  static constexpr double kCurtainColumnMs = 2500;  // for a column of radius 40
  static constexpr double kCurtainStopAfterMs = 500;
  // The reveal.
  static constexpr double kPopGrowMs = 30, kPopSettleMs = 100;
  static constexpr double kBestBlinkMs = 50;
  static constexpr int kBestBlinks = 20;
  static constexpr double kScaleAnimateMs = 2000;
  static constexpr double kFirstRowAfterMs = 100;
  static constexpr double kThirdRowAfterMs = 100;
  static constexpr double kUnlockBlinkMs = 100;
  static constexpr int kUnlockBlinks = 26;
  static constexpr double kSecondSaveMs = 5000;
  // Layout (screen coordinates of a 320 x 500 panel) and the fit rule.
  static constexpr double kPlayY = 465;
  static constexpr double kFitRoom = 100;
  static constexpr double kFitScale = 0.85, kFitLift = 30;
  static constexpr double kFaceScale = 1.5;
  static constexpr double kPlateFadeMs = 300;

  enum class Phase { Idle, Tip, Revealing, Counting, Buttons, Closed };
  static const char* phaseName(Phase p);

  // Neither is owned; both outlive this. `deathCapture` gives the death snapshot's group of
  // this run (null before the death has taken it).
  GameOver(App& app, Layers& layers, std::function<std::shared_ptr<qv::Group>()> deathCapture);
  ~GameOver();
  GameOver(const GameOver&) = delete;
  GameOver& operator=(const GameOver&) = delete;

  // The character's juice colours; entry 1 colours the curtain (the all-blood switch replaces it).
  void setColors(std::vector<qv::Color> colors);
  const std::vector<qv::Color>& colors() const { return colors_; }

  // Books the run, starts the curtain and returns the panel (registered as "gameOver"), a
  // group centred on the screen; the caller inserts it into the interface layer. onClose runs
  // after the panel has destroyed itself, when Play or the face button is released.
  std::shared_ptr<qv::Group> create(std::function<void()> onClose);
  // Removes the death snapshot, clears the day flag and removes the panel. Safe to repeat.
  void destroy();
  // The medal milestone check over the three rows (installed on the run state).
  void updateMedalCount();

  // --- what the scene, tests and the runner's state look at ---
  Phase phase() const { return phase_; }
  const Booking& booking() const { return booking_; }
  bool tipShown() const { return tip_ != nullptr; }
  int challengeNumber() const { return challengeNumber_; }
  bool milestone() const { return milestone_; }
  const std::shared_ptr<qv::Group>& panel() const { return root_; }
  MedalRow* row(int i) const { return rows_[static_cast<std::size_t>(i)].get(); }  // 0..2
  const std::shared_ptr<qv::Group>& todayView() const { return todayView_; }
  const std::shared_ptr<qv::Group>& allTimeView() const { return allTimeView_; }
  const std::shared_ptr<qv::DisplayObject>& todayBest() const { return todayBest_; }
  const std::shared_ptr<qv::DisplayObject>& allTimeBest() const { return allTimeBest_; }
  const std::shared_ptr<qv::DisplayObject>& scopeSwitch() const { return switch_; }
  const std::shared_ptr<HighScoreScale>& todayScale() const { return todayScale_; }
  const std::shared_ptr<HighScoreScale>& allTimeScale() const { return allTimeScale_; }
  const std::shared_ptr<qv::DisplayObject>& medalHint() const { return hint_; }
  const std::shared_ptr<qv::DisplayObject>& unlockText() const { return unlockText_; }
  const std::shared_ptr<Button>& playButton() const { return play_; }
  const std::shared_ptr<Button>& faceButton() const { return faceButton_; }
  const std::shared_ptr<Button>& shareButton() const { return share_; }
  const std::shared_ptr<Button>& leaderboardButton() const { return leaderboard_; }
  nlohmann::json state() const;

 private:
  void startCurtain();
  void build();
  void buildViews(double top);
  std::shared_ptr<qv::Group> buildView(const std::string& name, long best, bool newBest, double top,
                                       std::shared_ptr<qv::DisplayObject>& bestLine);
  void buildButtons();
  void buildRows(double top);
  void decideHint();
  void scheduleReveal();
  void reveal(const std::shared_ptr<qv::DisplayObject>& element, double d, std::function<void()> action = {});
  void revealButtons();
  void toggleScope();
  void startUnlockBlink();
  void buildPlate(double top);
  void photoFlourish();
  void share();
  void close();
  void after(double ms, std::function<void()> fn);
  void blink(const std::shared_ptr<qv::DisplayObject>& o, double everyMs, int times);
  std::shared_ptr<qv::DisplayObject> snapshot() const;  // the death snapshot, when there is one
  double layoutTop() const;

  App& app_;
  Layers& layers_;
  std::function<std::shared_ptr<qv::Group>()> deathCapture_;
  std::vector<qv::Color> colors_;
  std::function<void()> onClose_;
  Phase phase_ = Phase::Idle;
  Booking booking_;
  int challengeNumber_ = 0;
  bool milestone_ = false;
  bool blinkStarted_ = false;
  bool destroyed_ = false;
  double revealClock_ = 0;
  std::shared_ptr<qv::Group> root_, content_;
  std::shared_ptr<TipsOverlay> tip_;
  std::shared_ptr<qv::Group> todayView_, allTimeView_;
  std::shared_ptr<qv::DisplayObject> todayScore_, todayBest_, allTimeScore_, allTimeBest_, switch_;
  std::shared_ptr<HighScoreScale> todayScale_, allTimeScale_;
  std::shared_ptr<qv::DisplayObject> heading_, hint_, unlockText_, plate_;
  std::array<std::shared_ptr<MedalRow>, 3> rows_;
  std::shared_ptr<Button> play_, faceButton_, share_, leaderboard_;
  std::shared_ptr<Face> face_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for delayed work
};

}  // namespace quorvel
