/*
 * Moves one pooled blade along a tween while a frame listener leaves puffs behind it. A flight
 * ends in one of two ways: the tween completes and the ammo sleeps, or explode cuts it short with
 * a burst. Both go through stop, which releases the tween and the listener, whose callbacks point
 * back to this object.
 */
#include "game/hazards/Rocket.h"

#include "engine/display/Sprite.h"
#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/hazards/Blade.h"
#include "game/hazards/Debris.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Sounds.h"

namespace quorvel {

Rocket::Rocket(App& app, Layers& layers, Blade& ammo) : app_(app), layers_(layers), ammo_(ammo) {}

Rocket::~Rocket() { stop(); }

void Rocket::launch(double angleDegrees, double firingXScale) {
  auto ammo = ammo_.self();
  // The smoke trail, one puff a frame while it flies.
  trail_ = app_.engine.frameListeners().add(ammo, [this](double) { trail(); });
  // The flame.
  if (auto flame = std::dynamic_pointer_cast<qv::Sprite>(ammo_.layer(5))) flame->play();
  // The flight: a straight line of one and a half screens; a fired saw spins as it goes.
  const qv::Vec2 to = ammo->position() + getPower(angleDegrees, app_.env.H * kRangeScreens);
  qv::TweenProps props{.x = to.x, .y = to.y};
  if (!ammo_.isRocket) props.rotation = kSpinTurns * firingXScale;
  flight_ = app_.engine.transitions().to(ammo, props, {.timeMs = kFlightMs, .onComplete = [this] {
    // The tween has ended, so its id is cleared before stop, which would otherwise cancel it.
    flight_ = 0;
    stop();
    ammo_.sleep();  // an untouched flight ends quietly
  }});
}

void Rocket::trail() {
  auto background = layers_.background;
  if (!background) return;
  debris::puff(app_, *background, "eyeBigPupil", ammo_.position(), &ammo_);
}

// Clearing both ids makes repeated calls harmless, including the one from the destructor.
void Rocket::stop() {
  if (flight_) app_.engine.transitions().cancel(flight_);
  flight_ = 0;
  if (trail_) app_.engine.frameListeners().remove(trail_);
  trail_ = 0;
}

void Rocket::explode() {
  if (exploded_) return;
  // Set before anything else so that a second contact does not burst again.
  exploded_ = true;
  stop();
  const qv::Vec2 at = ammo_.position();
  debris::shake(app_, layers_);
  app_.sounds.play("explosion0" + std::to_string(app_.engine.random().between(1, 2)));
  ammo_.isBlade = false;
  ammo_.laserKill = false;
  ammo_.isRocketAmmo = false;
  ammo_.ContactFlags::explode = false;
  const Layers& layers = layers_;
  if (layers.gui) debris::flash(app_, *layers.gui);
  if (layers.background) debris::burst(app_, *layers.background, at, {20, 100, 40});
  ammo_.sleep();
}

}  // namespace quorvel
