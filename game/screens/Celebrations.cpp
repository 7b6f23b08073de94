/*
 * Animates fireworks and sparkles with chained transitions and timers. A firework goes through
 * stages: the rocket rises, a short fuse burns, then rings of stars fly out with a flash, and each
 * star flickers and falls. The callbacks share a Burst that counts the rocket and the stars, and
 * the group is removed when it reaches 0. Display objects are captured weakly, since a screen may
 * take them away between two stages. A sparkle is a single drift that removes itself.
 */
#include "game/screens/Celebrations.h"

#include <cmath>
#include <numbers>

#include "engine/display/Display.h"
#include "engine/display/RectShape.h"
#include "engine/display/Sprite.h"
#include "game/app/App.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/Layers.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"

namespace quorvel {
namespace {


// Degrees turn from +x towards +y, and y grows downwards: 0 lies to the right and 90 straight
// below.
qv::Vec2 along(qv::Vec2 from, double degrees, double distance) {
  const double r = degrees * std::numbers::pi / 180.0;
  return {from.x + std::cos(r) * distance, from.y + std::sin(r) * distance};
}

// Adds a number from 01 to 03, as in "fireworkLaunch02".
std::string variant(App& app, const std::string& base) {
  return base + "0" + std::to_string(app.engine.random().between(1, 3));
}

// The fireworks group goes once its rocket and every star have gone.
struct Burst {
  // Weak, so that callbacks still waiting do not keep a removed group alive.
  std::weak_ptr<qv::Group> group;
  int live = 0;
  void done() {
    if (--live > 0) return;
    if (auto g = group.lock()) g->removeSelf();
  }
};

void fall(App& app, const std::shared_ptr<qv::DisplayObject>& star, double flightMs,
          const std::shared_ptr<Burst>& burst) {
  auto& timers = app.engine.timers();
  std::weak_ptr<qv::DisplayObject> weak = star;
  // Repeats without end, so the fall's completion has to cancel it by its id.
  const qv::Timers::Id flicker = timers.after(
      star, Fireworks::kFlickerMs,
      [weak] {
        if (auto s = weak.lock()) s->setVisible(!s->isVisible());
      },
      qv::Timers::kForever);
  const double drop = app.engine.random().between(Fireworks::kMinFall, Fireworks::kMaxFall);
  App* a = &app;
  // Starts slowly and speeds up like a real fall. The duration follows the star's outward flight,
  // so a star that flew longer also falls longer.
  app.engine.transitions().to(
      star, {.y = star->y() + drop},
      {.delayMs = Fireworks::kFallDelayMs,
       .timeMs = flightMs * Fireworks::kFallTimeFactor,
       .easing = qv::Easing::InQuad,
       .onComplete = [a, weak, flicker, burst] {
         a->engine.timers().cancel(flicker);
         if (auto s = weak.lock()) s->removeSelf();
         burst->done();
       }});
}

void ring(App& app, qv::Group& group, qv::Vec2 at, int k, const std::shared_ptr<Burst>& burst) {
  auto& random = app.engine.random();
  // One random base for the whole ring keeps the stars evenly spaced 36 degrees apart while
  // turning each ring differently.
  const int base = random.between(1, 360);
  const int speed = random.between(1, 2);
  for (int i = 1; i <= Fireworks::kStarsPerRing; ++i) {
    auto star = app.spriteManager.getSprite("fireworkStar");
    star->name = "fireworkStar";
    star->setPosition(at.x, at.y);
    // Begins as a thin sliver and grows during the flight to an equal scale both ways, from 0.5 to
    // 1.0 in steps of 0.1.
    star->setScale(0.05, 0.5);
    star->setRotation(random.between(1, 360));
    group.insert(star);
    // Higher rings reach farther and speed doubles the reach: ring 1 ends 61 to 80 units out at
    // speed 1, and 122 to 160 at speed 2.
    const double distance = ((k + 5) * 10 + random.between(1, 20)) * speed;
    const qv::Vec2 end = along(at, base + 36.0 * i, distance);
    const double scale = random.between(5, 10) / 10.0;
    const double turn = random.between(-360, 720);
    const double flightMs = random.between(Fireworks::kMinFlightMs, Fireworks::kMaxFlightMs);
    // Counted before the flight starts; the end of the star's fall takes it off again.
    ++burst->live;
    App* a = &app;
    std::weak_ptr<qv::DisplayObject> weak = star;
    app.engine.transitions().to(
        star, {.x = end.x, .y = end.y, .xScale = scale, .yScale = scale, .rotation = turn},
        {.timeMs = flightMs, .easing = qv::Easing::OutQuad, .onComplete = [a, weak, flightMs, burst] {
           if (auto s = weak.lock(); s && !s->isRemoved()) fall(*a, s, flightMs, burst);
         }});
  }
}

}  // namespace

// Null when the player has switched flashes off, so callers must not rely on a result. Otherwise a
// white rectangle covers the view until its timer removes it.
std::shared_ptr<qv::DisplayObject> celebrationFlash(App& app, qv::Group& top) {
  if (!app.env.gameSettings.flashes) return nullptr;
  const Env& env = app.env;
  auto white = qv::newRect(env.W * Fireworks::kFlashSize, env.H * Fireworks::kFlashSize);
  white->name = "celebrationFlash";
  white->setFillColor(1.f, 1.f, 1.f, 1.f);
  white->setAlpha(Fireworks::kFlashAlpha);
  white->setPosition(env.C.x, env.C.y);
  top.insert(white);
  std::weak_ptr<qv::DisplayObject> weak = white;
  app.engine.timers().after(white, Fireworks::kFlashMs, [weak] {
    if (auto w = weak.lock()) w->removeSelf();
  });
  return white;
}

std::shared_ptr<qv::Group> Fireworks::create(App& app, HitEffects* effects, bool centred) {
  const Env& env = app.env;
  auto& random = app.engine.random();
  qv::Vec2 at;
  // The middle 30 percent of the width: 112 to 208 on a view 320 wide.
  at.x = centred ? env.C.x
                 : random.between(static_cast<int>(std::lround(0.35 * env.W)),
                                  static_cast<int>(std::lround(0.65 * env.W)));
  // Taken from the centre's height, not the full height, so bursts stay in the upper part: with
  // the centre at 240, y lies between 60 and 120.
  at.y = random.between(static_cast<int>(std::lround(0.25 * env.C.y)),
                        static_cast<int>(std::lround(0.5 * env.C.y)));
  const double angle = centred ? 90 : random.between(45, 125);

  auto group = std::make_shared<qv::Group>();
  group->name = "fireworks";
  app.engine.display().stage().insert(group);

  app.sounds.play(variant(app, "fireworkLaunch"));
  auto rocket = app.spriteManager.getSprite("firework");
  rocket->name = "firework";
  rocket->setAnchor(0.5, 0);  // hangs from its top edge
  // The image points straight up unrotated, so a path of 90 degrees needs no turn and one of 45
  // needs -45.
  rocket->setRotation(angle - 90);
  // One view height away from the burst along the path; at 90 degrees with a height of 480, a
  // burst at y 100 starts from y 580.
  const qv::Vec2 start = along(at, angle, env.H);
  rocket->setPosition(start.x, start.y);
  group->insert(rocket);

  auto burst = std::make_shared<Burst>();
  burst->group = group;
  burst->live = 1;  // the rocket
  App* a = &app;
  std::weak_ptr<qv::Group> weakGroup = group;
  std::weak_ptr<qv::DisplayObject> weakRocket = rocket;
  // effects is a plain pointer that may dangle by the time the fuse ends; this token tells whether
  // it may still be used. It stays expired when no effects are given.
  std::weak_ptr<const void> effectsAlive;
  if (effects) effectsAlive = effects->liveness();
  app.engine.transitions().to(
      rocket, {.x = at.x, .y = at.y},
      {.timeMs = kRiseMs, .easing = qv::Easing::OutExpo,
       .onComplete = [a, effects, effectsAlive, at, weakGroup, weakRocket, burst] {
         auto r = weakRocket.lock();
         if (!r || r->isRemoved()) return;
         r->setScale(r->xScale() * 2, r->yScale() * 2);
         a->engine.timers().after(r, kFuseMs, [a, effects, effectsAlive, at, weakGroup, weakRocket,
                                               burst] {
           auto g = weakGroup.lock();
           if (!g || g->isRemoved()) return;
           a->sounds.play(variant(*a, "fireworkExplode"));
           if (auto rk = weakRocket.lock()) rk->removeSelf();
           // The scene's effects may be gone (the panel or screen outlived its creation).
           if (effects && !effectsAlive.expired()) effects->shake();
           // The rocket's share is still counted here, so the total cannot drop to 0 while the
           // stars are being added.
           for (int k = 1; k <= kRings; ++k) ring(*a, *g, at, k, burst);
           celebrationFlash(*a, *g);
           burst->done();  // the rocket's share
         });
       }});
  return group;
}

std::shared_ptr<qv::DisplayObject> Sparkle::emit(App& app, qv::Group& parent, qv::Vec2 at,
                                                 const SparkleLook& look) {
  auto& random = app.engine.random();
  const double direction = random.between(1, 360);
  const double distance = random.between(look.minDistance, look.maxDistance);
  const int drift = random.between(0, look.maxDrift);
  // Checked before the sprite is made, so nothing has to be undone; the three random numbers are
  // used up all the same.
  if (drift == 0) return nullptr;  // it would end as it begins

  auto sparkle = app.spriteManager.getAnimation(
      {{"sparkleFrame01", "sparkleFrame02"}, kCycleMs, 0});
  sparkle->name = "sparkle";
  const qv::Vec2 p = along(at, direction, distance);
  sparkle->setPosition(p.x, p.y);
  parent.insert(sparkle);

  // Time grows with distance, so the average speed stays the same: at 20 ms a unit, a drift of 10
  // takes 200 ms, and the second frame appears after 50.
  const double timeMs = look.msPerUnit * drift;
  std::weak_ptr<qv::DisplayObject> weak = sparkle;
  app.engine.timers().after(sparkle, timeMs / 4, [weak] {
    if (auto s = weak.lock())
      if (auto* sprite = dynamic_cast<qv::Sprite*>(s.get())) sprite->setFrame(2);
  });
  // Same direction, measured again from the centre, so the sparkle moves straight outwards.
  const qv::Vec2 end = along(at, direction, distance + drift);
  app.engine.transitions().to(sparkle, {.x = end.x, .y = end.y},
                              {.timeMs = timeMs, .easing = qv::Easing::InOutQuad,
                               .onComplete = [weak] {
                                 if (auto s = weak.lock()) s->removeSelf();
                               }});
  return sparkle;
}

std::shared_ptr<qv::DisplayObject> Sparkle::create(App& app, Layers& layers, qv::Vec2 at) {
  // Without a built background layer there is nowhere to put a sparkle, so none is made.
  if (!layers.built() || !layers.background) return nullptr;
  return emit(app, *layers.background, at);
}

}  // namespace quorvel
