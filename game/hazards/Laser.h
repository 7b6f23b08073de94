#pragma once
// A laser emitter placed by a sequence at a position and angle. Turned on it charges for one
// second (a thin harmless aiming line the character may cross: one laser survived per charge),
// then fires a thick beam that burns until it is turned off. Position steps may move and turn
// it while it fires, so the beam sweeps. Lasers come from the pool (Lasers).
//
// The emitter is a display group (moved and rotated by position steps, content units and
// degrees). The beam's sensor is a separate invisible rectangle in the foreground layer that
// carries the contact flags (`actualLaser`, `laserSurvive`, `laserKill`) and follows the
// emitter's axis every frame.

#include <memory>
#include <string>

#include "engine/core/FrameListeners.h"
#include "engine/core/Timers.h"
#include "engine/display/Group.h"
#include "engine/display/RectShape.h"
#include "game/characters/CharacterRecord.h"
#include "game/gameplay/ContactFlags.h"
#include "game/hazards/Hazard.h"

namespace qv {
class LineShape;
class Sound;
class Sprite;
}  // namespace qv

namespace quorvel {

struct App;
struct BladeOptions;
struct Layers;

// The beam's sensor: _H x 2 long, 4 thick, a static sensor body, invisible.
class LaserBeam : public qv::RectShape, public ContactFlags {
 public:
  LaserBeam(double length, double thickness) : qv::RectShape(length, thickness) {}
};

class Laser : public qv::Group, public ContactFlags, public Hazard {
 public:
  enum class Beam { Idle = 0, Charging = 1, Firing = 2 };

  static constexpr double kMuzzle = 78;         // content units along the emitter's axis
  static constexpr double kChargeMs = 1000;
  static constexpr double kParkY = -200;        // the sensor waits above the screen
  static constexpr double kBeamThickness = 4;
  static constexpr double kPieceOverlap = 9;    // content units each beam piece overlaps the last
  static constexpr int kBeamPieces = 5;
  static constexpr double kJitter = 2;          // content units, either way

  // Made by the pool; does not take ownership of either. Puts its sensor in the foreground.
  Laser(App& app, Layers& layers);
  ~Laser() override;

  // The options are accepted and not used: a laser has no size, arm or variant.
  void init();
  void init(const BladeOptions&) { init(); }
  void turnOn() override;   // charge for 1000 ms, then fire
  void turnOff() override;  // idle; the sensor parks until the next frame
  void sleep() override;
  void destroy();
  // Present so that any hazard can be handled alike; they do nothing.
  void onMenu() {}
  void skim(const CharacterRecord&, bool = false) {}
  void kill(const CharacterRecord&, bool = false) {}
  void removeAudio() {}

  const char* kind() const override { return "laser"; }
  bool isAwake() const override { return isActive; }
  bool isSwitchedOn() const override { return beam_ != Beam::Idle; }

  bool isActive = false;
  Beam beam() const { return beam_; }
  const std::shared_ptr<LaserBeam>& sensor() const { return sensor_; }
  // The muzzle point in the emitter's parent space (content units).
  qv::Vec2 muzzle() const;

  std::shared_ptr<Laser> self();

 private:
  void buildArt();
  void update();
  void placeSensor();
  void drawBeam();
  void parkSensor();
  void hideGlows();
  // A sound this laser started, stopped only while its channel still plays it.
  struct OwnedSound {
    int channel = 0;
    std::weak_ptr<qv::Sound> sound;
  };
  OwnedSound play(const std::string& name, bool loop);
  void stopSound(OwnedSound& owned);

  App& app_;
  Layers& layers_;
  std::shared_ptr<qv::Group> visual_, muzzle_, jitter_;
  std::shared_ptr<qv::DisplayObject> emitter_, stage1_, stage2_;
  std::shared_ptr<qv::LineShape> chargeLine_;
  std::shared_ptr<qv::DisplayObject> pieces_[kBeamPieces];
  std::shared_ptr<LaserBeam> sensor_;
  Beam beam_ = Beam::Idle;
  OwnedSound chargeSound_, beamSound_;
  qv::Timers::Id chargeTimer_ = 0;
  qv::FrameListeners::Id frame_ = 0;
};

}  // namespace quorvel
