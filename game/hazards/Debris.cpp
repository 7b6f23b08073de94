/*
 * Draws the short-lived bits of smoke and explosions. Both puff and burst place sprites in the
 * caller's layer and hand them to riseAndGo, puff at once and burst when the outward flight has
 * ended; flash uses a timer instead, and shake passes the jolt to the scene's hit effects. The
 * callbacks hold weak pointers, so a piece that has already been freed is skipped.
 */
#include "game/hazards/Debris.h"

#include "engine/display/Group.h"
#include "engine/display/RectShape.h"
#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/gameplay/HitEffects.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/SpriteManager.h"

namespace quorvel::debris {

namespace {

// Rises by 1..30 units and shrinks to 0.01 over 400..1000 ms, then goes.
void riseAndGo(App& app, const std::shared_ptr<qv::DisplayObject>& dot) {
  qv::Random& random = app.engine.random();
  const double rise = random.between(1, 30);
  const double ms = random.between(400, 1000);
  std::weak_ptr<qv::DisplayObject> weak = dot;
  // y grows downwards, so taking rise away moves the dot up the screen.
  app.engine.transitions().to(dot, {.y = dot->y() - rise, .xScale = 0.01, .yScale = 0.01},
                              {.timeMs = ms, .onComplete = [weak] {
                                 if (auto d = weak.lock()) d->removeSelf();
                               }});
}

}  // namespace

void puff(App& app, qv::Group& layer, const std::string& frame, qv::Vec2 at,
          qv::DisplayObject* front) {
  qv::Random& random = app.engine.random();
  auto dot = app.spriteManager.getSprite(frame);
  dot->name = "smoke";
  const qv::Vec2 off = getPower(random.between(1, 360), random.between(1, 7));
  dot->setPosition(at.x + off.x, at.y + off.y);
  dot->setScale(random.between(5, 10) / 10.0);
  layer.insert(dot);
  // The new puff has just been added over what was in the layer, so the smoking object is lifted
  // again, but only when it is a direct child of this layer.
  if (front && front->parent() == &layer) front->toFront();
  riseAndGo(app, dot);
}

void burst(App& app, qv::Group& layer, qv::Vec2 at, const DebrisRecipe& recipe) {
  qv::Random& random = app.engine.random();
  for (int i = 0; i < recipe.dots; ++i) {
    // With maxDistance 300 a dot lands 1 to 300 units away, in a random direction from its origin.
    const qv::Vec2 place = at + getPower(random.between(1, 360), random.between(1, recipe.maxDistance));
    double scale = random.between(5, recipe.maxScaleTenths) / 10.0;
    double burstMs = random.between(10, 50);
    // About one dot in three is small and slow instead: scale 0.5 and 100 ms of flight, against 10
    // to 50 ms for the rest.
    if (random.between(1, 3) == 1) {
      scale = 0.5;
      burstMs = 100;
    }
    auto dot = app.spriteManager.getSprite("eyeBigPupil");
    dot->name = "debris";
    dot->setPosition(at.x, at.y);
    dot->setScale(scale);
    layer.insert(dot);
    std::weak_ptr<qv::DisplayObject> weak = dot;
    App* a = &app;
    app.engine.transitions().to(dot, {.x = place.x, .y = place.y},
                                {.timeMs = burstMs, .easing = qv::Easing::OutQuad,
                                 .onComplete = [a, weak] {
                                   // A dot removed in mid-flight must not start a second
                                   // transition.
                                   if (auto d = weak.lock(); d && !d->isRemoved()) riseAndGo(*a, d);
                                 }});
  }
}

void flash(App& app, qv::Group& top) {
  if (!app.env.gameSettings.flashes) return;
  const Env& env = app.env;
  auto white = qv::newRect(env.W * 1.3, env.H * 1.3);
  white->name = "explosionFlash";
  white->setFillColor(1.f, 1.f, 1.f, 1.f);
  white->setAlpha(0.5);
  white->setPosition(env.C.x, env.C.y);
  top.insert(white);
  std::weak_ptr<qv::DisplayObject> weak = white;
  app.engine.timers().after(white, 100, [weak] {
    if (auto w = weak.lock()) w->removeSelf();
  });
}

void shake(App& app, Layers& layers) {
  (void)app;
  // A jolt that ends where it began: a lone frame of the tremor would leave the playfield
  // offset until the next one.
  layers.effects().shake();
}

}  // namespace quorvel::debris
