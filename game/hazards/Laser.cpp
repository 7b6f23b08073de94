/*
 * Runs one laser emitter as a small state machine, from Idle through Charging to Firing, with a
 * frame listener that redraws the beam and lays a separate sensor body along the emitter's axis.
 * init starts that listener, turnOn starts the charge and a timer that switches to firing, and
 * turnOff, sleep and destroy cancel the timer and clear the kill and survive flags. Those flags
 * mark what the sensor means to a contact while beam_ picks what is drawn, so they change
 * together. init has to come before turnOn, since until then the art is hidden and the sensor
 * stays parked.
 */
#include "game/hazards/Laser.h"

#include "engine/display/LineShape.h"
#include "engine/display/Sprite.h"
#include "engine/physics/Physics.h"
#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {
constexpr qv::Color kChargeColor{0.965f, 0.831f, 0.161f, 1.f};
constexpr double kChargeAlpha = 0.5;
constexpr double kChargeLineWidth = 4;
}  // namespace

Laser::Laser(App& app, Layers& layers) : app_(app), layers_(layers) {
  name = "laser";
  buildArt();
  // The beam's sensor waits above the screen until the laser is in play.
  const Env& env = app_.env;
  sensor_ = std::make_shared<LaserBeam>(env.H * 2, kBeamThickness);
  sensor_->name = "laserBeam";
  sensor_->setVisible(false);
  sensor_->actualLaser = true;
  sensor_->setPosition(0, kParkY);
  // The sensor sits in the foreground layer and not under the emitter, so it inherits no movement;
  // placeSensor has to copy position and rotation to it.
  if (auto foreground = layers_.foreground) foreground->insert(sensor_);
  qv::BodyDef def;
  def.type = qv::BodyType::Static;
  def.isSensor = true;
  qv::ShapeDef box = qv::ShapeDef::box(env.H * 2, kBeamThickness);
  box.isSensor = true;
  def.shapes.push_back(box);
  app_.engine.physics().addBody(sensor_, def);
}

// The frame listener and the charge timer both capture this, so they are dropped here in case the
// laser dies without sleep or destroy.
Laser::~Laser() {
  if (frame_) app_.engine.frameListeners().remove(frame_);
  if (chargeTimer_) app_.engine.timers().cancel(chargeTimer_);
}

// Works only once a shared_ptr owns the laser, so the constructor must not call it.
std::shared_ptr<Laser> Laser::self() {
  return std::static_pointer_cast<Laser>(shared_from_this());
}

// Nests visual_, muzzle_ and jitter_, with the glows, the charge line and the beam pieces under
// jitter_. Moving that one group shakes them all while the emitter sprite stays still.
void Laser::buildArt() {
  SpriteManager& sprites = app_.spriteManager;
  visual_ = std::make_shared<qv::Group>();
  visual_->name = "laserVisual";
  insert(visual_);
  emitter_ = sprites.getSprite("laserEmitter");
  visual_->insert(emitter_);
  muzzle_ = std::make_shared<qv::Group>();
  muzzle_->setPosition(kMuzzle, 0);
  visual_->insert(muzzle_);
  jitter_ = std::make_shared<qv::Group>();
  muzzle_->insert(jitter_);
  stage1_ = sprites.getSprite("laserStage1");
  stage2_ = sprites.getSprite("laserStage2");
  // The beam drawing is kept and redrawn each frame rather than rebuilt: one line while it
  // charges, five pieces while it fires.
  chargeLine_ = qv::newLine(0, 0, app_.env.H * 1.5, 0);
  chargeLine_->setWidth(kChargeLineWidth);
  chargeLine_->setTint(kChargeColor);
  chargeLine_->setAlpha(kChargeAlpha);
  chargeLine_->setVisible(false);
  jitter_->insert(chargeLine_);
  for (auto& piece : pieces_) {
    piece = sprites.getAnimation({{"laserBeamFrame01", "laserBeamFrame02", "laserBeamFrame03"}, 100, 0});
    piece->name = "laserBeamPiece";
    piece->setAnchor(0, 0.5);
    piece->setVisible(false);
    jitter_->insert(piece);
  }
  jitter_->insert(stage1_);
  jitter_->insert(stage2_);
  hideGlows();
  visual_->setVisible(false);
}

qv::Vec2 Laser::muzzle() const { return position() + getPower(rotation(), kMuzzle); }

void Laser::hideGlows() {
  stage1_->setVisible(false);
  stage2_->setVisible(false);
}

Laser::OwnedSound Laser::play(const std::string& sound, bool loop) {
  OwnedSound owned;
  owned.channel = app_.sounds.play(sound, {.loops = loop ? -1 : 0});
  // Channel 0 counts as no sound started; the record then stays empty and stopSound leaves the
  // audio alone.
  if (owned.channel) owned.sound = app_.engine.audio().soundOn(owned.channel);
  return owned;
}

// The channel number alone could by now belong to a sound started elsewhere, so the channel is
// stopped only if it still plays the remembered one. The record is cleared either way, which makes
// a second call do nothing.
void Laser::stopSound(OwnedSound& owned) {
  qv::Audio& audio = app_.engine.audio();
  auto sound = owned.sound.lock();
  if (owned.channel && sound && audio.soundOn(owned.channel) == sound) audio.stop(owned.channel);
  owned = {};
}

void Laser::parkSensor() {
  sensor_->setRotation(0);
  sensor_->setPosition(sensor_->x(), kParkY);
}

void Laser::init() {
  isActive = true;
  beam_ = Beam::Idle;
  visual_->setVisible(true);
  hideGlows();
  sensor_->laserKill = false;
  sensor_->laserSurvive = false;
  sensor_->actualLaser = true;
  // Readying a laser that is already active must drop the old listener, or update would run twice
  // a frame.
  if (frame_) app_.engine.frameListeners().remove(frame_);
  frame_ = app_.engine.frameListeners().add(self(), [this](double) { update(); });
}

void Laser::turnOn() {
  qv::Random& random = app_.engine.random();
  // Switching on again during a charge starts a full new second; without this cancel the old timer
  // would fire the beam early.
  if (chargeTimer_) app_.engine.timers().cancel(chargeTimer_);
  stopSound(beamSound_);
  stopSound(chargeSound_);
  stage2_->setVisible(false);
  stage1_->setVisible(true);
  beam_ = Beam::Charging;
  sensor_->laserKill = false;
  chargeSound_ = play("laserCharge0" + std::to_string(random.between(1, 2)), false);
  sensor_->laserSurvive = true;
  // The timer swaps the flags, clearing survive before setting kill, so the two are never set
  // together. It also zeroes its own id first, so that later calls do not try to cancel a timer
  // that has run.
  chargeTimer_ = app_.engine.timers().after(self(), kChargeMs, [this] {
    chargeTimer_ = 0;
    stopSound(chargeSound_);
    sensor_->laserSurvive = false;
    beamSound_ = play("laser0" + std::to_string(app_.engine.random().between(1, 3)), true);
    beam_ = Beam::Firing;
    stage1_->setVisible(false);
    stage2_->setVisible(true);
    sensor_->laserKill = true;
  });
}

void Laser::turnOff() {
  // A laser turned off while charging stays off: it never fires by itself.
  if (chargeTimer_) app_.engine.timers().cancel(chargeTimer_);
  chargeTimer_ = 0;
  beam_ = Beam::Idle;
  stopSound(chargeSound_);
  stopSound(beamSound_);
  hideGlows();
  sensor_->laserKill = false;
  sensor_->laserSurvive = false;
  // While the laser is awake, the next update lays the sensor back on the axis, so the cleared
  // flags, not the parking, are what mark the beam as off.
  parkSensor();
}

void Laser::update() {
  // Under physicsPause the whole frame is skipped, so the shake, the drawn beam and the sensor
  // keep their last state.
  if (app_.gameVars.physicsPause) return;
  qv::Random& random = app_.engine.random();
  // 1. Jitter.
  const qv::Vec2 j = getPower(random.between(1, 360), random.between(-20, 20) / 10.0);
  // The offset is at most 2 units long in steps of a tenth: a draw of 15 gives 1.5, and a negative
  // draw points the opposite way.
  jitter_->setPosition(j.x, j.y);
  // 2. Last frame's beam goes.
  chargeLine_->setVisible(false);
  for (auto& piece : pieces_) piece->setVisible(false);
  // 3. The sensor lies along the axis, its centre C.x beyond the muzzle.
  placeSensor();
  // 4-5.
  if (beam_ == Beam::Charging) chargeLine_->setVisible(true);
  else if (beam_ == Beam::Firing) drawBeam();
}

void Laser::placeSensor() {
  // The sensor's box is env.H * 2 long, so it reaches env.H to each side of this centre along the
  // axis.
  const qv::Vec2 centre = muzzle() + getPower(rotation(), app_.env.C.x);
  sensor_->setPosition(centre.x, centre.y);
  sensor_->setRotation(rotation());
}

// Lays the pieces in a row from the muzzle, each starting 9 units before the last one ends so that
// no gap shows: pieces 100 wide would start at 0, 91, 182, 273 and 364. A new random frame and
// vertical flip for each piece on every call make the beam flicker.
void Laser::drawBeam() {
  qv::Random& random = app_.engine.random();
  double at = 0;
  for (auto& piece : pieces_) {
    if (auto s = std::dynamic_pointer_cast<qv::Sprite>(piece)) s->setFrame(random.between(1, 3));
    piece->setPosition(at, 0);
    piece->setYScale(random.between(1, 2) == 1 ? -1 : 1);
    piece->setVisible(true);
    // The width is read after setFrame, so the step follows the frame just picked.
    at += piece->localBounds().w - kPieceOverlap;
  }
  stage2_->toFront();
}

void Laser::sleep() {
  visual_->setVisible(false);
  if (frame_) app_.engine.frameListeners().remove(frame_);
  frame_ = 0;
  if (chargeTimer_) app_.engine.timers().cancel(chargeTimer_);
  chargeTimer_ = 0;
  isActive = false;
  beam_ = Beam::Idle;
  hideGlows();
  // turnOff can leave the line and pieces to the next update, but here the listener is gone and
  // nothing else would hide them.
  chargeLine_->setVisible(false);
  for (auto& piece : pieces_) piece->setVisible(false);
  // A beam put away mid-fire falls silent with it.
  stopSound(chargeSound_);
  stopSound(beamSound_);
  sensor_->laserKill = false;
  sensor_->laserSurvive = false;
  parkSensor();
}

void Laser::destroy() {
  if (frame_) app_.engine.frameListeners().remove(frame_);
  frame_ = 0;
  if (chargeTimer_) app_.engine.timers().cancel(chargeTimer_);
  chargeTimer_ = 0;
  stopSound(chargeSound_);
  stopSound(beamSound_);
  isActive = false;
  sensor_->laserKill = false;
  sensor_->laserSurvive = false;
  sensor_->actualLaser = false;
  // The sensor is not a child of the emitter, so its body and its display object are removed
  // separately; removing the emitter alone would leave both behind.
  app_.engine.physics().removeBody(*sensor_);
  sensor_->removeSelf();
  removeSelf();
}

}  // namespace quorvel
