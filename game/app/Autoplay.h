#pragma once
// `autoplay`: a bot that plays the game as a steady player would. Every frame it looks at
// what is on screen (the character with its speed, the awake hazards with the motion they
// show, the laser lines, the stars and bubbles, the overlays) and answers through the
// engine's touch queue exactly as a finger does: it keeps the character up with taps and steers
// it with swipes (AutoplayPlanner judges the moves), and between runs answers every screen from
// the first launch's starter pick on (AutoplayScreens). It never looks at the patterns still
// to come. It counts what it sees: runs, the sequence each run reached, deaths by cause, every
// kind of hazard met and the screens passed through, for the runner's state and the pattern
// report.
//
// It plays with perfect or human hands (AutoplayHands): human hands see each hazard late,
// land the finger a little off and tap no faster than a person can.
//
// Long-lived (the runner's game holds it next to the App it plays): it follows the game
// scene across reloads by looking it up each frame. Touches it posts use their own finger id.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FrameListeners.h"
#include "engine/display/Geometry.h"
#include "game/app/AutoplayFinger.h"
#include "game/app/AutoplayHands.h"
#include "game/app/AutoplayPlanner.h"
#include "game/app/AutoplayScreens.h"

namespace qv {
class DisplayObject;
}

namespace quorvel {

struct App;
class CharacterBody;
class Gameplay;
class Shapes;

class Autoplay {
 public:
  static constexpr int kFinger = 7;               // the touch id of the bot's finger
  static constexpr double kButtonDelayMs = AutoplayScreens::kReadMs;  // a button is read first
  static constexpr double kButtonHoldMs = AutoplayScreens::kPressHoldMs;
  static constexpr double kWatchdogMs = AutoplayScreens::kWatchdogMs;
  static constexpr double kHoverTapMs = 2600;     // the first tap once the character has floated in
  static constexpr double kSightMargin = 140;     // content units beyond the screen still watched

  // How a life ended, read off the character at its death: burnt (a laser, a bomb, a
  // rocket), knocked (a blade sent it out of control) or shredded (the mulper took it).
  enum class Cause { Knocked, Burnt, Shredded };
  static const char* causeName(Cause c);

  struct Run {
    int runNumber = 0;         // the game's totalPlays for that run
    int sequenceReached = 0;   // the highest currentSequence seen while it lasted
    int deaths = 0;
    bool ended = false;
  };

  // The app is not owned and must outlive the bot (stop() before it goes).
  explicit Autoplay(App& app, AutoplayHands::Kind hands = AutoplayHands::Kind::Perfect);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  // Starts and stops the per-frame observer. A stopped bot lifts its finger.
  void start();
  void stop();

  const std::vector<Run>& runs() const { return runs_; }
  int deaths() const { return deaths_; }
  int deathsBy(Cause c) const;
  const std::set<std::string>& kindsMet() const { return kindsMet_; }
  int taps() const { return taps_; }
  const AutoplayHands& hands() const { return hands_; }
  // The picture its last judgement in play was made on, and how many it has taken.
  const BotWorld& lastLook() const { return lastLook_; }
  std::int64_t looks() const { return looks_; }
  // The reaction time drawn for a hazard in sight (0 with perfect hands); none when untracked.
  std::optional<double> reactionFor(const qv::DisplayObject* hazard) const;
  // What it did between runs: the screens passed through and the answers given.
  const AutoplayScreens& screens() const { return screens_; }
  // The runner's view: runs, sequences reached, deaths by cause, hazard kinds met, taps, the
  // screens passed through and the answers given.
  nlohmann::json state() const;

 private:
  struct Track {
    std::weak_ptr<qv::DisplayObject> object;
    qv::Vec2 position;
    double rotation = 0;
    qv::Vec2 velocity;    // content units per world frame
    double turn = 0;      // degrees per world frame
    std::int64_t seenFrame = 0;
    double firstSeenMs = 0;
    int beam = 0;
    double chargeStartMs = 0;
    // Human hands: when this hazard becomes known, and what it showed frame by frame.
    double reactionMs = 0;
    std::int64_t lastLook = -1;
    struct Seen {
      double ms = 0;
      std::int64_t worldFrame = 0;
      bool isBeam = false;
      BotCircle circle;
      BotBeam beam;
    };
    std::deque<Seen> seen;
  };
  // What the hands know of a hazard now: its look reactionMs ago carried forward on the
  // motion it showed then; false while it has not been known long enough.
  bool perceived(Track& t, double nowMs, Track::Seen& out) const;

  void frame(double nowMs);
  void followRun(Gameplay& scene);
  void noteDeath(Gameplay& scene);
  void play(Gameplay& scene, double nowMs);
  BotWorld look(Gameplay& scene, double nowMs);
  Track& track(const std::shared_ptr<qv::DisplayObject>& object, double nowMs);
  // The character's size for the judgement: half its outline's width and height, averaged.
  double characterRadius(const CharacterBody& c);

  App& app_;
  AutoplayHands hands_;
  qv::FrameListeners::Id listener_ = 0;
  std::int64_t looks_ = 0;        // calls of look(), to tell a hazard that came back
  BotWorld lastLook_;
  std::int64_t worldFrame_ = 0;   // frames in which the world moved
  std::map<const void*, Track> tracks_;
  std::unique_ptr<Shapes> shapes_;          // the outlines, read at the first character
  std::map<std::string, double> radii_;     // by sprite
  // The finger, and the screens between runs.
  AutoplayFinger finger_;
  AutoplayScreens screens_;
  int holdLeft_ = 0;             // world frames a launch's finger stays down
  double lastTapMs_ = -1e9;
  double placedAtMs_ = -1;
  const void* placedCharacter_ = nullptr;
  int launchesThisLife_ = 0;
  // What the character looked like last frame, for the cause of its death.
  bool wasAlive_ = false;
  bool lastBurned_ = false, lastKnocked_ = false;
  // Counts.
  std::vector<Run> runs_;
  int deaths_ = 0;
  std::map<Cause, int> causes_;
  std::set<std::string> kindsMet_;
  int taps_ = 0;
};

}  // namespace quorvel
