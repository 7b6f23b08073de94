/*
 * Builds each effect from a few random draws, inserts it into one of the playfield's layers and
 * hands the rest of its life to the engine's timers and transitions. Those callbacks hold weak
 * pointers, so an effect whose layer has gone is skipped and not kept alive. The shakes differ:
 * they own no object and move the shared shakeGroup, which has to end at (0, 0). Both juice and
 * fly splats go through splat(), which ends by baking the picture into its layer. Nothing runs
 * unless attach() has supplied the app and the layers.
 */
#include "game/gameplay/HitEffects.h"

#include "engine/display/RectShape.h"
#include "engine/display/Snapshot.h"
#include "engine/display/Sprite.h"
#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/SpriteManager.h"

namespace quorvel {

namespace {

// Null when the object is not a Sprite. The callers then skip playback, and splat() bakes at once
// because no end of animation would come.
std::shared_ptr<qv::Sprite> sharedSprite(const std::shared_ptr<qv::DisplayObject>& o) {
  return std::dynamic_pointer_cast<qv::Sprite>(o);
}

// Removes the object after ms on the game clock; nothing happens once it is gone already.
void removeAfter(App& app, const std::shared_ptr<qv::DisplayObject>& object, double ms) {
  std::weak_ptr<qv::DisplayObject> weak = object;
  app.engine.timers().after(object, ms, [weak] {
    if (auto o = weak.lock()) o->removeSelf();
  });
}

}  // namespace

std::vector<std::string> HitEffects::splatFrames(int variant) {
  std::vector<std::string> frames;
  frames.reserve(kSplatFrames);
  for (int i = 0; i < kSplatFrames; ++i)
    frames.push_back("shareSplat0" + std::to_string(variant) + "_000" + zeroBasedNumber(i));
  return frames;
}

// 2 + 46 + 2 = 50 names. Repeating the third frame is what holds the full cross: spread evenly
// over 800 ms, each name lasts 16 ms and the held one 736 ms.
std::vector<std::string> HitEffects::impactCrossFrames() {
  std::vector<std::string> frames = {"impactXFrame01", "impactXFrame02"};
  frames.insert(frames.end(), 46, "impactXFrame03");
  frames.push_back("impactXFrame04");
  frames.push_back("impactXFrame05");
  return frames;
}

// Keeps plain pointers, so detach() has to run before the layers go. Any leftover tremor toggle
// and the once-a-life mark are cleared for the new creation.
void HitEffects::attach(App& app, Layers& layers) {
  app_ = &app;
  layers_ = &layers;
  frameShakeOn_ = false;
  crossShown_ = false;
}

// Both pointers are cleared together because the other methods test only app_ before they
// dereference layers_.
void HitEffects::detach() {
  app_ = nullptr;
  layers_ = nullptr;
}

void HitEffects::shake() {
  if (!app_ || !layers_->shakeGroup) return;
  auto group = layers_->shakeGroup;
  std::weak_ptr<qv::Group> weak = group;
  // The count is shared so that it carries over from one run of the callback to the next. The
  // callback captures the app and not this object, so it needs only the group to be alive.
  auto step = std::make_shared<int>(0);
  App* app = app_;
  app->engine.timers().after(group, kShakeStepMs, [app, weak, step] {
    auto g = weak.lock();
    if (!g) return;
    ++*step;
    if (*step % 2 == 1) {
      qv::Random& r = app->engine.random();
      const double length = r.between(kShakeMinLength, kShakeMaxLength);
      const qv::Vec2 v = getPower(r.between(1, 360), length);
      g->setPosition(v.x, v.y);
    } else {
      // Even steps restore the rest position, so kShakeSteps has to stay even: with 4 steps the
      // last, 120 ms after the call, is a restoring one. An odd count would leave the playfield
      // displaced.
      g->setPosition(0, 0);
    }
  }, kShakeSteps);
}

void HitEffects::frameShake() {
  if (!app_ || !layers_->shakeGroup) return;
  // The toggle makes every second call a restoring one, so a tremor stopped after an odd number of
  // calls is still offset until endTremor() runs.
  frameShakeOn_ = !frameShakeOn_;
  if (frameShakeOn_) {
    qv::Random& r = app_->engine.random();
    const double length = r.between(kFrameShakeMinLength, kFrameShakeMaxLength);
    const qv::Vec2 v = getPower(r.between(1, 360), length);
    layers_->shakeGroup->setPosition(v.x, v.y);
  } else {
    layers_->shakeGroup->setPosition(0, 0);
  }
}

void HitEffects::endTremor() {
  if (!app_ || !layers_->shakeGroup) return;
  frameShakeOn_ = false;
  layers_->shakeGroup->setPosition(0, 0);
}

void HitEffects::frameJolt() {
  if (!app_ || !layers_->shakeGroup) return;
  frameShake();
  if (!frameShakeOn_) return;  // this frame of a running tremor already put it back
  std::weak_ptr<qv::Group> group = layers_->shakeGroup;
  // The effects may be destroyed before the timer fires, so self is used only after this weak
  // pointer is found alive.
  std::weak_ptr<bool> alive = alive_;
  HitEffects* self = this;
  app_->engine.timers().after(layers_->shakeGroup, 1, [self, alive, group] {
    // Still this creation's effects and its shake layer, still offset by this jolt.
    if (alive.lock() && qv::alive(group.lock()) && self->frameShakeOn_) self->endTremor();
  });
}

void HitEffects::particleBurst(qv::Vec2 at) {
  if (!app_ || !layers_->foreground) return;
  App& app = *app_;
  qv::Random& r = app.engine.random();
  auto& tr = app.engine.transitions();
  const qv::Color juice =
      app.env.gameSettings.allBlood ? RuntimeSwitches::allBloodColor() : juice_;
  const int count = r.between(5, 10);
  for (int i = 0; i < count; ++i) {
    std::shared_ptr<qv::DisplayObject> p;
    // Six in ten particles are tinted with the juice; the rest keep the colours of their own
    // sprite.
    if (r.between(1, 10) <= 6) {
      p = app.spriteManager.getSprite("particle");
      p->setTint(juice);
    } else {
      p = app.spriteManager.getSprite("impactParticle");
    }
    p->name = "particle";
    layers_->foreground->insert(p);
    p->setScale(r.between(3, 7) / 10.0);
    // With 90 pointing down, 180 to 360 is the upper half circle, so no particle starts downwards.
    const double direction = r.between(180, 360);
    const double d = r.between(50, 200);
    const qv::Vec2 v = getPower(direction, d);
    p->setPosition(at.x, at.y);
    p->setRotation(direction);
    const double spin = r.between(-720, 720);
    // x and y run as separate transitions so that sideways drift spans both the rise and the fall.
    // With d = 100, x takes 600 ms while y rises for 200 ms and falls for 400 ms.
    tr.to(p, {.x = at.x + v.x, .rotation = direction + spin},
          {.timeMs = 6 * d, .easing = qv::Easing::OutQuad});
    std::weak_ptr<qv::DisplayObject> weak = p;
    tr.to(p, {.y = at.y + v.y},
          {.timeMs = 2 * d, .easing = qv::Easing::OutQuad, .onComplete = [&tr, weak, d] {
             auto o = weak.lock();
             if (!o) return;
             // The drop is measured from the peak: thrown straight up with d = 100, a particle
             // climbs to 100 above the hit and ends 200 below it. It is removed here because the x
             // transition ends at the same time.
             tr.to(o, {.y = o->y() + 300},
                   {.timeMs = 4 * d, .easing = qv::Easing::InQuad, .onComplete = [weak] {
                      if (auto q = weak.lock()) q->removeSelf();
                    }});
           }});
  }
}

void HitEffects::impactFlash(qv::Vec2 at, bool play) {
  if (!app_ || !layers_->background) return;
  App& app = *app_;
  auto flash = app.spriteManager.getAnimation(
      {{"impactFrame01", "impactFrame02", "impactFrame03"}, kImpactFlashMs, 1});
  flash->name = "impactFlash";
  flash->setPosition(at.x, at.y);
  flash->setRotation(app.engine.random().between(1, 360));
  layers_->background->insert(flash);
  auto sprite = sharedSprite(flash);
  if (play && sprite) sprite->play();
  else if (sprite) sprite->setFrame(1);
  // Removal rests on a timer in both cases, since a flash that is not played never reaches the end
  // of its animation.
  removeAfter(app, flash, play ? kImpactFlashPlayedMs : kImpactFlashMs);
}

void HitEffects::splat(std::optional<qv::Vec2> at, double scale, bool upper, const qv::Color& color,
                       bool juiceStyle) {
  // Both splat layers are required even though only one is used, so the choice below needs no
  // further check.
  if (!app_ || !layers_->splodges || !layers_->splodges3) return;
  App& app = *app_;
  qv::Random& r = app.engine.random();
  const int variant = r.between(1, 3);
  auto s = app.spriteManager.getAnimation({splatFrames(variant), kSplatMs, 1});
  s->name = "splat";
  s->setAlpha(kSplatAlpha);
  s->setTint(color);
  if (juiceStyle) {
    s->setScale(3 * scale);
    // Mirroring negates the scale just set, so it has to follow setScale().
    if (r.between(1, 2) == 1) s->setXScale(-s->xScale());
  }
  // The random point is drawn in whole units, from 1 to the screen's width and height.
  qv::Vec2 p = at ? *at
                  : qv::Vec2{static_cast<double>(r.between(1, static_cast<int>(app.env.W))),
                             static_cast<double>(r.between(1, static_cast<int>(app.env.H)))};
  const double length = r.between(1, 20);
  const qv::Vec2 v = getPower(r.between(1, 360), length);
  s->setPosition(p.x + v.x, p.y + v.y);
  (upper ? layers_->splodges3 : layers_->splodges)->insert(s);
  // Drawn live while it animates, then baked into its layer's picture where it stands.
  std::weak_ptr<qv::Snapshot> picture = upper ? layers_->splodge3Snapshot : layers_->splodgeSnapshot;
  if (auto sprite = sharedSprite(s)) {
    // The sprite's end handler holds the picture weakly, so a splat still animating when its layer
    // is destroyed has nothing to bake into and is left alone.
    sprite->setOnEnd([picture](qv::Sprite& done) {
      if (auto p = picture.lock()) p->bake(done.shared_from_this());
    });
    sprite->play();
  } else if (auto p = picture.lock()) {
    p->bake(s);
  }
}

void HitEffects::juiceSplat(std::optional<qv::Vec2> at, double scale, bool upper) {
  // Only app_ is needed to choose the colour; splat() checks the layers itself.
  if (!app_) return;
  const qv::Color color =
      app_->env.gameSettings.allBlood ? RuntimeSwitches::allBloodColor() : juice_;
  splat(at, scale, upper, color, true);
}

void HitEffects::flySplat(qv::Vec2 at) { splat(at, 1, true, {0.f, 0.f, 0.f, 1.f}, false); }

void HitEffects::speedLines(qv::Vec2 at, double directionDeg) {
  if (!app_ || !layers_->background) return;
  App& app = *app_;
  qv::Random& r = app.engine.random();
  auto& tr = app.engine.transitions();
  const qv::Color ink = app.colorSchemes.get("text");
  for (int i = 0; i < 4; ++i) {
    // The first line keeps the exact direction, so even an unlucky spread shows where the hit
    // went.
    const double dir = i == 0 ? directionDeg : directionDeg + r.between(-45, 45);
    const double s = r.between(60, 100);
    const double e = s + r.between(75, 115);
    // The length is tied to the start distance so that the inner end lies 50 units from the point.
    // With s = 80 the line is 30 long and reaches from 80 in to 50.
    auto line = qv::newRect(s - 50, 2);
    line->name = "speedLine";
    line->setTint(ink);
    line->setAnchor(0, 0.5);  // the end far from the point
    const qv::Vec2 start = getPower(dir, s), end = getPower(dir, e);
    line->setPosition(at.x + start.x, at.y + start.y);
    line->setRotation(dir + 180);  // pointing back at the point
    layers_->background->insert(line);
    std::weak_ptr<qv::RectShape> weak = line;
    // The anchor is the outer end, so shrinking xScale pulls the inner end outwards while the line
    // travels. From s = 80 it ends at 155 to 195 units, almost without length.
    tr.to(line, {.x = at.x + end.x, .y = at.y + end.y, .xScale = 0.01},
          {.delayMs = static_cast<double>(r.between(50, 100)),
           .timeMs = static_cast<double>(r.between(350, 550)), .easing = qv::Easing::OutQuad,
           .onComplete = [weak] {
             if (auto l = weak.lock()) l->removeSelf();
           }});
  }
}

void HitEffects::eyePop(qv::Vec2 at, int side) {
  if (!app_ || !layers_->moveGroup) return;
  App& app = *app_;
  qv::Random& r = app.engine.random();
  auto& tr = app.engine.transitions();
  // Any side is reduced to -1 or 1, with 0 counting as right, because it multiplies the offsets
  // below.
  side = side < 0 ? -1 : 1;
  auto eye = std::make_shared<qv::Group>();
  eye->name = "eyePop";
  eye->insert(app.spriteManager.getSprite("eyeBig"));
  auto pupil = app.spriteManager.getSprite("eyeBigPupil");
  const qv::Vec2 wobble = getPower(r.between(1, 360), r.between(1, 3));
  pupil->setPosition(15 * side + wobble.x, wobble.y);
  eye->insert(pupil);
  eye->setPosition(at.x + 20 * side, at.y);
  layers_->moveGroup->insert(eye);

  const double t = r.between(50, 100);
  const double scale = r.between(5, 10) / 10.0;
  const double sideways = r.between(10, 150) * side;
  // Sideways motion and scaling last 3t, the same as the rise (t) plus the first drop (2t) on y.
  // With t = 80 that is 240 ms against 80 + 160.
  tr.to(eye, {.x = eye->x() + sideways, .xScale = scale, .yScale = scale},
        {.timeMs = 3 * t, .easing = qv::Easing::OutQuad});
  const double rise = r.between(40, 200);
  const double pause = r.between(200, 300);
  // The last fall is far slower than the pop: with t = 50 it takes 5 to 10 seconds over 1000
  // units.
  const double fallTime = t * r.between(100, 200);
  std::weak_ptr<qv::Group> weak = eye;
  tr.to(eye, {.y = eye->y() - rise},
        {.timeMs = t, .easing = qv::Easing::OutQuad, .onComplete = [&tr, weak, t, pause, fallTime] {
           auto e = weak.lock();
           if (!e) return;
           // Each stage reads y when it begins, so the stages join without a jump, and each locks
           // the eye again because it may have gone in between.
           tr.to(e, {.y = e->y() + 100},
                 {.timeMs = 2 * t, .easing = qv::Easing::InQuad,
                  .onComplete = [&tr, weak, pause, fallTime] {
                    auto e2 = weak.lock();
                    if (!e2) return;
                    tr.to(e2, {.y = e2->y() + 1000},
                          {.delayMs = pause, .timeMs = fallTime, .easing = qv::Easing::InQuad,
                           .onComplete = [weak] {
                             if (auto e3 = weak.lock()) e3->removeSelf();
                           }});
                  }});
         }});
}

bool HitEffects::impactCross(qv::Vec2 at) {
  // A call refused for want of layers leaves crossShown_ unset, so it does not use up the cross of
  // this life.
  if (!app_ || !layers_->foreground || crossShown_) return false;
  crossShown_ = true;
  App& app = *app_;
  auto cross = app.spriteManager.getAnimation({impactCrossFrames(), kImpactCrossMs, 1});
  cross->name = "impactCross";
  cross->setPosition(at.x, at.y);
  layers_->foreground->insert(cross);
  if (auto sprite = sharedSprite(cross)) sprite->play();
  removeAfter(app, cross, kImpactCrossMs);
  return true;
}

}  // namespace quorvel
