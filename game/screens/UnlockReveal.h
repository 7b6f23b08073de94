#pragma once
// The reveal of a new character on the character select: whatever earned it (the starter
// pick, a medal, a free character, a hidden gesture), the character waiting in the run state's
// unlockCharacters is shown on its page and its icon plays the unlock animation; at its end
// the character is stored as unlocked and becomes the selection. A row that this completes
// gets its own celebration. A secret character is announced by the secret splash first.
//
// Timetable of the reveal action (from its start): the jingle, the achievements and
// "hasPickedStarter" at once, the blocker up; at 1000 ms the list goes to the icon (its page,
// then scrolled into view, +500 ms) and the icon's animation starts; at 3000 ms the blocker
// goes (only when a starter had been picked when the screen opened), the check boxes update
// and the waiting list empties. The icon's animation runs 5000 ms to the finishing step.
//
// Every delayed step belongs to the screen's group and checks the reveal's own token: a
// screen closed meanwhile stops the reveal quietly.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Timers.h"
#include "engine/core/Transitions.h"

namespace qv {
class DisplayObject;
class Text;
}  // namespace qv

namespace quorvel {

struct App;
class CharacterSelect;
class SecretSplash;
struct SelectIcon;
struct SelectRow;

class UnlockReveal {
 public:
  enum class Phase { Idle, Splash, Action, Unlocking, Finishing, Done };

  // The reveal action's steps.
  static constexpr double kGoToIconMs = 1000;
  static constexpr double kScrollWaitMs = 500;
  static constexpr double kReleaseMs = 3000;
  static constexpr double kVisibleTop = 180;       // an icon centre between these is on
  static constexpr double kVisibleBottomGap = 100; // screen (H - this)
  // The icon's animation, from its start.
  static constexpr double kWobbleLegMs = 125;
  static constexpr double kSecondWobbleMs = 1000;
  static constexpr double kCreakMs = 1500;
  static constexpr double kLongWobbleMs = 2000;
  static constexpr double kLongWobbleLegMs = 375;
  static constexpr int kLongWobbleLegs = 20;
  static constexpr double kOpenMs = 2500;          // the character shows its face
  static constexpr double kNameMs = 2500 + 750;
  static constexpr double kFinishMs = 5000;
  static constexpr int kRevealSparkles = 30;
  static constexpr double kRevealSparkleMs = 100;
  static constexpr int kBurstParticles = 30;
  static constexpr double kListNudge = 75;         // the list moves aside for edge columns
  // The finishing step.
  static constexpr double kSlideBackMs = 300;
  static constexpr double kSettleMs = 150;
  static constexpr double kSelectMs = 50;
  static constexpr double kStarterCloseMs = 2000;  // a starter's screen closes itself
  // The row celebration.
  static constexpr double kRowPopStepMs = 250;
  static constexpr double kRowFireworkStepMs = 500;
  static constexpr int kRowExtraFireworks = 4;
  static constexpr double kRowCelebrationMs = 2000;

  // Neither is owned; the screen owns this.
  UnlockReveal(App& app, CharacterSelect& screen);
  ~UnlockReveal();
  UnlockReveal(const UnlockReveal&) = delete;
  UnlockReveal& operator=(const UnlockReveal&) = delete;

  // Reveals the waiting character: one of them, chosen at random when several wait (the
  // others are dropped with the list); nothing when none waits. A secret character gets the
  // secret splash first.
  void revealWaiting();
  // The icon's unlock animation (its page already shown).
  void unlock(int num);
  // The celebration of a row that has just been completed.
  void rowCompleted(const SelectRow& row);
  // The screen closes: every step stops, the jingle too.
  void stop();

  Phase phase() const { return phase_; }
  static const char* phaseName(Phase p);
  const std::optional<std::string>& revealing() const { return name_; }
  bool celebrating() const { return celebrating_; }
  int jingleChannel() const { return jingle_; }

 private:
  void action();
  void goToIcon();
  void wobble(const std::shared_ptr<qv::DisplayObject>& body, int legs, double legMs,
              double amplitude, double startDeg);
  void open(int num);
  void burst(int num);
  void finish(int num);
  void stopJingle();
  template <class F>
  void after(double ms, F fn);
  void cancelIconWork();

  App& app_;
  CharacterSelect& screen_;
  Phase phase_ = Phase::Idle;
  std::optional<std::string> name_;
  int num_ = 0;
  bool secret_ = false;
  bool celebrating_ = false;
  int jingle_ = 0;  // the jingle's channel while it plays
  std::shared_ptr<SecretSplash> splash_;
  std::vector<std::shared_ptr<qv::DisplayObject>> discs_;  // A, B, C
  std::shared_ptr<qv::Text> bigName_;
  qv::Transitions::Id wobble_ = 0;
  std::shared_ptr<std::function<void(std::size_t)>> wobbleChain_;
  qv::Timers::Id pulse_ = 0;
  bool pulsing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
