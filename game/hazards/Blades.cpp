/*
 * Runs the pair of large blades at the bottom corners: create borrows two blades from the pool,
 * sets them up as muted killers and links them as partners, activate starts the shared sounds and
 * spins both up, and destroy undoes both. Activate passes over a blade that create has not made,
 * though the sounds still play.
 */
#include "game/hazards/Blades.h"

#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/hazards/Blade.h"
#include "game/hazards/BladePool.h"
#include "game/presentation/Sounds.h"

namespace quorvel {

Blades::Blades(App& app, Layers& layers, BladePool& pool) : app_(app), layers_(layers), pool_(pool) {}

Blades::~Blades() = default;

void Blades::create() {
  const Env& env = app_.env;
  const Layers& layers = layers_;
  // Distance from either side edge: 60 units, or 60 + 15 = 75 on an iPad; the right blade mirrors
  // it as env.W - inset.
  const double inset = kInsetX + (env.Platform.iPad ? kTabletInset : 0);
  auto make = [&](const std::shared_ptr<qv::Group>& layer, double x, int dir, double armAngle) {
    std::shared_ptr<Blade> b = pool_.getBlade();
    if (!b) b = pool_.create();  // the pool was just rebuilt; never full here
    if (layer) layer->insert(b);
    b->setPosition(x, env.H + kBelowH);
    BladeOptions o;
    o.dir = dir;
    o.kills = true;
    o.arm = 2;
    o.armAngle = armAngle;
    o.mute = true;
    o.isMain = true;
    b->init(o);
    b->name = "mainBlade";
    b->onMenu();
    return b;
  };
  // The character's layer lies between the two: it passes in front of the left blade and
  // behind the right one.
  left_ = make(layers.background, inset, 1, 180);
  right_ = make(layers.foreground, env.W - inset, -1, 0);
  // Partner is a weak pointer, so the mutual link doesn't keep the two alive.
  left_->partner = right_;
  right_->partner = left_;
  isOn = false;
}

void Blades::activate() {
  app_.sounds.play("mulperStartUp", {.channel = Sounds::kMulperStartUpChannel});
  app_.sounds.play("mulperRunning", {.channel = Sounds::kMulperRunningChannel, .loops = -1});
  if (left_) left_->turnOn();
  if (right_) right_->turnOn();
  isOn = true;
}

void Blades::destroy() {
  qv::Audio& audio = app_.engine.audio();
  audio.stop(Sounds::kMulperStartUpChannel);
  audio.stop(Sounds::kMulperRunningChannel);
  if (left_) left_->destroy();
  if (right_) right_->destroy();
  left_.reset();
  right_.reset();
  isOn = false;
}

}  // namespace quorvel
