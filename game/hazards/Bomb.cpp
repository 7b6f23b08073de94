/*
 * Flies a one-shot explosive from a waiting fuse to its removal. Creation builds the art, a
 * weightless sensor body and a per-frame smoke listener; turnOn gives the body gravity, speed and
 * spin and raises the deadly contact flags; explode lowers them and plays the effects. Both turnOn
 * and explode then leave the end to a timer, which calls destroy unless the bomb has already gone.
 */
#include "game/hazards/Bomb.h"

#include "engine/display/Sprite.h"
#include "engine/physics/Physics.h"
#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/hazards/Debris.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"

namespace quorvel {

Bomb::Bomb(App& app, Layers& layers, const BombStart& start)
    : app_(app), layers_(layers), start_(start) {
  name = "bomb";
}

Bomb::~Bomb() {
  if (fuse_) app_.engine.frameListeners().remove(fuse_);
}

std::shared_ptr<Bomb> Bomb::create(App& app, Layers& layers, const BombStart& start) {
  auto foreground = layers.foreground;
  if (!foreground) return nullptr;
  auto bomb = std::make_shared<Bomb>(app, layers, start);
  auto art = app.spriteManager.getAnimation({{"bombFrame01", "bombFrame02"}, 30, 0});
  if (auto s = std::dynamic_pointer_cast<qv::Sprite>(art)) s->play();
  bomb->insert(art);
  bomb->setPosition(start.x, start.y);
  foreground->insert(bomb);
  app.print("MAKE BOMB");

  qv::BodyDef def;
  def.type = qv::BodyType::Dynamic;
  // No gravity while it waits, so the bomb hangs at its start; as a sensor it reports touches
  // without pushing what it touches.
  def.gravityScale = 0;
  def.isSensor = true;
  qv::ShapeDef circle = qv::ShapeDef::circle(kRadius);
  circle.bounce = 0;
  circle.density = kDensity;
  circle.isSensor = true;
  def.shapes.push_back(circle);
  app.engine.physics().addBody(bomb, def);

  app.gameVars.dodgeBombs += 1;
  // The raw pointer is enough because both destroy and the destructor take the listener off.
  Bomb* raw = bomb.get();
  bomb->fuse_ = app.engine.frameListeners().add(bomb, [raw](double) { raw->smoke(); });
  return bomb;
}

void Bomb::smoke() {
  auto background = layers_.background;
  if (!background || background->isRemoved()) {
    destroy();  // the scene was left
    return;
  }
  debris::puff(app_, *background, "splodgeSmall", position(), nullptr);
}

void Bomb::turnOn() {
  if (isBomb || exploded_ || isRemoved()) return;  // removed: its scene may be gone
  qv::Random& random = app_.engine.random();
  app_.sounds.play("bomb0" + std::to_string(random.between(1, 2)));
  if (qv::Body* body = app_.engine.physics().bodyOf(*this)) {
    body->setGravityScale(kGravityScale);
    // Splits the launch into x and y: by the header's angles, rotation 90 at speed 400 gives about
    // (0, 400), straight down.
    const qv::Vec2 v = getPower(start_.rotation, start_.speed);
    body->setLinearVelocity(v.x, v.y);
    body->setAngularVelocity(random.between(1, 2) == 1 ? kSpin : -kSpin);
  }
  isBomb = true;
  laserKill = true;
  ContactFlags::explode = true;
  auto self = std::static_pointer_cast<Bomb>(shared_from_this());
  std::weak_ptr<Bomb> weak = self;
  app_.engine.timers().after(self, kLifeAfterLaunchMs, [weak] {
    if (auto me = weak.lock(); qv::alive(me)) me->destroy();
  });
}

void Bomb::explode() {
  // A bomb still waiting on its fuse can't blow up, since isBomb is set only by turnOn.
  if (exploded_ || !isBomb || isRemoved()) return;
  exploded_ = true;
  // Spent: a second touch of the same bomb does nothing.
  laserKill = false;
  ContactFlags::explode = false;
  app_.print("BOMB EXPLODE");
  debris::shake(app_, layers_);
  app_.sounds.play("explosion0" + std::to_string(app_.engine.random().between(1, 2)));
  const Layers& layers = layers_;
  if (layers.gui) debris::flash(app_, *layers.gui);
  // 20 dots thrown up to 300 units, at scales of 0.5 to 6.0 (60 tenths).
  if (layers.background) debris::burst(app_, *layers.background, position(), {20, 300, 60});
  auto self = std::static_pointer_cast<Bomb>(shared_from_this());
  std::weak_ptr<Bomb> weak = self;
  app_.engine.timers().after(self, kRemoveAfterExplodeMs, [weak] {
    if (auto me = weak.lock(); qv::alive(me)) me->destroy();
  });
}

void Bomb::destroy() {
  if (fuse_) app_.engine.frameListeners().remove(fuse_);
  // Zeroed so that the destructor, or a second destroy, doesn't remove the listener again.
  fuse_ = 0;
  laserKill = false;
  ContactFlags::explode = false;
  app_.engine.physics().removeBody(*this);
  removeSelf();
}

}  // namespace quorvel
