/*
 * Timers drive the work here: two repeating spawners add a star or a bubble to the play field, and
 * each bubble has timers of its own for becoming collectable and for popping. A touched bubble
 * runs its got callback, which leads through collect to a random draw and then to grant, where an
 * effect is switched on or a rush of stars is queued. Delayed callbacks that use this object hold
 * a weak pointer to alive_, which expires with the object, so a late one returns before it reads a
 * member.
 */
#include "game/hazards/PowerUps.h"

#include <string>

#include "engine/display/Sprite.h"
#include "engine/physics/Physics.h"
#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/Layers.h"
#include "game/hazards/Pickups.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {
constexpr double kBubbleAnimationMs = 700;
constexpr double kPopMs = 100;
constexpr double kSpawnChance = 3;  // a bubble with chance 1 in this

// The first two frames alternate four times before the last three play once, so the eleven entries
// share the 700 ms of one pass.
const std::vector<std::string>& bubbleFrames() {
  static const std::vector<std::string> frames = {
      "powerUpFrame01", "powerUpFrame02", "powerUpFrame01", "powerUpFrame02",
      "powerUpFrame01", "powerUpFrame02", "powerUpFrame01", "powerUpFrame02",
      "powerUpFrame03", "powerUpFrame04", "powerUpFrame05"};
  return frames;
}
}  // namespace

const char* powerUpName(PowerUpKind kind) {
  switch (kind) {
    case PowerUpKind::StarRush1: return "starRush1";
    case PowerUpKind::StarRush2: return "starRush2";
    case PowerUpKind::StarMan: return "starMan";
    case PowerUpKind::Micro: return "micro";
  }
  return "?";
}

// The order of the entries is the order in which grant releases the stars. The lists are static,
// so the returned reference stays valid; a kind that is not a rush gets an empty list.
const std::vector<qv::Vec2>& starRushLayout(PowerUpKind kind) {
  static const std::vector<qv::Vec2> narrow = {{-50, -200}, {50, -200}, {0, -150}, {-50, -100},
                                               {50, -100},  {0, -50},   {-50, 0},   {50, 0},
                                               {0, 50},     {-50, 100}, {50, 100}};
  static const std::vector<qv::Vec2> wide = {{-100, -200}, {100, -200}, {0, -150}, {-100, -100},
                                             {100, -100},  {0, -50},    {-100, 0}, {100, 0},
                                             {0, 50},      {-100, 100}, {100, 100}};
  static const std::vector<qv::Vec2> none;
  if (kind == PowerUpKind::StarRush1) return narrow;
  if (kind == PowerUpKind::StarRush2) return wide;
  return none;
}

PowerUps::PowerUps(App& app, const Layers& layers, Pickups& pickups)
    : app_(app), layers_(layers), pickups_(pickups) {
  // Both hooks are replaceable functions. These defaults do nothing for a display object that is
  // not a CharacterBody, because the cast then gives null.
  setStarMan = [](qv::DisplayObject& character, bool on) {
    if (auto* body = dynamic_cast<CharacterBody*>(&character)) body->setStarMan(on);
  };
  makeMicro = [](qv::DisplayObject& character, bool on) {
    if (auto* body = dynamic_cast<CharacterBody*>(&character)) body->makeMicro(on);
  };
}

PowerUps::~PowerUps() { destroy(); }

// A nonzero id means that spawner is already running, so a second call does not double the spawn
// rate. After destroy the ids are 0 and the spawners can be started again.
void PowerUps::startSpawners() {
  auto& timers = app_.engine.timers();
  std::weak_ptr<bool> alive = alive_;
  if (!starSpawner_)
    starSpawner_ = timers.after(kStarSpawnEveryMs, [this, alive] { if (alive.lock()) spawnStar(); },
                                qv::Timers::kForever);
  if (!bubbleSpawner_)
    bubbleSpawner_ = timers.after(kBubbleSpawnEveryMs,
                                  [this, alive] { if (alive.lock()) spawnBubble(); },
                                  qv::Timers::kForever);
}

// Works on the addresses of the ids so that each is set back to 0 as well as cancelled. Rush
// timers have no stored id and are not cancelled here; they check alive_ and the foreground layer
// when they fire.
void PowerUps::destroy() {
  auto& timers = app_.engine.timers();
  for (auto* id : {&starSpawner_, &bubbleSpawner_, &starManOff_, &microOff_}) {
    if (*id) timers.cancel(*id);
    *id = 0;
  }
}

bool PowerUps::characterExists() const {
  return characterAlive(app_.objectInPlay);
}

bool PowerUps::characterAlive(const std::shared_ptr<qv::DisplayObject>& character) const {
  // The dead flag speaks only for the character in play, so another object is judged by its own
  // state. The destroyed test applies to character bodies alone; other display objects pass it.
  if (!qv::alive(character)) return false;
  // After a death the scene keeps the body as the character in play until the next placement.
  if (character == app_.objectInPlay && app_.objectInPlayDead) return false;
  if (auto* body = dynamic_cast<const CharacterBody*>(character.get()); body && body->destroyed())
    return false;
  return true;
}

void PowerUps::spawnStar() {
  const GameVars& vars = app_.gameVars;
  if (!characterExists() || vars.score <= 0 || vars.pickupsOnScreen != 0) return;
  const Env& env = app_.env;
  // The corner away from the character.
  const qv::Vec2 at = app_.objectInPlay->position();
  // Each axis is chosen separately. On a 320 x 480 screen centred on (160, 240), a character at
  // (100, 300) is left of and below the centre, so the star goes to (220, 100). A character
  // exactly on a centre line counts as right of it or below it.
  StarOptions o;
  o.score = 1;
  o.x = at.x < env.C.x ? env.W - 100 : 100;
  o.y = at.y < env.C.y ? env.H - 200 : 100;
  o.life = app_.engine.random().between(3000, 5000);
  pickups_.create(o);
}

void PowerUps::spawnBubble() {
  if (!characterExists()) return;
  // The draw from 1 to 3 must hit 1, so with a try every 10 s a bubble comes about every 30 s on
  // average. A spawned bubble lives 7 s and is gone before the next try.
  if (app_.engine.random().between(1, static_cast<int>(kSpawnChance)) != 1) return;
  createBubble();
}

std::shared_ptr<PowerUpBubble> PowerUps::createBubble() {
  const Env& env = app_.env;
  auto& random = app_.engine.random();
  // The margins keep the centre of the bubble away from the edges: on a 320 x 480 screen x runs
  // from 50 to 270 and y from 50 to 380.
  const int x = random.between(50, static_cast<int>(env.W) - 50);
  const int y = random.between(50, static_cast<int>(env.H) - 100);
  return createBubble({static_cast<double>(x), static_cast<double>(y)});
}

std::shared_ptr<PowerUpBubble> PowerUps::createBubble(qv::Vec2 at) {
  if (!layers_.background) return nullptr;
  auto bubble = std::make_shared<PowerUpBubble>();
  bubble->name = "powerUpBubble";
  auto animation = app_.spriteManager.getAnimation({bubbleFrames(), kBubbleAnimationMs, 0});
  if (auto s = std::dynamic_pointer_cast<qv::Sprite>(animation)) s->play();
  bubble->insert(animation);
  bubble->setPosition(at.x, at.y);
  layers_.background->insert(bubble);

  // As a sensor the circle reports contacts without pushing the character away.
  qv::BodyDef def;
  def.type = qv::BodyType::Static;
  def.isSensor = true;
  def.shapes.push_back(qv::ShapeDef::circle(PowerUpBubble::kRadius));
  app_.engine.physics().addBody(bubble, def);

  // The pop as it appears.
  auto& tr = app_.engine.transitions();
  // The scale starts at 1.1, swells to 1.3 in 100 ms and settles at 1.0 in another 100 ms. The
  // second tween is started from the end of the first, and only if the bubble has not been removed
  // meanwhile.
  bubble->setScale(1.1);
  std::weak_ptr<PowerUpBubble> weak = bubble;
  tr.to(bubble, {.xScale = 1.3, .yScale = 1.3},
        {.timeMs = kPopMs, .easing = qv::Easing::OutQuad, .onComplete = [&tr, weak] {
           if (auto b = weak.lock(); b && !b->isRemoved())
             tr.to(b, {.xScale = 1.0, .yScale = 1.0},
                   {.timeMs = kPopMs, .easing = qv::Easing::InOutQuad});
         }});
  app_.sounds.play("pop0" + std::to_string(app_.engine.random().between(1, 3)));

  std::weak_ptr<bool> alive = alive_;
  // The callback is stored in the bubble itself, so it must hold the bubble weakly; a shared
  // pointer here would make the bubble own itself and never be freed.
  bubble->got = [this, alive, weak] {
    auto b = weak.lock();
    if (alive.lock() && b) collect(b);
  };
  auto& timers = app_.engine.timers();
  timers.after(bubble, PowerUpBubble::kCollectableMs, [weak] {
    if (auto b = weak.lock(); b && !b->popped_) b->isPowerUp = true;
  });
  timers.after(bubble, PowerUpBubble::kLifeMs, [this, alive, weak] {
    auto b = weak.lock();
    if (alive.lock() && b) destroyBubble(b);
  });
  return bubble;
}

// The power-up is granted before the bubble goes. destroyBubble sets popped_, so a second touch or
// the end of the 7 s finds it set and grants or plays nothing more.
void PowerUps::collect(const std::shared_ptr<PowerUpBubble>& bubble) {
  if (bubble->popped_ || bubble->isRemoved()) return;
  addPowerUp(app_.objectInPlay);
  app_.sounds.play("powerUp0" + std::to_string(app_.engine.random().between(1, 2)));
  destroyBubble(bubble);
}

void PowerUps::destroyBubble(const std::shared_ptr<PowerUpBubble>& bubble) {
  if (!bubble || bubble->popped_ || bubble->isRemoved()) return;
  bubble->popped_ = true;
  bubble->isPowerUp = false;
  app_.sounds.play("pop0" + std::to_string(app_.engine.random().between(1, 3)));
  bubble->removeSelf();
  // got is left in place (it may be the caller now); popped_ makes it do nothing.
}

PowerUpKind PowerUps::addPowerUp(const std::shared_ptr<qv::DisplayObject>& character) {
  // The cast relies on the four kinds having the values 0 to 3 in the enum; a new kind needs the
  // upper bound raised too. The kind is answered even when grant finds no living character to give
  // it to.
  const auto kind = static_cast<PowerUpKind>(app_.engine.random().between(0, 3));
  app_.print(std::string("POWER UP: ") + powerUpName(kind));
  grant(kind, character);
  return kind;
}

void PowerUps::grant(PowerUpKind kind, const std::shared_ptr<qv::DisplayObject>& character) {
  auto& timers = app_.engine.timers();
  std::weak_ptr<bool> alive = alive_;
  if (kind == PowerUpKind::StarMan || kind == PowerUpKind::Micro) {
    if (!characterAlive(character)) return;
    const bool starMan = kind == PowerUpKind::StarMan;
    auto& hook = starMan ? setStarMan : makeMicro;
    if (hook) hook(*character, true);
    // The latest grant decides the end: a second one before the first has run out extends
    // the effect to a full time from now instead of ending it at the first one's time.
    qv::Timers::Id& off = starMan ? starManOff_ : microOff_;
    // Star man granted at 0 ms and again at 5000 ms ends at 13000 ms: the end due at 8000 ms is
    // cancelled here.
    if (off) timers.cancel(off);
    std::weak_ptr<qv::DisplayObject> weak = character;
    off = timers.after(kPowerUpMs, [this, alive, weak, starMan] {
      if (!alive.lock()) return;
      (starMan ? starManOff_ : microOff_) = 0;
      // Off again on any body that still exists, dead or not, so nothing of the effect (the
      // star-man music) outlives its time.
      auto c = weak.lock();
      if (!qv::alive(c)) return;
      if (auto* body = dynamic_cast<const CharacterBody*>(c.get()); body && body->destroyed()) return;
      // The hook is looked up again when the timer fires, so one replaced during the effect is the
      // one that switches it off.
      auto& h = starMan ? setStarMan : makeMicro;
      if (h) h(*c, false);
    });
    return;
  }
  // A rush: star i appears after i x 50 ms, top to bottom, while the foreground layer exists.
  const auto& layout = starRushLayout(kind);
  // A rush does not look at the character, so it also runs when that is absent or dead. The layer
  // is held weakly, and stars still due after it has gone are skipped.
  std::weak_ptr<qv::Group> foreground = layers_.foreground;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const qv::Vec2 at{app_.env.C.x + layout[i].x, app_.env.C.y + layout[i].y};
    // With i counted from 0, the first star comes after 50 ms and the eleventh after 550 ms.
    timers.after(kRushStepMs * static_cast<double>(i + 1), [this, alive, foreground, at] {
      if (!alive.lock() || !qv::alive(foreground.lock())) return;
      StarOptions o;
      o.score = 1;
      o.x = at.x;
      o.y = at.y;
      o.life = kRushStarLifeMs;
      o.fromSpecial = true;
      pickups_.create(o);
    });
  }
}

}  // namespace quorvel
