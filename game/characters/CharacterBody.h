#pragma once
// A living character, made by `createObject` from a roster record: the body art with a physics
// outline, a face whose eyes track the nearest blade and whose features swell and tremble as it
// comes closer, blinking, a mouth that changes with danger and speech, the character's voice,
// and its visual states (star man, micro, burnt, dead, angel, Christmas hat, white silhouette).
// The same constructor makes the playable character, the corpse that falls after a death and
// the icons of the select screens.
//
// How to use it (the game scene):
//   CharacterOptions o;                      // playable: physics body and skim zone
//   o.layers = &layers;                      // the creation's layers (skim zone, effects)
//   o.frameShake = [..] { hitEffects.frameShake(); };   // optional hooks, see below
//   auto body = CharacterBody::createObject(app, name, o);
//   layers.gameplay->insert(body);
//   body->setPosition(app.env.C.x, -200);    // the physics body follows the object
//   app.objectInPlay = body;
//   body->setSensor(false); body->isActive = true;       // at the first launch
//   body->physicsBody()->setCollisionHandler(...); body->skimmerBody()->setCollisionHandler(...)
//   body->destroy();                         // at the death or teardown
// The body registers its own per-frame update (skipped while gameVars.physicsPause is set),
// tied to the body: it stops by itself when the body is removed, and destroy() ends it at once.
// Nothing needs to be called per frame. Corpse: o.corpse = true (no physics, eyes up, trembles
// five times as hard); icon: o.icon = true (no physics, no brows, blinking only, layers unused).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FrameListeners.h"
#include "engine/core/Timers.h"
#include "engine/core/Transitions.h"
#include "engine/display/CircleShape.h"
#include "engine/display/Geometry.h"
#include "engine/display/Group.h"
#include "game/characters/CharacterRecord.h"
#include "game/characters/Shapes.h"
#include "game/presentation/Ease.h"

namespace qv {
class Body;
class Sprite;
}  // namespace qv

namespace quorvel {

struct App;
struct Layers;
class CharacterBody;
class CharacterEye;

// The invisible circle in the background layer that follows the character and carries the
// larger sensor outline that detects near misses.
class SkimZone : public qv::CircleShape {
 public:
  SkimZone() : qv::CircleShape(1.0) {}
  bool isSkimmer = true;
  std::weak_ptr<CharacterBody> owner;  // the character it belongs to
};

// What the face watches: the position of one active blade in the playfield's space.
using BladeFinder = std::function<std::vector<qv::Vec2>()>;

struct CharacterOptions {
  bool corpse = false;  // the lifeless copy that falls after a death: no physics
  bool icon = false;    // a select-screen icon: no physics, no brows, no tracking
  // The creation's layers: the skim zone, burn discs, debris and sparkles go to `background`,
  // a thrown hat to `foreground`, the burn flash to `gui`. Not owned; read at once and held
  // weakly. Without layers a playable body gets no skim zone and no effects.
  const Layers* layers = nullptr;
  // One frame of the screen tremor (shake the frame at a burn). Optional.
  std::function<void()> frameShake{};
  // One sparkle near a point of the playfield (the star-man trail). Optional: without it the
  // body emits the game's sparkle (Sparkle::emit) into the background layer.
  std::function<void(qv::Vec2)> sparkle{};
  // The active blades, positions in the playfield's space (the gameplay layer's). Optional:
  // without it the body looks through the background, gameplay and foreground layers for
  // visible objects whose ContactFlags say isBlade and whose Hazard protocol says isAwake.
  BladeFinder findBlades{};
};

class CharacterBody : public qv::Group {
 public:
  enum class Mode { Playable, Corpse, Icon };

  // Mouth frames, by index from 1.
  static constexpr int kMouthClosed = 1, kMouthHappy = 2, kMouthSad = 3, kMouthShocked = 4,
                       kMouthPain = 5;
  static constexpr double kVoiceHoldMs = 200;  // the mouth stays open while a clip starts
  static constexpr double kBlinkMinMs = 500, kBlinkMaxMs = 1500;
  static constexpr double kMicroScale = 0.4;
  static constexpr float kCharredR = 0.49f, kCharredG = 0.456f, kCharredB = 0.412f;  // burnt tint

  // The character of that name; an unknown name gives the first character of the roster (and
  // a log line), an empty roster a body with placeholder art. Initialises the voices, makes the
  // record's voice the current theme and loads it and the "micro" theme.
  static std::shared_ptr<CharacterBody> createObject(App& app, const std::string& name,
                                                     CharacterOptions options = {});

  ~CharacterBody() override;

  // --- what the game reads and writes ---
  CharacterRecord data;                        // the record it was made from
  std::shared_ptr<qv::DisplayObject> body;     // the body sprite (art or white art)
  std::shared_ptr<SkimZone> skimmer;           // playable mode only; null after destroy
  struct Hat {
    std::string name;
    std::shared_ptr<qv::DisplayObject> object;
  };
  std::optional<Hat> hat;
  std::shared_ptr<qv::Group> angelGroup;       // wings and halo while shown
  std::shared_ptr<qv::DisplayObject> starManBody;  // the white flashing overlay of star man
  bool isObject = true;
  bool isMicro = false;
  bool starMan = false;
  bool burned = false;
  bool noBounce = false;     // launches are ignored (burnt, shredded)
  bool isActive = false;     // in play since its first launch: may fall off
  bool active = false;       // launched at least once in this life
  // The intro float or hover motion the scene runs; 0 when none. While it is set the mouth is
  // shocked and contacts with blades do not count (the scene's rule).
  qv::Transitions::Id introTransition = 0;
  // The death, installed by the scene on the body in play.
  std::function<void()> killObject;

  Mode mode() const { return mode_; }
  bool destroyed() const { return destroyed_; }

  // --- physics (playable mode; null or no-ops otherwise) ---
  qv::Body* physicsBody() const;
  qv::Body* skimmerBody() const;
  bool isSensor() const;
  void setSensor(bool on);
  double gravityScale() const;
  void setGravityScale(double scale);

  // --- operations ---
  void makeMicro(bool on);
  void setStarMan(bool on);
  void setWhiteStarMan(bool on);
  void setWhite(bool on);
  void fry();
  void xmas();
  void detachHat();
  void angel(bool on);
  void setLookingAngleInstant(std::optional<double> angleDegrees = std::nullopt);
  void unlock();
  void hideFace();
  void makeSmile();
  void deselect();
  void talk();
  void blink();
  void playVoice(const std::string& kind);
  void positive();
  void jump();
  void negative();
  void dead();
  void deadEyes();
  void endVoice() {}
  void deathAnimation() {}
  // Stops channel 7, removes the skim zone, stops the per-frame update, removes the eyes and
  // the object. Safe to call twice.
  void destroy();

  // --- what tests and the state dump look at ---
  int mouthFrame() const;                 // 1..5
  double faceScale() const { return faceScale_.eased; }
  double faceScaleTarget() const { return faceScale_.actual; }
  double faceOffsetDistance() const { return faceOffsetDistance_.eased; }
  double closeness() const { return closeness_; }
  std::optional<double> nearestBladeDistance() const { return nearestDistance_; }
  const std::shared_ptr<qv::Group>& innerGroup() const { return inner_; }
  const std::shared_ptr<qv::Group>& faceRoot() const { return faceRoot_; }
  const std::shared_ptr<qv::Group>& faceScaleGroup() const { return faceScaleGroup_; }
  const std::shared_ptr<qv::Group>& browGroup() const { return browGroup_; }
  std::shared_ptr<qv::DisplayObject> leftBrow() const { return leftBrow_; }
  std::shared_ptr<qv::DisplayObject> rightBrow() const { return rightBrow_; }
  CharacterEye* leftEye() const { return leftEye_.get(); }
  CharacterEye* rightEye() const { return rightEye_.get(); }
  double nextBlinkMs() const { return nextBlinkMs_; }
  // The runner's view of the character: name, flags and face.
  nlohmann::json state() const;

 protected:
  // A body taken out of the tree without destroy() still takes its skim zone with it.
  void onRemoved() override;

 private:
  CharacterBody(App& app, Mode mode) : app_(app), mode_(mode) {}
  void build(const std::string& name, const CharacterOptions& options);
  void buildPhysics();
  void buildFace();
  void update(double nowMs);
  void updateStarMan();
  void updateTracking();
  void updateBrows();
  void easeFace();
  void moveSkimmer();
  std::vector<qv::Vec2> activeBlades() const;
  qv::Vec2 toPlayfield(qv::Vec2 contentPoint) const;
  void setMouth(int frame);
  void emitSparkle(qv::Vec2 at);
  void scheduleBlink(double nowMs);
  std::shared_ptr<CharacterBody> self();

  App& app_;
  Mode mode_;
  bool destroyed_ = false;
  CharacterOptions hooks_;  // the hooks; its layers pointer is cleared, the layers held weakly below
  std::weak_ptr<qv::Group> background_, foreground_, gameplay_, gui_;
  std::vector<qv::ShapeDef> bodyOutline_, microOutline_;  // this sprite's, scaled

  std::shared_ptr<qv::Group> inner_, faceRoot_, faceOffsetGroup_, faceScaleGroup_, browGroup_;
  std::shared_ptr<CharacterEye> leftEye_, rightEye_;
  std::shared_ptr<qv::DisplayObject> leftBrow_, rightBrow_;
  std::shared_ptr<qv::Sprite> mouth_;
  Ease faceScale_ = Ease::create(1.0);
  Ease faceOffsetAngle_ = Ease::create(0.0, true);
  Ease faceOffsetDistance_ = Ease::create(0.0);
  double closeness_ = 0;
  std::optional<double> nearestDistance_;
  int mood_ = 0;             // the mood last shown; the mouth changes only when it changes
  double voiceHoldUntilMs_ = -1;
  double nextBlinkMs_ = 0;
  qv::FrameListeners::Id frameListener_ = 0;
  qv::Timers::Id haloTimer_ = 0;
};

}  // namespace quorvel
