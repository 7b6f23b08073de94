#pragma once
// The hidden unlock gestures of the character select: the mystery button on page 1 (below
// "RANDOM") and the four-dial lock on page 2. Each gesture asks the roster's unlock check
// with a trigger name; a match has queued a secret character, which the screen then reveals.
//
// Triggers: "mystery" + n (the n-th press ever; the count persists as "mystery"),
// "slowTap" + n (n presses in a row each at least 1000 ms after the one before), "rubMystery"
// and "rubCount" + n (a press that drags far across the button), "morse" (the last six
// presses, long "-" or short ".", spell the press pattern, a build setting), "hold60" (held
// 60000 ms or more), "hold8" (held from 8000 ms up to 60000 ms), "mystery2_" + the four dial
// values (a dial is turned). Every counter but the press count lives while the screen is open.

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv {
class CircleShape;
class DisplayObject;
class Group;
class Text;
}  // namespace qv

namespace quorvel {

struct App;
class Button;
class CharacterSelect;

class HiddenTriggers {
 public:
  static constexpr double kSlowTapMs = 1000;   // a press this long after the last is slow
  static constexpr double kLongPressMs = 100;  // held longer than this: "-"
  static constexpr double kHold8Ms = 8000;
  static constexpr double kHold60Ms = 60000;
  static constexpr std::size_t kPatternLength = 6;
  static constexpr int kDials = 4;
  static constexpr int kDialValues = 6;
  static constexpr double kDialSpacing = 50;
  static constexpr double kCounterDrop = 50;  // the press counter's centre below the mystery button's
  static constexpr double kDialLockMs = 1000;  // dials disabled after a match; the reveal follows

  // The press pattern this build listens for (six of '-' and '.').
  static std::string buildPattern();

  // Neither is owned; the screen owns this and outlives it. An invalid pattern (not six of
  // '-' and '.') is logged and never matches.
  HiddenTriggers(App& app, CharacterSelect& screen, std::string pattern = buildPattern());
  ~HiddenTriggers();
  HiddenTriggers(const HiddenTriggers&) = delete;
  HiddenTriggers& operator=(const HiddenTriggers&) = delete;

  // The counter in the list and the button above it (page 1); the dials (page 2). The button
  // goes into `above`, the screen's layer over the list.
  void build(qv::Group& above);
  // Each frame: the button follows its anchor in the list.
  void frame();

  // The gestures, also reached through the buttons. Times in ms of the game clock.
  void press(double nowMs);
  void rub();
  void release(double nowMs);
  void turnDial(int dial);  // 0..3

  int pressCount() const;                      // the run state's mysteryCount
  int slowTapRun() const { return slowTapRun_; }
  int rubCount() const { return rubCount_; }
  std::string pressHistory() const;            // oldest first, at most six
  int dialValue(int dial) const { return dials_[dial].value; }
  int dialDirection(int dial) const { return dials_[dial].direction; }
  std::string dialCode() const;
  const std::shared_ptr<Button>& mysteryButton() const { return button_; }
  const std::shared_ptr<Button>& dialButton(int dial) const { return dials_[dial].button; }
  const std::shared_ptr<qv::Text>& counter() const { return counter_; }
  const std::shared_ptr<qv::DisplayObject>& dialDot(int dial, int value) const;
  // Where the button's anchor lies in the list (list space).
  static double anchorY() { return 185 * 16 + 200; }
  static constexpr double kCounterRuleBelow = 16;  // the counter's lower rule, below its centre
  static constexpr double kDialHalfHeight = 24;    // half the dial button's art
  // The list y of the lowest part this puts on a page: page 1 the press counter's lower rule,
  // page 2 the dial buttons' lower edge; nothing (minus infinity) on other pages.
  static double lowestOnPage(int page);

  nlohmann::json state() const;

 private:
  struct Dial {
    int value = 1;
    int direction = 1;
    std::shared_ptr<Button> button;
    std::vector<std::shared_ptr<qv::DisplayObject>> dots;  // values 1..6
  };
  // The roster's check; on a match the screen reveals the waiting character.
  bool check(const std::string& trigger);
  void showCount();
  void showDial(int dial);

  App& app_;
  CharacterSelect& screen_;
  std::string pattern_;
  std::shared_ptr<qv::Group> anchor_;   // in the list
  std::shared_ptr<qv::Text> counter_;
  std::shared_ptr<Button> button_;
  std::optional<double> pressMs_, previousPressMs_;
  int slowTapRun_ = 0;
  int rubCount_ = 0;
  bool rubbedThisPress_ = false;
  std::deque<char> history_;
  std::array<Dial, kDials> dials_{};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
