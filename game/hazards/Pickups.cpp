/*
 * Takes stars from arrival to removal with timers and transitions instead of a frame update.
 * create builds a star with a static sensor, plays arrive, and sets one timer that makes it
 * collectable and starts bounce, and another that calls expire. A star ends through got or expire;
 * whichever runs first sets its flag, so the other returns early and pickupsOnScreen drops once.
 * got shows the points and leaves the removal to burst a moment later. Callbacks hold the star
 * weakly, and those that use the Pickups also check alive_.
 */
#include "game/hazards/Pickups.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "engine/physics/Physics.h"
#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {
constexpr double kPointsFontSize = 30;
constexpr double kPointsRise = 100;       // content units over the points text's life
constexpr double kPointsLifeMs = 2000;
constexpr double kPointsBlinkFromMs = 1000;
constexpr double kPointsBlinkMs = 30;
constexpr double kBurstDelayMs = 10;
constexpr int kSparkleBurstFrame = 5;     // "pickupFlashFrame03", the last of the loop

// Clamps again because create accepts options that did not come through fromEntry: a score of 7
// still names "pickup3pts".
std::string starFrame(long score) {
  return "pickup" + std::to_string(std::clamp(score, 1L, 3L)) + "pts";
}
}  // namespace

// The score is rounded before it is clamped, so 1.6 becomes 2 and 9 becomes 3. An entry that is
// not an object gives the plain defaults.
StarOptions StarOptions::fromEntry(const nlohmann::json& entry) {
  StarOptions o;
  if (!entry.is_object()) return o;
  // Falls back for a missing key, a value that is not a number, and an infinite or NaN one, so a
  // bad field does not spoil the others.
  auto number = [&](const char* key, double fallback) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return fallback;
    double v = it->get<double>();
    return std::isfinite(v) ? v : fallback;
  };
  // A star is worth 1 to 3 points: the sprites show no other values.
  o.score = std::clamp(std::lround(number("score", 1)), 1L, 3L);
  o.x = number("x", 0);
  o.y = number("y", 0);
  // A negative life becomes 0 rather than reaching the timer as a negative delay.
  o.life = std::max(0.0, number("life", o.life));
  return o;
}

Pickups::Pickups(App& app, const Layers& layers, std::function<int()> multiplierStep)
    : app_(app), layers_(layers), multiplierStep_(std::move(multiplierStep)) {}

Pickups::~Pickups() = default;

std::shared_ptr<Star> Pickups::create(const StarOptions& options) {
  if (!layers_.background) return nullptr;
  auto star = std::make_shared<Star>();
  star->name = "star";
  star->options_ = options;
  star->setPosition(options.x, options.y);

  star->inner_ = std::make_shared<qv::Group>();
  star->starSprite_ = app_.spriteManager.getSprite(starFrame(options.score));
  star->sparkle_ = app_.spriteManager.getAnimation(
      {{"pickupFlashFrame01", "pickupFlashFrame01", "pickupFlashFrame01", "pickupFlashFrame02",
        "pickupFlashFrame03"},
       300,
       0});
  if (auto s = std::dynamic_pointer_cast<qv::Sprite>(star->sparkle_)) s->play();
  star->inner_->insert(star->starSprite_);
  star->inner_->insert(star->sparkle_);
  star->insert(star->inner_);
  layers_.background->insert(star);

  qv::BodyDef def;
  def.type = qv::BodyType::Static;
  def.isSensor = true;
  def.shapes.push_back(qv::ShapeDef::circle(Star::kRadius));
  app_.engine.physics().addBody(star, def);

  if (!options.fromSpecial)
    app_.sounds.play("pickupAppear0" + std::to_string(app_.engine.random().between(1, 3)));
  app_.gameVars.pickupsOnScreen += 1;

  // alive_ dies with this Pickups, so a callback that fires later finds the weak pointer expired
  // and returns before it touches a member.
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<Star> weak = star;
  // The function is stored in the star itself, so capturing a strong pointer would make the star
  // own itself and never be freed.
  star->got = [this, alive, weak] {
    auto s = weak.lock();
    if (!alive.lock() || !s) return;
    // With no multiplierStep_ function the star counts once.
    got(*s, multiplierStep_ ? multiplierStep_() : 1);
  };

  arrive(star);
  auto& timers = app_.engine.timers();
  timers.after(star, Star::kArrivalMs, [this, alive, weak] {
    auto s = weak.lock();
    if (!alive.lock() || !s || s->collected_) return;
    s->setAlpha(1);
    s->score = s->options_.score;
    s->collectable_ = true;
    bounce(s);
  });
  // The life includes the arrival, so 3000 ms leaves 2750 ms in which the star can be collected.
  // Collecting does not cancel this timer; expire sees collected_ and returns.
  timers.after(star, options.life, [this, alive, weak] {
    auto s = weak.lock();
    if (alive.lock() && s) expire(s);
  });
  return star;
}

// Swells the star to three times its size and back in 75 + 75 = 150 ms. It stays faint until the
// arrival timer restores full alpha at 250 ms.
void Pickups::arrive(const std::shared_ptr<Star>& star) {
  star->setAlpha(0.3);
  std::weak_ptr<Star> weak = star;
  auto& tr = app_.engine.transitions();
  tr.to(star, {.xScale = 3.0, .yScale = 3.0},
        {.timeMs = 75, .easing = qv::Easing::OutQuad, .onComplete = [&tr, weak] {
           if (auto s = weak.lock(); s && !s->isRemoved())
             tr.to(s, {.xScale = 1.0, .yScale = 1.0}, {.timeMs = 75, .easing = qv::Easing::InQuad});
         }});
}

// Plays one cycle and then calls itself again. The hop takes 200 + 50 = 250 ms and the wobble 100
// + 200 = 300 ms, so the hop is over before the next cycle begins. The sign flips on each call:
// the first cycle turns to -20 degrees, the second to 20.
void Pickups::bounce(const std::shared_ptr<Star>& star) {
  // This test is what ends the chain once the star is removed or collected.
  if (!qv::alive(star) || star->collected_ || !star->inner_) return;
  const int sign = star->wobbleSign_;
  star->wobbleSign_ = -sign;
  // Only the inner group is animated, so the star that carries the sensor body stays where it was
  // placed.
  auto inner = star->inner_;
  std::weak_ptr<qv::Group> weakInner = inner;
  std::weak_ptr<Star> weak = star;
  std::weak_ptr<bool> alive = alive_;
  auto& tr = app_.engine.transitions();
  // The hop: up and full size, then a quick drop that squashes it.
  tr.to(inner, {.y = -10.0, .xScale = 1.0, .yScale = 1.0},
        {.timeMs = 200, .easing = qv::Easing::OutQuad, .onComplete = [&tr, weakInner] {
           if (auto g = weakInner.lock(); g && !g->isRemoved())
             tr.to(g, {.y = 0.0, .xScale = 0.5, .yScale = 0.5},
                   {.timeMs = 50, .easing = qv::Easing::InQuad});
         }});
  // The wobble, whose end starts the next cycle.
  tr.to(inner, {.rotation = 20.0 * sign},
        {.timeMs = 100, .easing = qv::Easing::InOutQuad,
         .onComplete = [this, &tr, weakInner, weak, alive] {
           auto g = weakInner.lock();
           if (!g || g->isRemoved()) return;
           tr.to(g, {.rotation = 0.0},
                 {.timeMs = 200, .easing = qv::Easing::InOutQuad, .onComplete = [this, weak, alive] {
                    auto s = weak.lock();
                    if (alive.lock() && s) bounce(s);
                  }});
         }});
}

void Pickups::expire(const std::shared_ptr<Star>& star) {
  if (star->collected_ || star->expired_) return;
  star->expired_ = true;
  // The contact handler looks at score, so a zero keeps it from collecting a star that has already
  // run out.
  star->score = 0;
  app_.gameVars.pickupsOnScreen -= 1;
  star->removeSelf();
}

// Collects the star at once as far as the counters and flags go, then lets a short timer start the
// visible burst.
void Pickups::got(Star& star, int multiplier) {
  if (star.collected_ || star.expired_) return;
  star.collected_ = true;
  GameVars& vars = app_.gameVars;
  vars.pickupsOnScreen -= 1;
  // Taken from options_, because star.score is the contact flag and is zeroed further down.
  const long points = star.options_.score;
  // With scores of 1 to 3, only a 3 raises goldStars.
  if (points > 2) vars.goldStars += 1;
  // A multiplier below 1 counts as 1: 3 points show 12 at a multiplier of 4, and 3 at 0.
  showPoints(star, points * std::max(1, multiplier));

  if (star.inner_) app_.engine.transitions().cancelFor(star.inner_);  // the bounce stops
  if (!star.options_.fromSpecial)
    app_.sounds.play("pickup0" + std::to_string(app_.engine.random().between(1, 3)));
  if (star.sparkle_) star.sparkle_->setVisible(false);
  if (star.starSprite_) star.starSprite_->setVisible(false);
  star.score = 0;
  star.collectable_ = false;

  auto self = std::static_pointer_cast<Star>(star.shared_from_this());
  std::weak_ptr<Star> weak = self;
  std::weak_ptr<bool> alive = alive_;
  // burst clears star.got, which may be the very function calling this one, so it has to wait for
  // a timer instead of running directly.
  app_.engine.timers().after(self, kBurstDelayMs, [this, alive, weak] {
    auto s = weak.lock();
    if (alive.lock() && s) burst(s);
  });
}

// Puts the number in the foreground layer as an object of its own, so it outlasts the star: the
// burst is over after about 10 + 100 + 100 = 210 ms, while the text rises for 2000 ms.
void Pickups::showPoints(const Star& star, long points) {
  if (!layers_.foreground) return;
  qv::TextOptions o;
  o.text = std::to_string(points);
  o.font = app_.env.font.reserve;
  o.fontSize = kPointsFontSize;
  o.color = app_.colorSchemes.get("text");
  auto text = qv::newText(std::move(o), app_.engine.display().fontsPtr());
  text->name = "pointsText";
  text->setPosition(star.x(), star.y());
  layers_.foreground->insert(text);
  std::weak_ptr<qv::Text> weak = text;
  app_.engine.transitions().to(text, {.y = star.y() - kPointsRise},
                               {.timeMs = kPointsLifeMs, .onComplete = [weak] {
                                  if (auto t = weak.lock()) t->removeSelf();
                                }});
  auto& timers = app_.engine.timers();
  timers.after(text, kPointsBlinkFromMs, [&timers, weak] {
    auto t = weak.lock();
    if (!t || t->isRemoved()) return;
    // Each firing flips the visibility, so one full blink takes 60 ms, and the blinking fills the
    // second half of the text's life.
    timers.after(t, kPointsBlinkMs, [weak] {
      if (auto b = weak.lock()) b->setVisible(!b->isVisible());
    }, qv::Timers::kForever);
  });
}

void Pickups::burst(const std::shared_ptr<Star>& star) {
  // got has run and will not run again; it may go now that it is no longer on the stack.
  star->got = nullptr;
  auto sparkle = star->sparkle_;
  // With no sparkle there is nothing to animate, and no transition would end by removing the star,
  // so it goes here.
  if (!sparkle) {
    star->removeSelf();
    return;
  }
  // got hid the sparkle together with the star sprite; it comes back alone for the burst.
  sparkle->setVisible(true);
  if (auto s = std::dynamic_pointer_cast<qv::Sprite>(sparkle)) s->setFrame(kSparkleBurstFrame);
  std::weak_ptr<Star> weak = star;
  std::weak_ptr<qv::DisplayObject> weakSparkle = sparkle;
  auto& tr = app_.engine.transitions();
  // The burst has two stages of 100 ms: the sparkle grows to double size, then snaps back to 1,
  // turned by 45 degrees, and grows to 1.5. The end of the second stage removes the star.
  tr.to(sparkle, {.xScale = 2.0, .yScale = 2.0},
        {.timeMs = 100, .onComplete = [&tr, weak, weakSparkle] {
           auto sp = weakSparkle.lock();
           auto s = weak.lock();
           if (!sp || !s || s->isRemoved()) return;
           sp->setScale(1);
           sp->setRotation(45);
           tr.to(sp, {.xScale = 1.5, .yScale = 1.5}, {.timeMs = 100, .onComplete = [weak] {
                   if (auto st = weak.lock()) st->removeSelf();
                 }});
         }});
}

}  // namespace quorvel
