/*
 * Launches a rocket that flies to a point, bursts into two rings of stars under a white flash, and
 * clears itself away. create() chains each stage from the end of the one before: flight, a short
 * pause, then sound, flash and rings. Callbacks hold weak pointers and give up when their object
 * is gone, but they capture the App by reference, so it must outlive them.
 */
#include "game/screens/Fireworks.h"

#include <cmath>
#include <memory>

#include "engine/display/Group.h"
#include "engine/display/RectShape.h"
#include "game/app/App.h"
#include "game/presentation/Helpers.h"

namespace quorvel {

void celebrationFlash(App& app, double ms) {
  if (!app.env.gameSettings.flashes) return;
  const Env& env = app.env;
  auto flash = qv::newRect(env.W * 1.3, env.H * 1.3);
  flash->name = "flash";
  flash->setFillColor(1.f, 1.f, 1.f, 1.f);
  flash->setAlpha(0.5);
  flash->setPosition(env.C.x, env.C.y);
  app.engine.stage().insert(flash);
  // The callback holds the flash weakly, so if the stage drops it early there is nothing left to
  // remove and the callback does nothing.
  std::weak_ptr<qv::RectShape> weak = flash;
  app.engine.timers().after(flash, ms, [weak] {
    if (auto f = weak.lock()) f->removeSelf();
  });
}

namespace {

void burstRing(App& app, const std::shared_ptr<qv::Group>& group, qv::Vec2 at, int k) {
  qv::Random& random = app.engine.random();
  auto& tr = app.engine.transitions();
  // One random base turns the whole ring; steps of 36 degrees then spread the ten stars over the
  // full circle. The factor m is drawn once per ring, so it doubles the reach of the ring as a
  // whole.
  const double base = random.between(1, 360);
  const int m = random.between(1, 2);
  for (int i = 1; i <= Fireworks::kStarsPerRing; ++i) {
    auto star = app.spriteManager.getSprite("fireworkStar");
    star->setPosition(at.x, at.y);
    star->setScale(0.05, 0.5);
    star->setRotation(random.between(1, 360));
    group->insert(star);
    // Ring 1 with m = 1 reaches 61 to 80 units; ring 2 with m = 2 reaches 142 to 180.
    const double distance = ((k + 5) * 10 + random.between(1, 20)) * m;
    const qv::Vec2 off = getPower(base + 36.0 * i, distance);
    const double scale = random.between(5, 10) / 10.0;
    const double flightMs = random.between(100, 600);
    std::weak_ptr<qv::DisplayObject> weak = star;
    tr.to(star, {.x = at.x + off.x, .y = at.y + off.y, .xScale = scale, .yScale = scale,
                 .rotation = static_cast<double>(random.between(-360, 720))},
          {.timeMs = flightMs, .easing = qv::Easing::OutQuad, .onComplete = [&app, weak, flightMs] {
             auto s = weak.lock();
             if (!qv::alive(s)) return;
             // The flicker repeats without end, so it has to be cancelled when the fall finishes.
             app.engine.timers().after(s, Fireworks::kFlickerMs, [weak] {
               if (auto s2 = weak.lock()) s2->setVisible(!s2->isVisible());
             }, qv::Timers::kForever);
             const double fall = app.engine.random().between(50, 100);
             app.engine.transitions().to(
                 s, {.y = s->y() + fall},
                 {.delayMs = Fireworks::kFallAfterMs, .timeMs = 4 * flightMs, .easing = qv::Easing::InQuad,
                  .onComplete = [&app, weak] {
                    if (auto s3 = weak.lock()) {
                      app.engine.timers().cancelFor(s3);
                      s3->removeSelf();
                    }
                  }});
           }});
  }
}

}  // namespace

void Fireworks::create(App& app, bool centred, std::function<void()> shake) {
  const Env& env = app.env;
  qv::Random& random = app.engine.random();
  // A launch that is not centred bursts within the middle 30% of the width. The height is random
  // either way, from a quarter to a half of env.C.y.
  const qv::Vec2 at{centred ? env.C.x : static_cast<double>(random.between(static_cast<int>(0.35 * env.W),
                                                                          static_cast<int>(0.65 * env.W))),
                    static_cast<double>(random.between(static_cast<int>(0.25 * env.C.y), static_cast<int>(0.5 * env.C.y)))};
  const double angle = centred ? 90 : random.between(45, 125);
  app.sounds.play("fireworkLaunch0" + std::to_string(random.between(1, 3)));

  auto group = std::make_shared<qv::Group>();
  group->name = "fireworks";
  app.engine.stage().insert(group);
  auto rocket = app.spriteManager.getSprite("firework");
  rocket->setAnchor(0.5, 0);
  // An angle of 90 leaves the sprite unturned. The starting offset below uses the same angle, so
  // tilt and flight path come from one value.
  rocket->setRotation(angle - 90);
  const qv::Vec2 start = getPower(angle, env.H);
  rocket->setPosition(at.x + start.x, at.y + start.y);
  group->insert(rocket);
  std::weak_ptr<qv::Group> weakGroup = group;
  std::weak_ptr<qv::DisplayObject> weakRocket = rocket;
  app.engine.transitions().to(
      rocket, {.x = at.x, .y = at.y},
      {.timeMs = kFlightMs, .easing = qv::Easing::OutExpo, .onComplete = [&app, weakGroup, weakRocket, at, shake] {
         auto r = weakRocket.lock();
         if (!qv::alive(r)) return;
         r->setScale(2);
         app.engine.timers().after(r, kBangMs, [&app, weakGroup, weakRocket, at, shake] {
           auto g = weakGroup.lock();
           // Without a live group there is nowhere to put the stars, so sound, shake and flash are
           // skipped too.
           if (!qv::alive(g)) return;
           app.sounds.play("fireworkExplode0" + std::to_string(app.engine.random().between(1, 3)));
           if (auto r2 = weakRocket.lock()) r2->removeSelf();
           if (shake) shake();
           celebrationFlash(app, kFlashMs);
           for (int k = 1; k <= 2; ++k) burstRing(app, g, at, k);
           // The group goes once its stars have fallen (at most 100 + 600 + 100 + 2400 ms).
           app.engine.timers().after(g, 3300, [weakGroup] {
             if (auto g2 = weakGroup.lock()) g2->removeSelf();
           });
         });
       }});
}

}  // namespace quorvel
