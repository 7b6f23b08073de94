// The makers the scheduler uses in a creation of the game scene: blades and launchers from the
// blade pool, lasers from the laser pool, anvils and bombs from their factories, stars from
// the scene's pickups. Each returns the hazard with its protocol, held weakly.

#include "engine/display/Group.h"
#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/hazards/Anvil.h"
#include "game/hazards/Blade.h"
#include "game/hazards/BladePool.h"
#include "game/hazards/Bomb.h"
#include "game/hazards/Laser.h"
#include "game/hazards/Lasers.h"
#include "game/hazards/Pickups.h"
#include "game/hazards/Sequences.h"

namespace quorvel {

namespace {

// The callbacks hold only weak references, so a pattern that keeps this handle in its timers does
// not keep the hazard alive, and a call after its destruction does nothing. T must offer sleep,
// turnOn, turnOff and fire, since all four are compiled for each kind. A null pointer gives an
// empty handle: exists() is false for it and runSteps skips it.
template <class T>
SequenceHazard handleOf(const std::shared_ptr<T>& hazard) {
  SequenceHazard h;
  if (!hazard) return h;
  std::weak_ptr<T> weak = hazard;
  h.object = hazard;
  h.sleep = [weak] { if (auto o = weak.lock()) o->sleep(); };
  h.turnOn = [weak] { if (auto o = weak.lock()) o->turnOn(); };
  h.turnOff = [weak] { if (auto o = weak.lock()) o->turnOff(); };
  h.fire = [weak](double angle) { if (auto o = weak.lock()) o->fire(angle); };
  return h;
}

}  // namespace

void Sequences::attach(const SequenceStageParts& scene) {
  // Has to come before the setters below: this overload runs detach, which clears the creators.
  attach(scene.layers.foreground);
  App& app = app_;
  // The anvil and bomb makers keep this raw pointer, so the scene's layers must live until detach
  // drops those makers.
  Layers* layers = &scene.layers;

  // The pool is asked for at each creation, and a missing pool or blade gives an empty handle
  // instead of stopping the pattern.
  setCreator(HazardKind::Blade, [bladePool = scene.bladePool](const HazardEntry& e, qv::Group& layer) {
    BladePool* pool = bladePool ? bladePool() : nullptr;
    if (!pool) return SequenceHazard{};
    std::shared_ptr<Blade> blade = pool->getBlade();
    if (!blade) return SequenceHazard{};
    BladeOptions o;
    o.dir = e.start.dir;
    o.scale = e.start.scale;
    o.arm = e.start.arm;
    o.armAngle = e.start.armAngle;
    o.isRag = e.start.isRag;
    o.isRocket = e.start.arm == 3;
    layer.insert(blade);
    blade->setPosition(e.start.x, e.start.y);
    blade->init(o);
    blade->turnOn();
    return handleOf(blade);
  });

  // Unlike a blade, a laser is not switched on here; a step with turnOn does that.
  setCreator(HazardKind::Laser, [laserPool = scene.laserPool](const HazardEntry& e, qv::Group& layer) {
    Lasers* pool = laserPool ? laserPool() : nullptr;
    if (!pool) return SequenceHazard{};
    std::shared_ptr<Laser> laser = pool->getLaser();
    laser->init();
    laser->setPosition(e.start.x, e.start.y);
    laser->setRotation(e.start.rotation);
    layer.insert(laser);
    return handleOf(laser);
  });

  // Only start.x is passed on, so a height override does not change where an anvil is created.
  setCreator(HazardKind::Anvil, [&app, layers](const HazardEntry& e, qv::Group&) {
    return handleOf(Anvil::create(app, *layers, e.start.x));
  });

  setCreator(HazardKind::Bomb, [&app, layers](const HazardEntry& e, qv::Group&) {
    return handleOf(Bomb::create(app, *layers, BombStart{e.start.x, e.start.y, e.start.rotation, e.start.speed}));
  });

  setPickupCreator([stars = scene.pickups](const PickupEntry& p) {
    if (Pickups* pickups = stars ? stars() : nullptr)
      pickups->create({.score = p.score, .x = p.x, .y = p.y, .life = p.life, .fromSpecial = false});
  });
}

}  // namespace quorvel
