/*
 * Turns gestures on one button and four dials into trigger names, built from counts, hold times or
 * digits, and asks the roster's unlock check about each. build() makes the controls; after that a
 * press opens a gesture, a rub may add to it once, and the release closes it and measures the
 * hold. A match on the mystery button reveals the character at once, while a dial match waits on a
 * timer. The press count lives in the shared game variables, the other progress in this object.
 */
#include "game/screens/HiddenTriggers.h"

#include <limits>

#include <cstdio>

#include "engine/display/CircleShape.h"
#include "engine/display/Display.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/characters/Objects.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/Button.h"
#include "game/screens/CharacterSelect.h"
#include "game/screens/UnlockReveal.h"
#include "game/state/GameVars.h"

#ifndef QV_MYSTERY_PATTERN
// A build may define this beforehand; the value then passes the constructor's check like any other
// pattern.
#define QV_MYSTERY_PATTERN ""
#endif

namespace quorvel {
namespace {
// Times are sums of frame steps: a press held "exactly" 8000 ms may read 7999.999999.
constexpr double kSlackMs = 1e-6;
}  // namespace

std::string HiddenTriggers::buildPattern() { return QV_MYSTERY_PATTERN; }

HiddenTriggers::HiddenTriggers(App& app, CharacterSelect& screen, std::string pattern)
    : app_(app), screen_(screen), pattern_(std::move(pattern)) {
  // Length and characters must both pass: "-.-.-" is one short, and "-.-.-x" has a foreign
  // character.
  bool valid = pattern_.size() == kPatternLength;
  for (char c : pattern_) valid = valid && (c == '-' || c == '.');
  if (!valid) {
    app_.print("Mystery pattern must be six of '-' and '.'");
    pattern_.clear();  // never matches
  }
}

// Callbacks hold only a weak pointer to this flag. Clearing it also stops one that has already
// locked it.
HiddenTriggers::~HiddenTriggers() { *alive_ = false; }

void HiddenTriggers::build(qv::Group& above) {
  const Env& env = app_.env;
  const auto& list = screen_.list();
  const double y = anchorY();

  // Page 1: the button on the anchor, over the list; the counter just below the button, where
  // it can be read (centred on the anchor, the button hid it).
  anchor_ = std::make_shared<qv::Group>();
  anchor_->name = "mysteryAnchor";
  anchor_->setPosition(20, y);
  list->insert(anchor_);
  auto counterBox = std::make_shared<qv::Group>();
  counterBox->name = "mysteryCounter";
  counterBox->setY(kCounterDrop);
  anchor_->insert(counterBox);
  for (double ry : {-20.0, kCounterRuleBelow}) {
    auto rule = app_.spriteManager.getSprite("line01");
    rule->setY(ry);
    counterBox->insert(rule);
  }
  qv::TextOptions t;
  t.font = env.font.reserve;
  t.fontSize = 20;
  t.align = qv::TextAlign::Center;
  t.color = app_.colorSchemes.get("text");
  counter_ = app_.engine.display().newText(t);
  counter_->name = "mysteryCount";
  counterBox->insert(counter_);
  showCount();

  ButtonOptions o;
  o.frameUp = "buttonMysteryUp";
  o.frameDown = "buttonMysteryDown";
  std::weak_ptr<bool> alive = alive_;
  // The button callbacks capture a raw this, so each asks the flag before touching it.
  auto live = [alive] { auto a = alive.lock(); return a && *a; };
  o.onPress = [this, live] { if (live()) press(app_.engine.clock().nowMs()); };
  o.onRub = [this, live] { if (live()) rub(); };
  o.onRelease = [this, live] { if (live()) release(app_.engine.clock().nowMs()); };
  button_ = Button::create(app_, o);
  button_->name = "mysteryButton";
  above.insert(button_);

  // Page 2: the dial lock, centred on the page at the same height.
  const qv::Color dot = app_.colorSchemes.get("text");
  for (int i = 0; i < kDials; ++i) {
    Dial& d = dials_[static_cast<std::size_t>(i)];
    // Centres the row on env.W: with four dials spaced 50 apart, the offsets are -75, -25, 25 and
    // 75.
    const double x = env.W + (i - (kDials - 1) / 2.0) * kDialSpacing;
    for (int v = 1; v <= kDialValues; ++v) {
      auto c = qv::newCircle(4);
      c->name = "dialDot";
      c->setFillColor(dot);
      // Dots stack upwards from the dial: value 1 lies 50 above its centre and value 6 lies 150
      // above.
      c->setPosition(x, y - (30 + 20 * v));
      list->insert(c);
      d.dots.push_back(c);
    }
    ButtonOptions b;
    b.frameUp = "buttonMysteryUp";
    b.frameDown = "buttonMysteryDown";
    b.onRelease = [this, live, i] { if (live()) turnDial(i); };
    d.button = Button::create(app_, b);
    d.button->name = "dial" + std::to_string(i + 1);
    d.button->setPosition(x, y);
    list->insert(d.button);
    showDial(i);
  }
}

// The anchor is at 185 * 16 + 200 = 3160, so page 1 ends at 3160 + 50 + 16 = 3226 and page 2 at
// 3184.
double HiddenTriggers::lowestOnPage(int page) {
  if (page == 1) return anchorY() + kCounterDrop + kCounterRuleBelow;
  if (page == 2) return anchorY() + kDialHalfHeight;
  return -std::numeric_limits<double>::infinity();
}

// The anchor and the button sit in different groups, so the position goes through content space
// into the space of the button's parent. Visibility is copied too, because hiding the list does
// not hide a button outside it. Before build() there is nothing to move.
void HiddenTriggers::frame() {
  if (!button_ || !anchor_) return;
  const qv::Vec2 p = anchor_->localToContent({0, 0});
  const qv::Vec2 local = button_->parent() ? button_->parent()->contentToLocal(p) : p;
  button_->setPosition(local.x, local.y);
  button_->setVisible(screen_.list()->isVisible());
}

int HiddenTriggers::pressCount() const { return app_.gameVars.mysteryCount; }

// The count rises before the check, so the first press asks for "mystery1". A slow tap needs an
// earlier press to compare with: presses at 0, 1000 and 2500 ms ask for "slowTap1" and then
// "slowTap2", and one at 2600 ms sets the run back to 0.
void HiddenTriggers::press(double nowMs) {
  pressMs_ = nowMs;
  rubbedThisPress_ = false;
  int& count = app_.gameVars.mysteryCount;
  count += 1;
  check("mystery" + std::to_string(count));
  showCount();
  if (previousPressMs_) {
    if (nowMs - *previousPressMs_ + kSlackMs >= kSlowTapMs) {
      slowTapRun_ += 1;
      check("slowTap" + std::to_string(slowTapRun_));
    } else {
      slowTapRun_ = 0;
    }
  }
  previousPressMs_ = nowMs;
}

void HiddenTriggers::rub() {
  // However often a drag reports a rub, only the first within a press counts; a rub with no press
  // open is ignored.
  if (rubbedThisPress_ || !pressMs_) return;
  rubbedThisPress_ = true;
  check("rubMystery");
  rubCount_ += 1;
  check("rubCount" + std::to_string(rubCount_));
}

void HiddenTriggers::release(double nowMs) {
  rubbedThisPress_ = false;
  // Without a recorded start there is no hold time, so such a release adds nothing to the history.
  if (!pressMs_) return;
  const double held = nowMs - *pressMs_;
  pressMs_.reset();
  // The slack is taken off here but added in the hold checks below. A press of 100 ms that reads
  // 100.0000001 stays a dot, while 8000 ms that reads 7999.9999999 still counts as held.
  history_.push_back(held - kSlackMs > kLongPressMs ? '-' : '.');
  while (history_.size() > kPatternLength) history_.pop_front();
  // The history is a sliding window, so the pattern may start at any press. The same release can
  // also match as a hold.
  if (history_.size() == kPatternLength && !pattern_.empty() && pressHistory() == pattern_) check("morse");
  // The longer hold is tested first, so 60 seconds asks for "hold60" and not for "hold8" as well.
  if (held + kSlackMs >= kHold60Ms) check("hold60");
  else if (held + kSlackMs >= kHold8Ms) check("hold8");
}

void HiddenTriggers::turnDial(int dial) {
  if (dial < 0 || dial >= kDials) return;
  Dial& d = dials_[static_cast<std::size_t>(dial)];
  // The direction flips on reaching an end, so no end value repeats: 1 2 3 4 5 6 5 4 3 2 1, a
  // cycle of ten turns.
  d.value += d.direction;
  if (d.value >= kDialValues) {
    d.value = kDialValues;
    d.direction = -1;
  } else if (d.value <= 1) {
    d.value = 1;
    d.direction = 1;
  }
  showDial(dial);
  // Asks the roster directly instead of through check(), which would reveal at once. From the
  // starting position, one turn of the first dial asks for "mystery2_2111".
  if (!app_.objects.checkUnlocks("mystery2_" + dialCode())) return;
  // A match: the dials rest while the medal chimes, then the reveal.
  for (auto& other : dials_)
    if (other.button) other.button->enable(false);
  app_.sounds.play("medal01");
  std::weak_ptr<bool> alive = alive_;
  app_.engine.timers().after(screen_.group(), kDialLockMs, [this, alive] {
    auto a = alive.lock();
    // The screen may have been closed during the wait; then neither the dials nor the reveal are
    // touched.
    if (!a || !*a || screen_.closed()) return;
    for (auto& other : dials_)
      if (other.button) other.button->enable(true);
    screen_.reveal().revealWaiting();
  });
}

std::string HiddenTriggers::dialCode() const {
  std::string code;
  for (const Dial& d : dials_) code += std::to_string(d.value);
  return code;
}

std::string HiddenTriggers::pressHistory() const { return std::string(history_.begin(), history_.end()); }

const std::shared_ptr<qv::DisplayObject>& HiddenTriggers::dialDot(int dial, int value) const {
  // Values count from 1 and the dots from 0. Callers need build() to have run, a dial in 0..3 and
  // a value in 1..6.
  return dials_[static_cast<std::size_t>(dial)].dots[static_cast<std::size_t>(value - 1)];
}

bool HiddenTriggers::check(const std::string& trigger) {
  if (!app_.objects.checkUnlocks(trigger)) return false;
  screen_.reveal().revealWaiting();
  return true;
}

void HiddenTriggers::showCount() {
  if (!counter_) return;
  // Five digits are a minimum width: 42 shows as 00042, and a longer number simply grows within
  // the buffer.
  char text[16];
  std::snprintf(text, sizeof text, "%05d", app_.gameVars.mysteryCount);
  counter_->setText(text);
}

void HiddenTriggers::showDial(int dial) {
  Dial& d = dials_[static_cast<std::size_t>(dial)];
  // Loops over the dots that exist, so before build() this does nothing. The current value's dot
  // is full size and the others half.
  for (int v = 1; v <= static_cast<int>(d.dots.size()); ++v)
    d.dots[static_cast<std::size_t>(v - 1)]->setScale(v == d.value ? 1.0 : 0.5);
}

nlohmann::json HiddenTriggers::state() const {
  nlohmann::json dials = nlohmann::json::array();
  for (const Dial& d : dials_) dials.push_back(d.value);
  return {{"mysteryCount", pressCount()},
          {"slowTapRun", slowTapRun_},
          {"rubCount", rubCount_},
          {"pressHistory", pressHistory()},
          {"dials", dials}};
}

}  // namespace quorvel
