/*
 * Runs a reusable spinning hazard that can be a plain saw, a main blade, a harmless rag or a
 * launcher. The art is built once, and init() resets the flags, body, layers, arm and sound for
 * each use, then registers update(), which drives spin, shake and loudness frame by frame. fire()
 * leaves the shooter inert and passes its options to a second blade from the pool, which flies
 * under a Rocket it owns. sleep() puts a blade away so that init() can wake it again, while
 * destroy() also takes it out of the display tree.
 */
#include "game/hazards/Blade.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/display/Sprite.h"
#include "engine/physics/Physics.h"
#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/hazards/BladePool.h"
#include "game/hazards/Rocket.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/PositionalAudio.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {

double numberOr(const nlohmann::json& j, const char* key, double fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// Accepts true or any nonzero number; a missing key or another type, such as a string, counts as
// false.
bool flagOr(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  return false;
}

void showFrame(const std::shared_ptr<qv::DisplayObject>& layer, int frame) {
  if (auto s = std::dynamic_pointer_cast<qv::Sprite>(layer)) s->setFrame(frame);
}

}  // namespace

// Turns a loosely typed record into usable options, with a default for each missing or unusable
// value. A start that is not an object gives the plain defaults.
BladeOptions BladeOptions::fromStart(const nlohmann::json& start) {
  BladeOptions o;
  if (!start.is_object()) return o;
  o.dir = numberOr(start, "dir", 1) < 0 ? -1 : 1;
  o.scale = numberOr(start, "scale", 1);
  // Written as a negated comparison so that NaN is caught along with zero and negative scales.
  if (!(o.scale > 0) || !std::isfinite(o.scale)) o.scale = 1;
  const double arm = numberOr(start, "arm", 0);
  // Only exactly 1, 2 or 3 names an arm; 2.5 or 4 means none.
  o.arm = (arm == 1 || arm == 2 || arm == 3) ? static_cast<int>(arm) : 0;
  o.armAngle = numberOr(start, "armAngle", 0);
  if (!std::isfinite(o.armAngle)) o.armAngle = 0;
  o.isRag = flagOr(start, "isRag");
  o.isRocket = o.arm == 3;
  return o;
}

// The body and the frame listener wait for init(), because self() needs an owning shared_ptr and
// none exists yet during construction.
Blade::Blade(App& app, Layers& layers, BladePool& pool) : app_(app), layers_(layers), pool_(pool) {
  name = "blade";
  buildArt();
  setVisible(false);
}

Blade::~Blade() {
  if (frame_) app_.engine.frameListeners().remove(frame_);
}

std::shared_ptr<Blade> Blade::self() {
  return std::static_pointer_cast<Blade>(shared_from_this());
}

void Blade::buildArt() {
  SpriteManager& sprites = app_.spriteManager;
  bladeBody_ = std::make_shared<qv::Group>();
  bladeBody_->name = "bladeBody";
  insert(bladeBody_);
  layer1_ = sprites.getSprite("mulperLayer01");
  layer2_ = sprites.getAnimation({{"mulperLayer02", "mulperLayer02V2", "mulperLayer02Rag"}, 1000, 0});
  layer2a_ = sprites.getAnimation({{"missileFrame01", "missileFrame02", "missileFrame03"}, 100, 0});
  layer3_ = sprites.getSprite("mulperLayer03Level01");
  layer4_ = sprites.getSprite("mulperLayer03Level02");
  for (auto* l : {&layer1_, &layer2_, &layer2a_, &layer3_, &layer4_}) bladeBody_->insert(*l);
  showFrame(layer2_, 1);
}

const std::shared_ptr<qv::DisplayObject>& Blade::layer(int n) const {
  switch (n) {
    case 1: return layer1_;
    case 2: return layer2_;
    case 3: return layer3_;
    case 4: return layer4_;
    default: return layer2a_;
  }
}

// The order decides when several flags are set: a fired launcher has both isRocketAmmo and
// isRocket and answers "rocket", as does a fired saw.
const char* Blade::kind() const {
  if (isRocketAmmo) return "rocket";
  if (isRocket) return "launcher";
  if (isRag) return "rag";
  if (isMain) return "mainBlade";
  return "blade";
}

// A blade from the pool still carries its last use, so everything that use may have changed is set
// again here. The flags come first because addBody(), the layers and startSound() choose by
// isRocket, isRag and isMain.
void Blade::init(const BladeOptions& o) {
  qv::Random& random = app_.engine.random();
  // 1. Flags and pose.
  if (rocket_) rocket_->stop();
  rocket_.reset();
  killing = false;
  // Makes a timer still pending from an earlier kill() stale, so it cannot end the shake of this
  // new use.
  ++killingToken_;
  isOn = false;
  isRag = o.isRag;
  isMain = o.isMain;
  isRocket = o.isRocket || o.arm == 3;
  options = o;
  options.isRocket = isRocket;
  bladeBody_->setRotation(0);
  bladeBody_->setPosition(0, 0);
  bladeBody_->setVisible(true);
  setRotation(0);
  isBlade = false;
  ContactFlags::explode = false;
  laserKill = false;
  isRocketAmmo = false;
  canSkim = !isMain;

  // 2. Spin at rest, the sound warming up, the per-frame update running.
  spin_ = Ease::create(0);
  warmUp_ = 1;
  // Without this a second init() with no sleep() between would leave two listeners, and the blade
  // would update twice a frame.
  if (frame_) app_.engine.frameListeners().remove(frame_);
  frame_ = app_.engine.frameListeners().add(self(), [this](double) { update(); });

  // 3-4. Body and art scale; dir -1 mirrors the art.
  const double scale = isRocket ? 1.0 : (o.scale > 0 ? o.scale : 1.0);
  addBody(scale);
  bladeBody_->setScale(scale * (o.dir < 0 ? -1 : 1), scale);

  // 5. In play.
  setVisible(true);
  isActive = true;
  isBlade = true;
  // A rag never kills, whatever the options ask for.
  kills = o.kills && !isRag;

  // 6. Layers: the stains hidden, the disc back in the scheme's colour.
  layer3_->setVisible(false);
  layer4_->setVisible(false);
  layer1_->setTint(app_.colorSchemes.get("text"));
  if (auto s = std::dynamic_pointer_cast<qv::Sprite>(layer2a_)) s->pause();
  if (isRocket) {
    layer1_->setVisible(false);
    layer2_->setVisible(false);
    layer2a_->setVisible(true);
  } else {
    layer2a_->setVisible(false);
    layer2_->setVisible(true);
    layer1_->setVisible(!isRag);
    // The frames follow the list in buildArt(): 1 and 2 are the two saw looks, picked at random,
    // and 3 is the rag.
    showFrame(layer2_, isRag ? 3 : random.between(1, 2));
  }

  // 7-8.
  removeArm();
  if (o.arm != 0) makeArm(o);
  // A blade that still holds a channel keeps it, so no second loop starts over the first.
  if (!o.mute && !isRocket && sound == 0) startSound();
}

// The first matching kind sets the radius, so a blade that is both rag and main gets the rag's. A
// launcher has a fixed radius that ignores the scale.
void Blade::addBody(double scale) {
  if (isRocket) radius_ = kRocketRadius;
  else if (isRag) radius_ = kRagRadius * scale;
  else if (isMain) radius_ = kMainRadius * scale;
  else radius_ = kBladeRadius * scale;
  qv::BodyDef def;
  def.type = qv::BodyType::Static;
  qv::ShapeDef circle = qv::ShapeDef::circle(radius_);
  circle.friction = 10;
  circle.bounce = isRag ? 0.75 : 3;
  def.shapes.push_back(circle);
  app_.engine.physics().addBody(shared_from_this(), def);
}

// The loop starts at volume 0 and updateSound() raises it later. The handle is kept beside the
// channel number because channels are reused: it tells whether the channel still plays this
// blade's sound.
void Blade::startSound() {
  const std::string name =
      (isRag ? "sawBuff0" : "saw0") + std::to_string(app_.engine.random().between(1, 3));
  sound = app_.sounds.play(name, {.loops = -1});
  if (sound == 0) return;
  soundHandle_ = app_.engine.audio().soundOn(sound);
  app_.engine.audio().setVolume(0, sound);
}

void Blade::makeArm(const BladeOptions& o) {
  removeArm();
  const char* frame = o.arm == 1 ? "mulperArmLong" : o.arm == 2 ? "mulperArm" : "mulperLauncher";
  if (o.arm == 3) isRocket = true;
  arm_ = app_.spriteManager.getSprite(frame);
  arm_->name = "arm";
  // Anchored at the middle of its right end and turned half round: it reaches from the hub
  // outwards in the direction armAngle.
  arm_->setAnchor(1, 0.5);
  arm_->setRotation(o.armAngle + 180);
  bladeBody_->setRotation(o.armAngle + 180);
  // The scale is taken without its sign because a dir of -1 makes xScale negative, which would put
  // the arm on the wrong side. A saw at scale 1.5 gets an offset of 30, a launcher 10.
  const double bodyScale = std::abs(bladeBody_->xScale());
  double offset = 20 * bodyScale;
  if (o.arm == 3) {
    offset = 10 * bodyScale;
    // An armAngle of 0 gives a rotation of 180, which would show the launcher upside down, so its
    // art is flipped back.
    if (bladeBody_->rotation() == 180) arm_->setYScale(-1);
  }
  const qv::Vec2 at = getPower(o.armAngle + 180, offset);
  arm_->setPosition(at.x, at.y);
  insert(0, arm_);  // behind the disc
}

void Blade::removeArm() {
  if (!arm_) return;
  // A recoil started by fire() may still be moving the arm, so it is cancelled before the arm
  // goes.
  app_.engine.transitions().cancelFor(arm_);
  arm_->removeSelf();
  arm_.reset();
}

// Nothing turns here: update() reads spin_ through getEased() on each frame and adds the result to
// the disc's rotation. The sign follows dir, so mirrored blades spin the other way.
void Blade::turnOn() {
  spin_.actual = kTurnOnSpin * (options.dir < 0 ? -1 : 1);
  isOn = true;
}

void Blade::turnOff() { spin_.actual = 0; }

void Blade::onMenu() { spin_.actual = kOnMenuSpin * (options.dir < 0 ? -1 : 1); }

// The check for removal comes before the pause check, so a blade that lost its scene is cleaned up
// even during a physics pause. The pause holds the spin, the shake and the sound level.
void Blade::update() {
  // 1. A blade whose object left the tree (the scene's layers went) goes too.
  if (isRemoved() || !app_.engine.physics().bodyOf(*this)) {
    destroy();
    return;
  }
  if (app_.gameVars.physicsPause) return;
  // 2. Spin.
  const double s = spin_.getEased(kSpinRate);
  if (!isRocket) {
    // fmod keeps the sign of its input, so a backward spin needs the extra turn: 5 - 10 gives -5,
    // which becomes 355.
    double r = std::fmod(bladeBody_->rotation() + s, 360.0);
    if (r < 0) r += 360;
    bladeBody_->setRotation(r);
  }
  // 3. A main blade shakes while it kills.
  if (killing) {
    // Each offset is set from the centre and not added to the last one, so the disc cannot wander
    // off.
    const qv::Vec2 d = getPower(app_.engine.random().between(1, 360), kKillingShake);
    bladeBody_->setPosition(d.x, d.y);
  }
  // 4.
  updateSound();
}

void Blade::updateSound() {
  if (sound == 0) return;
  qv::Audio& audio = app_.engine.audio();
  if (warmUp_ <= kSilentFrames) {
    ++warmUp_;
    audio.setVolume(0, sound);
    return;
  }
  const Env& env = app_.env;
  const double r = env.C.y * 1.5;
  const double d = distanceBetween(position(), env.C);
  // Loudness falls with the distance from env.C and reaches 0 at r. With C.y 400, r is 600: a
  // distance of 300 gives 0.55, and the factor 1.1 holds full volume within about 54 units of the
  // centre.
  const double loudness = clamp(std::max(0.0, r - d) * 1.1 / r, 0, 1);
  audio.setVolume(loudness, sound);
  app_.positionalAudio.pan(sound, clamp((x() - env.C.x) / env.C.x, -1, 1));
}

void Blade::fire(double angleDegrees) {
  if (isRemoved() || !isActive) return;  // gone with its scene, or asleep
  // 1. Recoil: the arm jumps back along itself and eases home.
  if (arm_) {
    const double px = arm_->x(), py = arm_->y();
    app_.engine.transitions().cancelFor(arm_);
    arm_->setPosition(px * 1.5, py * 1.5);
    app_.engine.transitions().to(arm_, {.x = px, .y = py},
                                 {.delayMs = Rocket::kRecoilBackMs, .timeMs = Rocket::kRecoilEaseMs,
                                  .easing = qv::Easing::InOutQuad});
  }
  // 2. What fired turns inert: the shot has left the tube.
  if (qv::Body* body = app_.engine.physics().bodyOf(*this)) body->setSensor(true);
  kills = false;
  isBlade = false;
  // Only the disc is hidden; the arm is a child of the blade itself and stays in view for its
  // recoil.
  bladeBody_->setVisible(false);

  // 3. The ammo: a blade from the pool with this one's options and no arm.
  auto background = layers_.background;
  if (!background) return;
  std::shared_ptr<Blade> ammo = pool_.getBlade();
  if (!ammo) return;  // the pool is full: the shot is lost
  BladeOptions ammoOptions = options;
  // With arm 0, init() can no longer tell a launcher from the arm, so the rocket flag is passed on
  // separately.
  ammoOptions.arm = 0;
  ammoOptions.isRocket = isRocket;
  ammoOptions.isMain = false;
  ammoOptions.kills = false;
  ammo->init(ammoOptions);
  ammo->isRocketAmmo = true;
  ammo->setRotation(rotation());
  ammo->bladeBody_->setRotation(bladeBody_->rotation());
  ammo->setPosition(x(), y());
  background->insert(ammo);
  if (!ammo->isRocket) {
    // A fired saw is a plain blade-sized circle whatever it was.
    ammo->radius_ = kBladeRadius * (options.scale > 0 ? options.scale : 1.0);
    qv::BodyDef def;
    def.type = qv::BodyType::Static;
    qv::ShapeDef circle = qv::ShapeDef::circle(ammo->radius_);
    circle.friction = 10;
    circle.bounce = 3;
    def.shapes.push_back(circle);
    app_.engine.physics().addBody(ammo, def);
  }
  // These flags are set after init(), which clears laserKill and explode.
  ammo->isBlade = true;
  ammo->laserKill = true;
  ammo->ContactFlags::explode = true;

  // 4.
  app_.gameVars.dodgeRockets += 1;
  app_.sounds.play("rocket0" + std::to_string(app_.engine.random().between(1, 3)));

  // 5-7. Smoke, flame and flight.
  ammo->rocket_ = std::make_unique<Rocket>(app_, layers_, *ammo);
  ammo->rocket_->launch(angleDegrees, bladeBody_->xScale());
}

void Blade::explode() {
  if (rocket_ && !isRemoved()) rocket_->explode();
}

// Both cases tint layer 1, but a cut shows layer 4 and a skim shows layer 3. The marks stay until
// init() hides them and restores the tint.
void Blade::stain(const CharacterRecord& character, bool cut) {
  const RuntimeSwitches& sw = app_.env.gameSettings;
  const qv::Color blood1 = sw.allBlood ? RuntimeSwitches::allBloodColor() : character.blood1;
  const qv::Color blood2 = sw.allBlood ? RuntimeSwitches::allBloodColor() : character.blood2;
  layer3_->setTint(blood1);
  layer1_->setTint(blood2);
  if (cut) {
    layer4_->setTint(blood1);
    layer4_->setVisible(true);
  } else {
    layer3_->setVisible(true);
  }
}

// The stain is applied on each call, but canSkim lets a blade count only once per init(), and a
// main blade not at all. A linked partner counts for itself; fromPartner stops the two from
// calling each other forever.
void Blade::skim(const CharacterRecord& character, bool fromPartner) {
  if (isRocket || isRocketAmmo) return;
  if (canSkim) {
    canSkim = false;
    app_.gameVars.skimBlades += 1;
  }
  stain(character, false);
  if (!fromPartner)
    if (auto p = partner.lock()) p->skim(character, true);
}

void Blade::kill(const CharacterRecord& character, bool fromPartner) {
  if (isRocket) return;
  stain(character, true);
  if (!fromPartner)
    if (auto p = partner.lock()) p->kill(character, true);
  if (isMain) {
    killing = true;
    // Each kill takes a new token, so only the latest timer ends the shake. With tokens 5 and then
    // 6, the first timer sees 6 and does nothing, and the shake runs kKillingMs from the second
    // kill.
    const std::uint64_t token = ++killingToken_;
    app_.engine.timers().after(self(), kKillingMs, [this, token] {
      if (token != killingToken_) return;
      killing = false;
      bladeBody_->setPosition(0, 0);
    });
  }
}

void Blade::stopSound() {
  if (sound == 0) return;
  qv::Audio& audio = app_.engine.audio();
  const int channel = sound;
  std::shared_ptr<qv::Sound> handle = soundHandle_;
  // Cleared before the fade starts, so updateSound() returns early and does not set the volume
  // against the fade.
  sound = 0;
  soundHandle_.reset();
  if (audio.soundOn(channel) != handle) return;  // the channel already plays something else
  audio.fadeOut(channel, kSoundFadeMs);
  // The channel's volume comes back for whoever plays on it next; the app outlives the pool's
  // timers only through the engine, so the timer is plain and checks the channel itself.
  std::weak_ptr<qv::Sound> weak = handle;
  app_.engine.timers().after(kSoundFadeMs, [&audio, channel, weak] {
    auto h = weak.lock();
    if (!h || audio.soundOn(channel) == h || !audio.isChannelActive(channel)) {
      audio.stop(channel);
      audio.setVolume(1, channel);
    }
  });
}

// Cuts the sound at once, with no fade or timer, for a blade that is going away. The volume is put
// back to 1 because updateSound() may have left the channel quieter.
void Blade::removeAudio() {
  if (sound == 0) return;
  qv::Audio& audio = app_.engine.audio();
  if (audio.soundOn(sound) == soundHandle_) {
    audio.stop(sound);
    audio.setVolume(1, sound);
  }
  sound = 0;
  soundHandle_.reset();
}

void Blade::sleep() {
  stopSound();
  removeArm();
  if (rocket_) rocket_->stop();
  isActive = false;
  setVisible(false);
  spin_ = Ease::create(0);
  killing = false;
  ++killingToken_;
  // The listener must go before the body does: an update() that found no body would destroy the
  // blade instead of leaving it asleep for reuse.
  if (frame_) app_.engine.frameListeners().remove(frame_);
  frame_ = 0;
  app_.engine.physics().removeBody(*this);
  isBlade = false;
  laserKill = false;
  ContactFlags::explode = false;
  kills = false;
}

void Blade::destroy() {
  if (frame_) app_.engine.frameListeners().remove(frame_);
  frame_ = 0;
  if (rocket_) rocket_->stop();
  removeArm();
  removeAudio();
  isActive = false;
  isBlade = false;
  laserKill = false;
  ContactFlags::explode = false;
  kills = false;
  // Pending callbacks such as the end of a kill shake are dropped while the blade is still whole;
  // leaving the display tree comes last.
  app_.engine.timers().cancelFor(self());
  app_.engine.transitions().cancelFor(self());
  app_.engine.physics().removeBody(*this);
  removeSelf();
}

}  // namespace quorvel
