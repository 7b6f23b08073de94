/*
 * Turns touches and keys into launches of the character and its physics contacts into pickups,
 * burns, shreds and near misses. A press stores a tap point and launches from it; for some frames
 * afterwards reapplyLaunch() repeats the launch with upward speed only, until the finger lifts or
 * the window closes. computeLaunch() holds the arithmetic and touches no state. A launch is set
 * off by a hit-stop, which pauses physics and transitions but not timers. Delayed work goes
 * through after(), which drops it once destroy() has run.
 */
#include "game/gameplay/LaunchControl.h"

#include <algorithm>
#include <cmath>

#include "engine/display/RectShape.h"
#include "engine/display/Group.h"
#include "engine/physics/Body.h"
#include "engine/physics/ContactEvent.h"
#include "engine/physics/Physics.h"
#include "engine/services/Haptics.h"
#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/ContactFlags.h"
#include "game/gameplay/Death.h"
#include "game/gameplay/HitEffects.h"
#include "game/hazards/Blade.h"
#include "game/hazards/Hazard.h"
#include "game/presentation/Bzzt.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Sounds.h"
#include "game/state/GameVars.h"

namespace quorvel {

// Works from its arguments alone. The result's kind stays at its default when the tap is out of
// reach or when a reapplication finds the character too high; launch() then does nothing more.
LaunchResult computeLaunch(const LaunchTuning& t, const LaunchInput& in) {
  LaunchResult r;
  r.distance = distanceBetween(in.character, in.point);
  // Out of reach (only when taps must land near the character).
  if (!(r.distance < t.maxDis || !in.tap || t.allScreen)) return r;
  // Above this height a tap only makes a swoosh and a reapplication is dropped silently, so the
  // character cannot be driven up without end.
  if (in.characterY <= kSwooshY) {
    if (in.tap) r.kind = LaunchResult::Kind::Swoosh;
    return r;
  }
  // Distance counts up to 50 units; farther points add no power. The result is then held between
  // the scaled minimum and maximum.
  const double power = clamp(std::min(r.distance, 50.0) * t.speedMultiplier, t.minPower * t.m,
                             t.maxPower * t.m);
  // From the point towards the character: a tap below it pushes it up.
  const qv::Vec2 v = getPower(directionAngle(in.point, in.character), power);
  // Up is negative, so the maximum power is the lower bound. The factor grows with the frames
  // since the tap, 1.2 at frame 2 and 1.5 at frame 5, which can push the value past the limit
  // again and is why it is clamped once more.
  double vy = clamp(v.y, -t.maxYPower, -t.minYPower * t.m) * (1 + 0.1 * in.framesSinceTap);
  if (vy < -t.maxYPower) vy = -t.maxYPower;
  if (in.iPad) vy *= t.iPadMultiplier;
  // A tap replaces the computed vertical speed with a fixed one, so distance and angle shape only
  // the reapplications. Those keep the body's own sideways speed, while a tap takes the random
  // one.
  if (in.tap) vy = -t.firstTouchYPower;
  // The upward check after this compares negative speeds: a character at -900 offered -700 keeps
  // -900.
  const double vx = in.tap ? in.randomX : in.velocity.x;
  // Never slow down a character that already rises faster.
  if (in.velocity.y < vy) vy = in.velocity.y;
  r.kind = LaunchResult::Kind::Launch;
  r.velocity = {vx, vy};
  r.angularVelocity = 3 * vx;
  return r;
}

// The speed follows the total distance from the launch point, not the last movement. With factor
// 5, a finger 60 units to the right asks for 300 before the clamp.
double swipeSpeed(double touchX, double originX, double factor) {
  return clamp((touchX - originX) * factor, -LaunchControl::kMaxSwipeSpeed,
               LaunchControl::kMaxSwipeSpeed);
}

double gravityScaleAfter(const LaunchTuning& t, int launchCount) {
  return clamp(t.gravityStart + (launchCount - 1) * t.gravIncreasePerHit, 0, 1);
}

LaunchControl::LaunchControl(App& app, Gameplay& scene) : app_(app), scene_(scene) {}

LaunchControl::~LaunchControl() { destroy(); }

void LaunchControl::create() {
  const Env& env = app_.env;
  touchLayer_ = qv::newRect(env.W, env.H2);
  touchLayer_->name = "touchLayer";
  touchLayer_->setPosition(env.C.x, env.C.y);
  // The rectangle is not drawn, so hitTestable is what lets it go on receiving touches.
  touchLayer_->setVisible(false);
  touchLayer_->hitTestable = true;
  touchLayer_->setTouchHandler([this](qv::TouchEvent& e) {
    onTouch(e);
    return false;  // overlays and buttons below keep working
  });
  app_.engine.stage().insert(touchLayer_);
  if (env.Platform.simulator)
    keyListener_ = app_.engine.input().addKeyListener([this](const qv::KeyEvent& e) { return onKey(e); });
}

// Can run more than once, as the destructor calls it too: each resource is tested and then
// cleared. The touch and key handlers capture this, so they have to be removed before the object
// goes.
void LaunchControl::destroy() {
  if (touchLayer_) touchLayer_->removeSelf();
  touchLayer_.reset();
  if (keyListener_) app_.engine.input().removeKeyListener(keyListener_);
  keyListener_ = 0;
  // A hit-stop cut short by the teardown must not leave the next scene frozen.
  if (hitStops_ > 0) {
    app_.engine.transitions().resumeAll();
    app_.gameVars.physicsPause = false;
    hitStops_ = 0;
  }
  alive_ = std::make_shared<bool>(true);  // delayed work of this creation finds it gone
}

double LaunchControl::now() const { return app_.engine.clock().nowMs(); }

// The callback runs only if alive_ is still the flag it was scheduled under, which is what lets
// callers capture this.
void LaunchControl::after(double ms, std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  app_.engine.timers().after(ms, [alive, fn = std::move(fn)] {
    if (alive.lock()) fn();
  });
}

CharacterBody* LaunchControl::character() const { return scene_.character(); }

// The character's position is relative to its parent group, while touches are in content
// coordinates. Converting it puts both in the same space for computeLaunch().
qv::Vec2 LaunchControl::characterOnScreen(const qv::DisplayObject& o) const {
  return o.parent() ? o.parent()->localToContent(o.position()) : o.position();
}

// The opposite conversion, for effects placed in the playfield. Without a live background layer
// the point is returned unchanged.
qv::Vec2 LaunchControl::toPlayfield(qv::Vec2 p) const {
  const auto& field = scene_.layers().background;
  return field && !field->isRemoved() ? field->contentToLocal(p) : p;
}

// --- touches ---

bool LaunchControl::onTouch(const qv::TouchEvent& e) {
  if (continueGrace_) return false;
  const LaunchTuning& t = scene_.launch();
  switch (e.phase) {
    case qv::TouchPhase::Began:
      // Recorded before the checks below, so that lifting the finger is handled even when this
      // press launched nothing.
      touchDown_ = true;
      if (dead_ || scene_.runNotStarted()) return false;
      framesSinceTap_ = 1;
      if (e.timeMs - lastTapMs_ < kTapGuardMs) return false;
      lastTapMs_ = e.timeMs;
      tapPoint_ = {e.x, e.y};
      launch(true);
      return false;
    case qv::TouchPhase::Moved:
      // A swipe steers only during the first frames after a tap and only once a launch has set the
      // origin. It replaces the sideways speed and keeps the vertical one.
      if (touchDown_ && framesSinceTap_ <= t.swipeFrames && swipeOrigin_) {
        if (CharacterBody* c = character()) {
          if (qv::Body* body = c->physicsBody()) {
            qv::Vec2 v = body->linearVelocity();
            body->setLinearVelocity(swipeSpeed(e.x, *swipeOrigin_, t.swipeMultiplier), v.y);
          }
        }
      }
      return false;
    case qv::TouchPhase::Ended:
    case qv::TouchPhase::Cancelled:
      if (touchDown_) {
        // Lifting the finger ends the reapplications at once, so a short tap gives a lower launch
        // than a held one.
        bounceReapply_ = false;
        swipeOrigin_.reset();
        touchDown_ = false;
      }
      return false;
  }
  return false;
}

bool LaunchControl::onKey(const qv::KeyEvent& e) {
  const bool up = e.keyName == "up", right = e.keyName == "right", left = e.keyName == "left";
  if (!up && !right && !left) return false;
  if (e.phase == qv::KeyPhase::Up) {
    keyHeld_ = false;
    return true;
  }
  CharacterBody* c = character();
  if (!c) return true;
  // The point is put on the character itself, so the yHitArea added in launch() is what separates
  // the two.
  tapPoint_ = characterOnScreen(*c);
  // Only the first down event of a held key is a tap; repeated ones count as reapplications until
  // the key is released.
  const bool tap = !keyHeld_;
  keyHeld_ = true;
  launch(tap);
  if (right || left) {
    if (qv::Body* body = c->physicsBody()) {
      qv::Vec2 v = body->linearVelocity();
      body->setLinearVelocity(right ? kKeySideSpeed : -kKeySideSpeed, v.y);
    }
  }
  return true;
}

// --- the launch ---

void LaunchControl::launch(bool tap) {
  CharacterBody* c = character();
  // A shredded character has noBounce set and can no longer be launched.
  if (!c || c->noBounce) return;
  qv::Body* body = c->physicsBody();
  if (!body) return;
  const LaunchTuning& t = scene_.launch();
  scene_.prepareForLaunch();
  c->setSensor(false);
  // checkFallOff() ignores a character until this is set, so one that was never launched is not
  // killed for being below the screen.
  c->isActive = true;

  // The stored point itself climbs, so every launch made from it reaches a little higher.
  tapPoint_.y += t.yHitArea;
  LaunchInput in;
  in.character = characterOnScreen(*c);
  in.characterY = c->y();
  in.point = tapPoint_;
  in.velocity = body->linearVelocity();
  in.tap = tap;
  in.framesSinceTap = framesSinceTap_;
  in.iPad = app_.env.Platform.iPad;
  const int rx = static_cast<int>(t.randomXSpeed);
  // The range is whole numbers, so randomXSpeed loses its fraction: 30.8 gives -30 to 30.
  in.randomX = tap ? app_.engine.random().between(-rx, rx) : 0;
  const LaunchResult r = computeLaunch(t, in);

  if (r.kind == LaunchResult::Kind::None) return;
  HitEffects& fx = scene_.layers().effects();
  if (r.kind == LaunchResult::Kind::Swoosh) {
    fx.impactFlash(toPlayfield(tapPoint_), false);
    app_.sounds.play("swoosh0" + std::to_string(app_.engine.random().between(1, 5)));
    return;
  }
  if (tap && app_.env.gameSettings.vibration) app_.bzzt.bzzt(2);
  body->setLinearVelocity(r.velocity.x, r.velocity.y);
  body->setAngularVelocity(r.angularVelocity);
  if (tap) launchProper(*c, tapPoint_, r.velocity);
  else ++reapplications_;
}

void LaunchControl::launchProper(CharacterBody& c, qv::Vec2 point, qv::Vec2 velocity) {
  GameVars& vars = app_.gameVars;
  qv::Random& random = app_.engine.random();
  HitEffects& fx = scene_.layers().effects();
  const qv::Vec2 fieldPoint = toPlayfield(point);

  // Kept in screen coordinates, because the swipe compares it with the raw touch position.
  swipeOrigin_ = point.x;
  if (Death* d = scene_.death()) d->musicReturn();
  scene_.tapLaunched();  // spotlight, choir, run state
  // The intro movement has to stop or it would go on moving the launched character. Clearing the
  // handle also ends its protection, since blade contacts are ignored while it is set.
  if (c.introTransition) app_.engine.transitions().cancel(c.introTransition);
  c.introTransition = 0;
  fx.speedLines(fieldPoint, directionAngle(velocity));
  c.angel(false);
  c.active = true;

  // Counted before the gravity is set and the sequence test is made: both expect this launch to be
  // included.
  ++launchCount_;
  scene_.sampleSkill();
  if (vars.updatePlayerSkill) vars.updatePlayerSkill();
  c.setGravityScale(gravityScaleAfter(scene_.launch(), launchCount_));
  // The first launch of the creation, or the first after a continue, starts the patterns.
  if (launchCount_ == 1 || !vars.gameActive) scene_.requestSequence();
  // Set only after the test above, which needs the old value. Until it is true, body contacts have
  // no effect.
  vars.gameActive = true;

  qv::PlayOptions hit;
  hit.channel = Sounds::kHitChannel;
  app_.sounds.play("ballHit0" + std::to_string(random.between(1, 3)), hit);

  // Squash and stretch around a short freeze of the moment.
  const double size = vars.playerSize;
  // The scale goes from 1.5 through 0.75 to 1 times the size. At size 0.8 that is 1.2 during the
  // freeze, then 0.6 and finally 0.8.
  c.setScale(1.5 * size);
  const qv::Vec2 mid{(fieldPoint.x + c.x()) / 2, (fieldPoint.y + c.y()) / 2};
  std::weak_ptr<qv::DisplayObject> weak = c.shared_from_this();
  // The recoil and the particles wait for the follow-up because transitions are paused until then.
  // The speed lines were started earlier and stand still through the freeze.
  hitStop(kLaunchHitStopMs, [this, weak, size, mid] {
    auto obj = weak.lock();
    if (!obj || obj->isRemoved()) return;
    auto& tr = app_.engine.transitions();
    std::weak_ptr<qv::DisplayObject> w = obj;
    tr.to(obj, {.xScale = 0.75 * size, .yScale = 0.75 * size},
          {.timeMs = 100, .easing = qv::Easing::OutBounce, .onComplete = [this, w, size] {
             if (auto o = w.lock())
               app_.engine.transitions().to(o, {.xScale = size, .yScale = size},
                                            {.timeMs = 400, .easing = qv::Easing::OutBounce});
           }});
    scene_.layers().effects().particleBurst(mid);
  });

  // The shake is driven by timers, so the playfield trembles even while the hit-stop holds
  // everything else.
  fx.shake();
  c.blink();
  if (random.between(1, 2) == 1) c.jump();
  fx.impactFlash(fieldPoint, true);
  // Opens the window in which reapplyLaunch() repeats this launch.
  bounceReapply_ = true;
  if (random.between(1, 6) == 1) {
    qv::Vec2 off = getPower(random.between(1, 360), random.between(1, 200));
    fx.juiceSplat(qv::Vec2{c.x() + off.x, c.y() + off.y}, random.between(2, 7) / 10.0, true);
  }
}

// --- per frame ---

void LaunchControl::checkFallOff() {
  CharacterBody* c = character();
  if (c && c->isActive && c->y() > app_.env.H && c->killObject) c->killObject();
}

// Meant to run once a frame, as it counts the frames itself. A tap sets the count to 1, so with
// bounceFrames at 5 the launch is repeated at 2, 3, 4 and 5, and the next frame closes the window.
void LaunchControl::reapplyLaunch() {
  const LaunchTuning& t = scene_.launch();
  ++framesSinceTap_;
  if (bounceReapply_ && framesSinceTap_ <= t.bounceFrames) launch(false);
  if (framesSinceTap_ > t.bounceFrames) bounceReapply_ = false;
}

// --- the hit-stop ---

void LaunchControl::hitStop(double ms, std::function<void()> followUp) {
  // Stops are counted because they can overlap, and only the last to end resumes the game. Two 40
  // ms stops begun at 0 and 20 ms hold it until 60 ms, though the first one's follow-up runs at
  // 40.
  ++hitStops_;
  app_.gameVars.physicsPause = true;
  app_.engine.physics().pause();
  app_.engine.transitions().pauseAll();
  // Timers keep running through a hit-stop: this one ends it.
  after(ms, [this, followUp = std::move(followUp)] {
    if (hitStops_ > 0 && --hitStops_ == 0) {
      app_.engine.transitions().resumeAll();
      app_.gameVars.physicsPause = false;
      app_.engine.physics().start();
    }
    if (followUp) followUp();
  });
}

// --- lives ---

void LaunchControl::characterPlaced(bool continuing) {
  dead_ = false;
  if (!continuing) return;
  // During the grace period onTouch() ignores every touch, so one left over from the continue
  // screen does not launch the character.
  continueGrace_ = true;
  after(kContinueGraceMs, [this] { continueGrace_ = false; });
}

void LaunchControl::installContacts(CharacterBody& c) {
  if (qv::Body* body = c.physicsBody()) {
    body->setCollisionHandler([this](const qv::ContactEvent& e) { onBodyContact(e); });
    body->setPreCollisionHandler([this](qv::PreContact& p) { onPreContact(p); });
  }
  if (qv::Body* skim = c.skimmerBody())
    skim->setCollisionHandler([this](const qv::ContactEvent& e) { onSkimmerContact(e); });
}

// --- contacts ---

void LaunchControl::onPreContact(qv::PreContact& p) {
  auto* c = dynamic_cast<CharacterBody*>(p.self);
  // Lowers the bounce of this contact so that star man hardly rebounds from what he touches.
  if (c && c->starMan) p.setBounce(0.1);
}

void LaunchControl::onBodyContact(const qv::ContactEvent& e) {
  auto* c = dynamic_cast<CharacterBody*>(e.self);
  if (!c || c->destroyed()) return;
  ContactFlags* f = contactFlagsOf(e.other);
  GameVars& vars = app_.gameVars;
  qv::Random& random = app_.engine.random();
  // Star man passes through everything but what it collects.
  if (c->starMan && !(f && (f->isPowerUp || f->score))) return;
  if (!vars.gameActive || !f) return;

  if (f->virginAnvil) {
    f->virginAnvil = false;
    app_.sounds.play("anvilHit0" + std::to_string(random.between(1, 2)));
  }
  if (f->isPowerUp) {
    // Flags are cleared as they are used, here and for the anvil and the laser, so repeated
    // contacts with the same object count once. The pickup itself runs 1 ms later, outside the
    // contact callback, if the bubble still exists.
    f->isPowerUp = false;
    std::weak_ptr<qv::DisplayObject> bubble = e.other->shared_from_this();
    after(1, [bubble] {
      auto b = bubble.lock();
      if (!b || b->isRemoved()) return;
      if (ContactFlags* bf = contactFlagsOf(b.get()); bf && bf->got) bf->got();
    });
  }
  if (f->laserSurvive) {
    f->laserSurvive = false;
    ++vars.lasersSurvived;
  }

  // A blade is never "any other lethal body": during the intro float it passes harmlessly.
  if (f->laserKill) burn(*c, e);
  else if (f->isBlade) {
    if (!f->isRag && !c->introTransition) bladeHit(*c, e);
  } else if (f->kills) {
    if (c->killObject) c->killObject();
    if (Death* d = scene_.death()) d->takeSnapshot(30);
  }

  // The character may be gone by now (a lethal contact); a pickup still counts once.
  if (f->score) {
    if (!c->destroyed()) c->positive();
    scene_.addPoints(f->score);
    if (f->got) f->got();
    // Zeroing the score is what keeps a second contact from paying again.
    f->score = 0;
  }
}

// Expects a body whose flags exist, as onBodyContact() has checked. The bonus is given at once,
// while the explosion and the charring wait 1 ms.
void LaunchControl::burn(CharacterBody& c, const qv::ContactEvent& e) {
  ContactFlags* f = contactFlagsOf(e.other);
  if (f->actualLaser) {
    f->actualLaser = false;
    // A laser of this kind burns once; later contacts with it no longer reach this method.
    f->laserKill = false;
  }
  Death* death = scene_.death();
  if (death) death->musicStop();
  scene_.layers().effects().impactCross(c.position());
  std::weak_ptr<qv::DisplayObject> other = e.other->shared_from_this();
  std::weak_ptr<qv::DisplayObject> self = c.shared_from_this();
  after(1, [this, other, self] {
    auto o = other.lock();
    auto s = std::dynamic_pointer_cast<CharacterBody>(self.lock());
    if (o && !o->isRemoved()) {
      ContactFlags* of = contactFlagsOf(o.get());
      if (of && of->explode) {
        if (Hazard* h = hazardOf(o.get())) h->explode();
        // Moved far above the screen before fry() below, so the charred character starts from
        // there.
        if (s && !s->destroyed()) s->setY(-400);
      }
    }
    // A character already charred does not burn twice.
    if (s && !s->destroyed() && !s->burned) {
      s->fry();
      if (Death* d = scene_.death()) d->takeSnapshot(110);
    }
  });
  if (death) death->deathBonus();
}

void LaunchControl::bladeHit(CharacterBody& c, const qv::ContactEvent& e) {
  ContactFlags* f = contactFlagsOf(e.other);
  Death* death = scene_.death();
  HitEffects& fx = scene_.layers().effects();
  Blade* blade = bladeOf(e.other);
  // A blade that is not main gives a bonus here and a second one below if it kills; a main blade
  // gives none.
  if (!f->isMain && death) death->deathBonus();
  c.deadEyes();
  if (death) death->musicStop();
  if (f->kills) {
    fx.impactCross(c.position());
    if (!f->isMain && death) death->deathBonus();
    // The blade is told before the character is killed, while the character's data is still at
    // hand.
    if (blade) blade->kill(c.data);
    if (c.killObject) c.killObject();
  } else {
    fx.impactCross(c.position());
    const double t = now();
    // One pass through a blade can report several contacts, and the guard lets just one of them
    // shred. The sounds, splats and skimBlades change would otherwise repeat.
    if (t - lastShredMs_ > kContactGuardMs) {
      // Nine lower splats: one now and two more every 10 ms, four times.
      fx.juiceSplat(std::nullopt, 1.0, false);
      for (int i = 1; i <= 4; ++i)
        after(10.0 * i, [this] {
          scene_.layers().effects().juiceSplat(std::nullopt, 1.0, false);
          scene_.layers().effects().juiceSplat(std::nullopt, 1.0, false);
        });
      // From here launch() refuses the character, so it can only fall until checkFallOff() ends
      // it.
      c.noBounce = true;
      c.negative();
      --app_.gameVars.skimBlades;  // the knock is not a near miss
      if (blade) blade->kill(c.data);
      if (qv::Body* body = c.physicsBody()) body->setAngularVelocity(kShredSpin);
      fx.particleBurst(c.position());
      app_.sounds.play("shred0" + std::to_string(app_.engine.random().between(1, 2)));
      lastShredMs_ = t;
    }
  }
  vibrate();
  if (death) death->takeSnapshot(30);
}

void LaunchControl::onSkimmerContact(const qv::ContactEvent& e) {
  auto* zone = dynamic_cast<SkimZone*>(e.self);
  std::shared_ptr<CharacterBody> c = zone ? zone->owner.lock() : nullptr;
  if (!c || c->destroyed()) return;
  ContactFlags* f = contactFlagsOf(e.other);
  // Near misses count only for blades, not rockets, and not while the intro movement still runs.
  if (!f || !f->isBlade || c->introTransition || f->isRocket) return;
  const double t = now();
  // One timer serves all blades, so two passed within the guard time give a single near miss.
  if (t - lastSkimMs_ <= kContactGuardMs) return;
  lastSkimMs_ = t;
  qv::Random& random = app_.engine.random();
  std::weak_ptr<CharacterBody> weak = c;
  after(10, [weak] {
    auto ch = weak.lock();
    if (ch && !ch->destroyed() && ch->hat) ch->detachHat();
  });
  // A rag gives a soft sound and stops here, without a near miss or juice.
  if (f->isRag) {
    app_.sounds.play("buff0" + std::to_string(random.between(1, 2)));
    return;
  }
  if (Blade* blade = bladeOf(e.other)) blade->skim(c->data);
  if (e.phase == qv::ContactPhase::Began) {
    app_.sounds.play("shred0" + std::to_string(random.between(1, 4)) + "Dry");
    c->negative();
  }
  HitEffects& fx = scene_.layers().effects();
  fx.juiceSplat(c->position(), random.between(2, 7) / 10.0, true);
  fx.particleBurst(c->position());
}

void LaunchControl::vibrate() {
  // Needs the player's setting and a real device. The haptics service may be absent or
  // unavailable, and then nothing happens.
  if (!app_.env.gameSettings.vibration || app_.env.Platform.simulator) return;
  qv::Haptics* h = app_.services().haptics.get();
  if (h && h->available()) h->impact();
}

}  // namespace quorvel
