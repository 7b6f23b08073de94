#pragma once
// `rules`: the tips overlay that teaches new players. A heading "Protip:" and one large tip pop
// in near the top of the screen and pop out again when the overlay is hidden. The ten tips are
// shown in turn, and each hide moves on to the next, so successive runs show successive tips.
// The place in the list lives as long as the app (an App member) and starts at tip 1.
//
// Two callers: the game scene shows a tip 500 ms into each of a player's first runs and hides
// it at every launch; the game-over panel shows one before its panel for new or low-scoring
// players.

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Group.h"

namespace quorvel {

struct App;
class Rules;

// One overlay: a group centred horizontally at y = 150 (content units). The caller inserts it
// where it belongs; hiding leaves the group in place, empty.
class TipsOverlay : public qv::Group {
 public:
  static constexpr double kHeadingPopMs = 1;
  static constexpr double kTipPopMs = 500;
  static constexpr double kHeadingHideMs = 1;
  static constexpr double kTipHideMs = 100;
  static constexpr double kPopStepMs = 100;  // each of the two legs of a pop

  // Pops both texts out (each removes itself at the end) and moves the list on by one, also
  // when there is nothing left to pop.
  void hide();
  // The texts while they are shown (null once hidden).
  const std::shared_ptr<qv::DisplayObject>& heading() const { return heading_; }
  const std::shared_ptr<qv::DisplayObject>& tip() const { return tip_; }
  int tipNumber() const { return tipNumber_; }  // the tip this overlay shows, 1..10

  TipsOverlay(App& app, Rules& rules) : app_(app), rules_(rules) {}

 private:
  friend class Rules;
  void popIn(const std::shared_ptr<qv::DisplayObject>& text, double delayMs, const char* sound);
  void popOut(const std::shared_ptr<qv::DisplayObject>& text, double delayMs);

  App& app_;
  Rules& rules_;
  std::shared_ptr<qv::DisplayObject> heading_, tip_;
  int tipNumber_ = 1;
};

class Rules {
 public:
  static constexpr int kTipCount = 10;
  static constexpr double kY = 150;           // the overlay's centre line, from the top
  static constexpr double kWidthShare = 0.75; // of the screen's width
  static constexpr double kHeadingSize = 18;
  static constexpr double kTipSize = 36;
  static constexpr double kTipBelowHeading = 30;

  // The app is not owned; it outlives this.
  explicit Rules(App& app) : app_(app) {}

  // The tips' localisation keys, in the order they are shown.
  static const std::vector<std::string>& tips();

  // Builds an overlay showing tip ruleNumber() (registered as the screen "rules").
  std::shared_ptr<TipsOverlay> create();
  // The tip the next overlay shows, 1..10; after 10 comes 1.
  int ruleNumber() const { return ruleNumber_; }
  void advance() { ruleNumber_ = ruleNumber_ % kTipCount + 1; }

 private:
  App& app_;
  int ruleNumber_ = 1;
};

}  // namespace quorvel
