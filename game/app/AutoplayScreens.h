#pragma once
// The bot between and around runs: it answers whatever overlay is on top, reading only what is
// on screen (the overlays open, the buttons and icons shown) and pressing through its finger as
// a player would, after a moment to read what came up:
//  - the starter pick: it chooses one of the characters offered, then presses Play;
//  - the character select: a reveal is watched to its end and the screen closed; a visit of its
//    own (from the home menu now and then) scrolls down to the mystery button, presses it a few
//    times (which can answer a hidden trigger and bring up the secret splash and a reveal),
//    scrolls back to the top and closes;
//  - the secret splash is waited out; the free-character offer is answered Yes and No in turn,
//    the continue too (Yes first);
//  - the game-over panel's Play (or face) button; the home menu's Play, or now and then its
//    character button; every few quick restarts the run's close button, back to the menu.
// Whatever it does not know, or a screen that stays put for long, wakes a watchdog that lifts
// the finger and taps a likely button, then presses back, then taps the middle of the screen.

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/Geometry.h"

namespace qv {
class DisplayObject;
}

namespace quorvel {

struct App;
class AutoplayFinger;
class Gameplay;

class AutoplayScreens {
 public:
  static constexpr double kReadMs = 800;          // a new screen or button is read before a press
  static constexpr double kPressHoldMs = 80;
  static constexpr double kRevealWatchMs = 6500;  // a reveal the game opened is watched this long
  static constexpr double kRetryMs = 1500;        // a press that changed nothing is tried again
  // A screen that stays put this long wakes the watchdog (a game-over panel counting up a big
  // score takes a good part of it).
  static constexpr double kWatchdogMs = 45000;
  static constexpr int kMysteryPresses = 10;      // presses of the mystery button a visit makes
  static constexpr int kMaxDrags = 30;            // drags in search of the mystery button
  static constexpr int kBrowseEvery = 4;          // home menus between visits of the select
  static constexpr int kMenuTripEvery = 6;        // quick restarts between trips to the menu

  // Neither is owned; both outlive this. The bot's own choices (which starter) come from a
  // generator of its own, seeded with `seed`, and leave the game's generator alone.
  AutoplayScreens(App& app, AutoplayFinger& finger, std::uint64_t seed);

  // One frame: answers the overlay on top. True when an overlay (or a press in progress) holds
  // the screen, so the run is not to be played this frame. The scene is null between creations.
  bool frame(Gameplay* scene, double nowMs);

  // The screens passed through (by module name, each opening once), the answers given, the
  // starter chosen and what the watchdog did.
  nlohmann::json state() const;
  int passed(const std::string& screen) const;
  int answered(const std::string& answer) const;
  int watchdogActs() const { return watchdogActs_; }

 private:
  struct SelectVisit {
    std::weak_ptr<qv::DisplayObject> group;
    bool ownVisit = false;      // opened by the bot's own press (else the game opened it)
    int step = 0;
    double sinceMs = 0;         // when the current step began
    int drags = 0, presses = 0;
    int splashesAtStart = 0;
  };

  bool isOpen(const std::string& screen) const;
  void noteScreens(Gameplay* scene, double nowMs);
  // Presses the centre of a shown object once it has been in sight for kReadMs.
  bool pressWhenRead(const std::shared_ptr<qv::DisplayObject>& target, double nowMs);
  bool pressFrame(const std::string& frame, double nowMs, const std::shared_ptr<qv::DisplayObject>& under = nullptr);
  void press(qv::Vec2 at, double nowMs);

  bool answerYesNo(const char* answerKey, double nowMs);
  bool starters(double nowMs);
  bool characterSelect(double nowMs);
  bool gameOver(double nowMs);
  bool homeMenu(double nowMs);
  bool menuTrip(Gameplay& scene, double nowMs);
  void watchdog(double nowMs);

  App& app_;
  AutoplayFinger& finger_;
  std::mt19937_64 random_;
  std::set<std::string> open_;
  std::map<std::string, int> passed_;
  std::map<std::string, int> answers_;
  // What is being read before a press, and since when.
  const void* reading_ = nullptr;
  double readingSinceMs_ = 0;
  double lastPressMs_ = -1e9;
  // The last Yes/No panel answered, and how.
  const void* lastAnswered_ = nullptr;
  bool lastAnswerYes_ = false;
  // Progress, for the watchdog: the last change of scene, run state or screens.
  std::string lastScene_;
  int lastRunState_ = -1;
  double lastChangeMs_ = 0;
  int watchdogActs_ = 0;
  // The starter pick.
  std::weak_ptr<qv::DisplayObject> startersSeen_;
  double startersChosenMs_ = -1e9;
  std::string starter_;
  // The character select.
  SelectVisit select_;
  bool selectAsked_ = false;    // the bot pressed the menu's character button
  // The home menu.
  std::weak_ptr<qv::DisplayObject> menuSeen_;
  int plainMenus_ = 0;
  bool browseThisMenu_ = false;
  // Quick restarts and the trips back to the menu.
  std::weak_ptr<qv::DisplayObject> creationSeen_;  // the creation's GUI layer
  int quickStarts_ = 0;
  bool tripThisRun_ = false;
};

}  // namespace quorvel
