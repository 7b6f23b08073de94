/*
 * Keeps a pool of flies that buzz about the screen and are squashed by running blades. FlyModule
 * builds the pool and wakes one sleeping fly per timer tick; a woken fly picks new targets on its
 * own repeating timer, and steer turns the current target into a body velocity each frame. A
 * contact with a running blade leads through onContact and squash to sleep, which hides the fly
 * and frees it for wakeOne to use again.
 */
#include "game/hazards/Flies.h"

#include <nlohmann/json.hpp>

#include "engine/display/Sprite.h"
#include "engine/physics/Physics.h"
#include "game/app/App.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/Layers.h"
#include "game/hazards/Blade.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"

namespace quorvel {

// --- Fly ---

Fly::Fly(App& app, Layers& layers, BladeTest isRunningBlade)
    : app_(app), layers_(layers), isRunningBlade_(std::move(isRunningBlade)) {
  name = "fly";
}

Fly::~Fly() = default;

std::shared_ptr<Fly> Fly::create(App& app, Layers& layers, BladeTest isRunningBlade) {
  auto fly = std::make_shared<Fly>(app, layers, std::move(isRunningBlade));
  // Building is a separate step because shared_from_this needs a shared_ptr that already owns the
  // fly, which isn't so inside the constructor.
  fly->build();
  return fly;
}

void Fly::build() {
  qv::Random& r = app_.engine.random();
  size_ = r.between(4, 7) / 10.0;
  wings_ = app_.spriteManager.getAnimation({{"flyFrame01", "flyFrame02"}, kWingCycleMs, 0});
  insert(wings_);
  if (auto s = std::dynamic_pointer_cast<qv::Sprite>(wings_)) s->play();
  flash_ = app_.spriteManager.getSprite("flyFrame03");
  flash_->setVisible(false);
  insert(flash_);
  setScale(size_);
  // Far off screen until it is first woken.
  const qv::Vec2 away = getPower(r.between(1, 360), app_.env.H * 2);
  setPosition(away.x, away.y);
  target_ = app_.env.C;
  if (layers_.flies) layers_.flies->insert(shared_from_this());

  qv::BodyDef def;
  def.type = qv::BodyType::Dynamic;
  def.isSensor = true;
  def.gravityScale = 0;
  def.canSleep = false;
  def.shapes.push_back(qv::ShapeDef::circle(kRadius));
  if (qv::Body* body = app_.engine.physics().addBody(shared_from_this(), def)) {
    std::weak_ptr<qv::DisplayObject> weak = shared_from_this();
    // The handler holds a raw this, so the weak pointer is tested first and a contact reported
    // after removal is dropped.
    body->setCollisionHandler([this, weak](const qv::ContactEvent& e) {
      if (qv::alive(weak)) onContact(e);
    });
  }
  sleep();
}

void Fly::init() {
  if (isActive || isRemoved()) return;
  isActive = true;
  setVisible(true);
  auto self = std::static_pointer_cast<Fly>(shared_from_this());
  auto& timers = app_.engine.timers();
  // sleep only pauses this timer, so a fly woken again carries on with the same one; a second
  // timer would double its retargets. The retarget count isn't reset either.
  if (retargetTimer_ && timers.isActive(retargetTimer_)) {
    timers.resume(retargetTimer_);
  } else {
    retargetTimer_ = timers.after(self, kRetargetMs, [this] { retarget(); }, qv::Timers::kForever);
  }
  if (!frame_) frame_ = app_.engine.frameListeners().add(self, [this](double now) { steer(now); });
}

void Fly::sleep() {
  isActive = false;
  setVisible(false);
  if (frame_) app_.engine.frameListeners().remove(frame_);
  frame_ = 0;
  if (retargetTimer_) app_.engine.timers().pause(retargetTimer_);
  if (qv::Body* body = app_.engine.physics().bodyOf(*this)) body->setLinearVelocity(0, 0);
  auto self = std::static_pointer_cast<Fly>(shared_from_this());
  std::weak_ptr<Fly> weak = self;
  // The move off screen waits 1 ms because sleep can be reached from a contact handler, through
  // squash, and a body shouldn't be moved in the middle of a physics step.
  app_.engine.timers().after(self, 1, [weak] {
    auto fly = weak.lock();
    if (!fly || fly->isActive) return;  // woken again in the meantime: leave it be
    fly->setPosition(-fly->app_.env.H, -fly->app_.env.H);
  });
}

void Fly::destroy() {
  isActive = false;
  auto self = shared_from_this();
  if (frame_) app_.engine.frameListeners().remove(frame_);
  frame_ = 0;
  // Drops the retarget, flash and pending parking timers together, since all of them were started
  // with this fly as owner.
  app_.engine.timers().cancelFor(self);
  retargetTimer_ = flashTimer_ = 0;
  app_.engine.physics().removeBody(*this);
  removeSelf();
}

bool Fly::flashing() const { return flash_ && flash_->isVisible(); }

void Fly::retarget() {
  const Env& env = app_.env;
  qv::Random& r = app_.engine.random();
  ++retargets_;
  target_ = getPower(r.between(1, 360), r.between(1, static_cast<int>(env.H)));
  // One retarget in kChaseChance, on average, may aim at the character, and only while it is alive
  // in play; the target is where it stood at that moment and doesn't follow it.
  const bool chase = r.between(1, kChaseChance) == 1;
  const auto& character = app_.objectInPlay;
  if (chase && character && !app_.objectInPlayDead && !character->isRemoved())
    target_ = character->position();
  // From the second retarget of its life on, a fly keeps to the band above the main blades.
  if (retargets_ > 2) target_.y = env.H - kBandAboveBottom + r.between(kBandLow, kBandHigh);
}

void Fly::steer(double nowMs) {
  if (!isActive || app_.gameVars.physicsPause) return;
  qv::Random& r = app_.engine.random();
  wander_.actual += r.between(-kWanderStep, kWanderStep);
  const double wander = wander_.getEased(kEaseRate);
  speed_.actual = r.between(kMinSpeed, kMaxSpeed);
  const double speed = speed_.getEased(kEaseRate);
  heading_.actual = directionAngle(position(), target_);
  const double heading = heading_.getEased(kEaseRate);
  // Half the sum of a wandering vector and one twice as strong towards the target, so the fly
  // strays yet still closes in. With speed 100, both pointing the same way give (100 + 200) / 2 =
  // 150, and opposite ways leave (200 - 100) / 2 = 50 towards the target.
  const qv::Vec2 a = getPower(wander, speed), b = getPower(heading, 2 * speed);
  if (qv::Body* body = app_.engine.physics().bodyOf(*this))
    body->setLinearVelocity((a.x + b.x) / 2, (a.y + b.y) / 2);

  if (nowMs >= nextFlashMs_) {
    flash_->setVisible(true);
    std::weak_ptr<qv::DisplayObject> weak = flash_;
    flashTimer_ = app_.engine.timers().after(shared_from_this(), kFlashMs, [weak] {
      if (auto f = weak.lock()) f->setVisible(false);
    });
    nextFlashMs_ = nowMs + r.between(kFlashMinGapMs, kFlashMaxGapMs);
  }
}

void Fly::onContact(const qv::ContactEvent& e) {
  if (e.phase != qv::ContactPhase::Began || !isActive) return;
  const Env& env = app_.env;
  // Keeps flies that are still beyond the edges from being squashed out of sight.
  const bool onScreen = x() > 0 && x() < env.W && y() > 0 && y() < env.H;
  if (!onScreen || !isRunningBlade_ || !isRunningBlade_(e.other)) return;
  squash();
}

void Fly::squash() {
  layers_.effects().flySplat(position());
  sleep();
}

// --- FlyModule ---

FlyModule::FlyModule(App& app, Layers& layers) : app_(app), layers_(layers) {
  isRunningBlade = [](qv::DisplayObject* other) {
    const Blade* blade = bladeOf(other);
    return blade && blade->isBlade && blade->isOn;
  };
}

FlyModule::~FlyModule() { destroy(); }

void FlyModule::create() {
  destroy();
  if (!layers_.flies) return;
  // Each fly gets its own copy of the test, so changing isRunningBlade later affects only flies
  // made by the next create.
  for (int i = 0; i < kPoolSize; ++i) pool.push_back(Fly::create(app_, layers_, isRunningBlade));
  anchor_ = layers_.flies;  // the timer stops by itself once the layers are gone
  wakeTimer_ = app_.engine.timers().after(anchor_, kWakeMs, [this] { wakeOne(); },
                                          qv::Timers::kForever);
}

bool FlyModule::wakeOne() {
  for (const auto& fly : pool)
    if (!fly->isActive && !fly->isRemoved()) {
      fly->init();
      return true;
    }
  return false;
}

void FlyModule::makeFlies(int n) {
  for (int i = 0; i < n; ++i)
    if (!wakeOne()) return;
}

int FlyModule::awakeCount() const {
  int n = 0;
  for (const auto& fly : pool) n += fly->isActive ? 1 : 0;
  return n;
}

nlohmann::json FlyModule::state() const {
  nlohmann::json awake = nlohmann::json::array();
  for (const auto& fly : pool)
    if (fly->isActive) awake.push_back({{"x", fly->x()}, {"y", fly->y()}});
  return {{"pool", pool.size()}, {"awake", awakeCount()}, {"flies", awake}};
}

void FlyModule::destroy() {
  // The timer's callback holds a raw this, so it must not outlive the module; the destructor
  // relies on this call too.
  if (wakeTimer_) app_.engine.timers().cancel(wakeTimer_);
  wakeTimer_ = 0;
  for (const auto& fly : pool) fly->destroy();
  pool.clear();
  anchor_.reset();
}

}  // namespace quorvel
