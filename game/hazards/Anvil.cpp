/*
 * Places a weightless dynamic body above the view and later runs it through a timed chain: two
 * slides, a drop and a delayed removal. create() builds the object and its body, and turnOn()
 * starts the chain. The end of each slide starts the next stage, provided the anvil is still
 * alive. drop() hands the motion over from transitions to gravity.
 */
#include "game/hazards/Anvil.h"

#include "engine/physics/Physics.h"
#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/presentation/TransitionTimer.h"
#include "game/state/GameVars.h"

namespace quorvel {

Anvil::Anvil(App& app, Layers& layers) : app_(app), layers_(layers) { name = "anvil"; }

std::shared_ptr<Anvil> Anvil::create(App& app, Layers& layers, double x) {
  auto foreground = layers.foreground;
  if (!foreground) return nullptr;
  auto anvil = std::make_shared<Anvil>(app, layers);
  anvil->insert(app.spriteManager.getSprite("anvil"));
  anvil->setPosition(x, kStartY);
  foreground->insert(anvil);

  qv::BodyDef def;
  def.type = qv::BodyType::Dynamic;
  def.gravityScale = 0;  // it hangs where it is placed until it drops
  qv::ShapeDef circle = qv::ShapeDef::circle(kRadius);
  circle.bounce = 0;
  circle.density = kDensity;
  def.shapes.push_back(circle);
  if (qv::Body* body = app.engine.physics().addBody(anvil, def)) {
    // Anvils pass through saws and through each other; they push the character and meet the
    // side walls.
    body->setPreCollisionHandler([](qv::PreContact& c) {
      const ContactFlags* other = contactFlagsOf(c.other);
      if ((other && other->isBlade) || anvilOf(c.other)) c.setEnabled(false);
    });
  }
  anvil->virginAnvil = true;
  app.gameVars.dodgeAnvils += 1;
  return anvil;
}

void Anvil::turnOn() {
  // turnedOn_ is not cleared again here, so a second call cannot start a second chain.
  if (turnedOn_ || isRemoved()) return;
  turnedOn_ = true;
  auto self = std::static_pointer_cast<Anvil>(shared_from_this());
  // The callbacks use a raw this, so each one first checks through the weak pointer that the anvil
  // still exists.
  std::weak_ptr<Anvil> weak = self;
  qv::Transitions& transitions = app_.engine.transitions();
  transitions.to(self, {.y = kPeekY}, {.timeMs = kPeekMs, .easing = qv::Easing::InOutQuad,
                                       .onComplete = [this, weak] {
    auto me = weak.lock();
    if (!qv::alive(me)) return;
    app_.engine.transitions().to(me, {.y = kEdgeY},
                                 {.timeMs = kEdgeMs, .easing = qv::Easing::InOutQuad,
                                  .onComplete = [this, weak] {
                                    if (qv::alive(weak)) drop();
                                  }});
  }});
}

void Anvil::drop() {
  dropped_ = true;
  qv::Random& random = app_.engine.random();
  // Without a body the hop and spin are skipped, but the sound and the timed removal still happen.
  if (qv::Body* body = app_.engine.physics().bodyOf(*this)) {
    body->setGravityScale(1);
    body->setLinearVelocity(0, kHopSpeed);  // a small hop before it falls
    body->setAngularVelocity(random.between(1, 2) == 1 ? kSpin : -kSpin);
  }
  app_.sounds.play("anvil0" + std::to_string(random.between(1, 3)));
  auto self = std::static_pointer_cast<Anvil>(shared_from_this());
  std::weak_ptr<Anvil> weak = self;
  // This timer is what takes the anvil out of the scene, wherever its fall has carried it.
  transitionTimer(app_.engine.transitions(), self, kLifeAfterDropMs, [weak] {
    if (auto me = weak.lock(); qv::alive(me)) me->removeSelf();
  });
}

}  // namespace quorvel
