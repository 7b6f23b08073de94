#pragma once
// `launchControl`: the player's only control. A tap anywhere launches the character upwards
// with a little random sideways speed; keeping the finger down keeps pushing for a few frames;
// sliding the finger sideways right after the tap steers. It also owns the character's contact
// handling (pickups, power-ups, lasers, blades, bombs), the hit-stop that freezes the moment of
// a launch, the fall-off below the screen and the development keyboard of the simulator.
//
// Per creation of the game scene: made by the scene at its touch-layer step and destroyed by
// its teardown. Touches arrive in content coordinates; the character lives in the playfield's
// coordinates (under the camera), so every comparison converts the character to the screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/display/Geometry.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/TouchEvent.h"
#include "game/gameplay/Gameplay.h"

namespace qv {
class Body;
class DisplayObject;
class RectShape;
struct ContactEvent;
class PreContact;
}  // namespace qv

namespace quorvel {

struct App;
class CharacterBody;

// --- The launch rule, free of the scene so that it can be checked on its own ---

struct LaunchInput {
  qv::Vec2 character;     // the character on screen, content units
  double characterY = 0;  // the character's y in the playfield (the swoosh test), content units
  qv::Vec2 point;         // the tap point, already shifted by yHitArea, content units
  qv::Vec2 velocity;      // the character's velocity now, content units per second
  bool tap = true;        // false: a re-application while the finger stays down
  int framesSinceTap = 1;
  bool iPad = false;
  int randomX = 0;        // the tap's random sideways speed (-randomXSpeed..randomXSpeed)
};

struct LaunchResult {
  enum class Kind { None, Swoosh, Launch };
  Kind kind = Kind::None;
  qv::Vec2 velocity;            // content units per second (Launch only)
  double angularVelocity = 0;   // degrees per second (Launch only)
  double distance = 0;          // from the character to the shifted point, content units
};

// At or above this y (playfield, content units) the character is out of reach: a tap only
// swooshes.
constexpr double kSwooshY = -100;

LaunchResult computeLaunch(const LaunchTuning& tuning, const LaunchInput& in);
// The sideways speed a swipe gives: (touch x - origin x) * factor, within -500..500.
double swipeSpeed(double touchX, double originX, double factor);
// The gravity scale after the given number of launches (from 1), within 0..1.
double gravityScaleAfter(const LaunchTuning& tuning, int launchCount);

class LaunchControl {
 public:
  static constexpr double kTapGuardMs = 200;        // a second tap sooner launches nothing
  static constexpr double kLaunchHitStopMs = 50;
  static constexpr double kContinueGraceMs = 1500;  // touches ignored after a continue
  static constexpr double kContactGuardMs = 30;     // shredding and skimming repeat guard
  static constexpr double kMaxSwipeSpeed = 500;     // content units per second
  static constexpr double kKeySideSpeed = 100;      // the dev keyboard's sideways push
  static constexpr double kShredSpin = 10000;       // degrees per second

  // Neither is owned; both outlive this (the scene destroys it at teardown).
  LaunchControl(App& app, Gameplay& scene);
  ~LaunchControl();
  LaunchControl(const LaunchControl&) = delete;
  LaunchControl& operator=(const LaunchControl&) = delete;

  // The full-screen touch layer on the stage above the layers, and in the simulator the
  // development keyboard.
  void create();
  // Removes both and ends a running hit-stop, so that nothing stays frozen. Safe to repeat.
  void destroy();

  // --- the scene's per-frame update, in the scene's order (skipped during a hit-stop) ---
  void checkFallOff();
  void reapplyLaunch();

  // Freezes the physics world and every running value transition for ms, then runs followUp.
  // Overlapping hit-stops each run their follow-up on time; the world moves again when the
  // last one ends.
  void hitStop(double ms = kLaunchHitStopMs, std::function<void()> followUp = nullptr);
  bool hitStopRunning() const { return hitStops_ > 0; }

  // A character was placed: taps count again; a continue ignores touches for 1500 ms.
  void characterPlaced(bool continuing);
  // The death: touches are ignored until the next placement.
  void setDead(bool dead) { dead_ = dead; }
  bool dead() const { return dead_; }
  bool continueGrace() const { return continueGrace_; }
  // Installs the body, skimmer and pre-contact handlers on a placed character.
  void installContacts(CharacterBody& character);

  // The touch layer's handler (content units); answers false: touches pass through.
  bool onTouch(const qv::TouchEvent& e);
  // The development keyboard; answers whether the key was its own.
  bool onKey(const qv::KeyEvent& e);
  // The contact rules; `self` is the character (its skim zone for the skimmer).
  void onBodyContact(const qv::ContactEvent& e);
  void onSkimmerContact(const qv::ContactEvent& e);
  void onPreContact(qv::PreContact& c);

  int launchCount() const { return launchCount_; }
  int reapplications() const { return reapplications_; }  // since creation
  int framesSinceTap() const { return framesSinceTap_; }
  bool reapplying() const { return bounceReapply_; }
  bool touchDown() const { return touchDown_; }
  std::optional<double> swipeOrigin() const { return swipeOrigin_; }
  qv::Vec2 tapPoint() const { return tapPoint_; }
  const std::shared_ptr<qv::RectShape>& touchLayer() const { return touchLayer_; }

 private:
  void launch(bool tap);
  void launchProper(CharacterBody& character, qv::Vec2 point, qv::Vec2 velocity);
  void burn(CharacterBody& character, const qv::ContactEvent& e);
  void bladeHit(CharacterBody& character, const qv::ContactEvent& e);
  void vibrate();
  CharacterBody* character() const;
  qv::Vec2 characterOnScreen(const qv::DisplayObject& o) const;
  qv::Vec2 toPlayfield(qv::Vec2 contentPoint) const;
  // Runs fn after ms on the game clock, unless this creation's control is gone by then.
  void after(double ms, std::function<void()> fn);
  double now() const;

  App& app_;
  Gameplay& scene_;
  std::shared_ptr<qv::RectShape> touchLayer_;
  std::uint64_t keyListener_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for delayed work

  bool touchDown_ = false;
  int framesSinceTap_ = 1;
  double lastTapMs_ = -9999;
  qv::Vec2 tapPoint_;  // content units; climbs by yHitArea with every launch made from it
  std::optional<double> swipeOrigin_;
  bool bounceReapply_ = false;
  int launchCount_ = 0;
  int reapplications_ = 0;
  bool dead_ = false;
  bool continueGrace_ = false;
  double lastShredMs_ = 0, lastSkimMs_ = 0;
  bool keyHeld_ = false;
  int hitStops_ = 0;
};

}  // namespace quorvel
