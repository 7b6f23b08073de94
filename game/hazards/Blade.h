#pragma once
// A blade: a spinning circular saw on a mechanical arm. The same object serves every variant:
// a sequence blade (knocks the character out of control), a main blade (kills), a buffing
// wheel (`isRag`: a soft bumper), a rocket launcher (arm 3, fires a rocket) and the rocket it
// fires (a blade from the pool flying as ammo). Blades come from the pool (BladePool) and go
// back to it when they sleep.
//
// The blade is a display group that the scheduler moves and rotates (content units, degrees);
// its static physics body is attached to this very group, so the character's contact handler
// reads the flags with contactFlagsOf(event.other) and calls skim / kill / explode through
// bladeOf(event.other).

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/FrameListeners.h"
#include "engine/display/Group.h"
#include "game/characters/CharacterRecord.h"
#include "game/gameplay/ContactFlags.h"
#include "game/hazards/Hazard.h"
#include "game/presentation/Ease.h"

namespace qv {
class Sound;
class Sprite;
}  // namespace qv

namespace quorvel {

struct App;
class BladePool;
struct Layers;
class Rocket;

// What `init` takes: a sequence record's `start` entry for a sequence blade, fixed values for
// the main pair.
struct BladeOptions {
  int dir = 1;            // 1 clockwise, -1 anticlockwise with the art mirrored
  double scale = 1.0;     // forced to 1 for a rocket or launcher
  int arm = 0;            // 1 long arm, 2 short arm, 3 rocket launcher, 0 none
  double armAngle = 0.0;  // degrees: the direction from the hub in which the arm reaches out
  bool isRag = false;
  bool isMain = false;
  bool isRocket = false;  // also set by arm 3
  bool kills = false;     // never for a buffing wheel
  bool mute = false;      // no looping saw sound (the main pair has its own)

  // From a record's `start`: dir, scale, arm, armAngle, isRag; arm 3 makes a launcher.
  // Missing or malformed fields keep their defaults.
  static BladeOptions fromStart(const nlohmann::json& start);
};

class Blade : public qv::Group, public ContactFlags, public Hazard {
 public:
  // Physics body radii (content units) before the blade's scale is applied.
  static constexpr double kRocketRadius = 10;
  static constexpr double kRagRadius = 95;
  static constexpr double kMainRadius = 65;
  static constexpr double kBladeRadius = 85;
  static constexpr double kTurnOnSpin = 48;       // degrees per frame, times dir
  static constexpr double kOnMenuSpin = -0.1;     // degrees per frame, times dir
  static constexpr double kSpinRate = 0.005;      // the share of the gap the spin closes a frame
  static constexpr int kSilentFrames = 9;         // frames after init at volume 0
  static constexpr double kKillingMs = 2000;      // a main blade shakes this long after a kill
  static constexpr double kKillingShake = 8;      // content units a frame while shaking
  static constexpr double kSoundFadeMs = 500;

  // Made by the pool; does not take ownership of either.
  Blade(App& app, Layers& layers, BladePool& pool);
  ~Blade() override;

  // Readies the blade for play: flags, art, body, arm and saw sound. Starts the per-frame update.
  void init(const BladeOptions& options);

  // Spin targets.
  void turnOn() override;   // 48 x dir degrees a frame; sets isOn
  void turnOff() override;  // 0
  void onMenu();            // a slow backward creep on the menus

  void makeArm(const BladeOptions& options);
  void removeArm();

  // A launcher shoots a rocket towards angleDegrees; any other blade shoots itself as ammo.
  void fire(double angleDegrees) override;
  // Flying ammo bursts (runs once); anything else ignores it.
  void explode() override;

  // A near miss by the character: counts one skim per init, stains the disc, passes it to the
  // partner. `character` is the character's record (its juice colours).
  void skim(const CharacterRecord& character, bool fromPartner = false);
  // A cut: stains the disc, passes it to the partner; a main blade shakes for 2000 ms.
  void kill(const CharacterRecord& character, bool fromPartner = false);

  void sleep() override;
  void destroy();
  void removeAudio();

  const char* kind() const override;
  bool isAwake() const override { return isActive; }
  bool isSwitchedOn() const override { return spin_.actual != 0 && isOn; }

  // --- state read by the pool, the main pair and the scene ---
  bool isActive = false;
  bool isOn = false;
  bool isRocketAmmo = false;
  bool canSkim = false;
  bool killing = false;
  std::weak_ptr<Blade> partner;
  BladeOptions options;
  int sound = 0;  // channel of the looping saw sound, 0 for none

  // Looks and motion, for tests and the state dump.
  double spinTarget() const { return spin_.actual; }
  double spinNow() const { return spin_.eased; }
  double bodyRadius() const { return radius_; }
  const std::shared_ptr<qv::Group>& bladeBody() const { return bladeBody_; }
  const std::shared_ptr<qv::DisplayObject>& armSprite() const { return arm_; }
  const std::shared_ptr<qv::DisplayObject>& layer(int n) const;  // 1, 2 (teeth), 3, 4, 5 (2a)
  Rocket* rocket() const { return rocket_.get(); }

  std::shared_ptr<Blade> self();

 private:
  void buildArt();
  void addBody(double scale);
  void startSound();
  void update();
  void updateSound();
  void stain(const CharacterRecord& character, bool cut);
  void stopSound();

  friend class Rocket;

  App& app_;
  Layers& layers_;
  BladePool& pool_;
  std::shared_ptr<qv::Group> bladeBody_;
  std::shared_ptr<qv::DisplayObject> layer1_, layer2_, layer2a_, layer3_, layer4_;
  std::shared_ptr<qv::DisplayObject> arm_;
  std::shared_ptr<qv::Sound> soundHandle_;
  Ease spin_ = Ease::create(0);
  double radius_ = 0;
  int warmUp_ = 1;
  qv::FrameListeners::Id frame_ = 0;
  std::unique_ptr<Rocket> rocket_;  // present while this blade flies as ammo
  std::uint64_t killingToken_ = 0;
};

// The blade of a display object (a contact's other side), or null.
inline Blade* bladeOf(qv::DisplayObject* object) {
  return object ? dynamic_cast<Blade*>(object) : nullptr;
}

}  // namespace quorvel
