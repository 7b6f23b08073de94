#pragma once
// Flies: ambient life. A swarm of ten flies joins one by one, one every two seconds, wanders
// over the screen, settles into the band just above the main blades, and a fly that flies
// into a running blade on screen is squashed into a dark splat and goes back to sleep, to be
// woken again later. Flies neither help nor hurt the character.
//
// The game scene calls:
//   creation step 20   flies_ = std::make_unique<FlyModule>(app_, layers_); flies_->create();
//   2000 ms after a death   flies_->makeFlies(5);
//   teardown           flies_->destroy();   (before layers_.destroy())
//
// Each fly is a display group in the flies layer with a dynamic sensor circle that ignores
// gravity; it steers by setting its velocity every frame (skipped while physicsPause is set).

#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/FrameListeners.h"
#include "engine/core/Timers.h"
#include "engine/display/Group.h"
#include "engine/physics/ContactEvent.h"
#include "game/presentation/Ease.h"

namespace qv {
class Sprite;
}

namespace quorvel {

struct App;
struct Layers;

class Fly : public qv::Group {
 public:
  static constexpr double kRadius = 35;          // sensor circle, content units
  static constexpr double kRetargetMs = 2000;
  static constexpr double kWingCycleMs = 50;     // the two-frame buzz
  static constexpr double kFlashMs = 50;         // the wing flash
  static constexpr int kFlashMinGapMs = 500, kFlashMaxGapMs = 1500;
  static constexpr double kEaseRate = 0.2;       // wander, speed and heading
  static constexpr int kWanderStep = 20;         // degrees a frame, either way
  static constexpr int kMinSpeed = 50, kMaxSpeed = 300;  // content units a second
  static constexpr int kChaseChance = 8;         // 1 in 8 retargets go for the character
  static constexpr double kBandAboveBottom = 150;  // later targets: y = H - 150 + (-50..100)
  static constexpr int kBandLow = -50, kBandHigh = 100;

  // A running blade: one that is a blade and has been turned on since it was readied.
  using BladeTest = std::function<bool(qv::DisplayObject* other)>;

  // Does not take ownership; app and layers outlive the fly. Use create().
  Fly(App& app, Layers& layers, BladeTest isRunningBlade);
  ~Fly() override;

  // A fly far off screen, asleep, with its body, in the flies layer.
  static std::shared_ptr<Fly> create(App& app, Layers& layers, BladeTest isRunningBlade);

  void init();     // wakes it: steering, contacts, visible, retargeting
  void sleep();    // hides it and parks it off screen 1 ms later
  void destroy();  // removes it with its body and timers

  bool isActive = false;
  double size() const { return size_; }
  qv::Vec2 target() const { return target_; }
  int retargetCount() const { return retargets_; }
  bool flashing() const;

  // One retarget now (the timer's work), and one frame of steering; public for tests.
  void retarget();
  void steer(double nowMs);

 private:
  void build();
  void onContact(const qv::ContactEvent& e);
  void squash();

  App& app_;
  Layers& layers_;
  BladeTest isRunningBlade_;
  std::shared_ptr<qv::DisplayObject> wings_;
  std::shared_ptr<qv::DisplayObject> flash_;
  double size_ = 0.5;
  Ease wander_ = Ease::create(0, true);
  Ease speed_ = Ease::create(0);
  Ease heading_ = Ease::create(0, true);
  qv::Vec2 target_;
  int retargets_ = 1;
  double nextFlashMs_ = 0;
  qv::Timers::Id retargetTimer_ = 0;
  qv::Timers::Id flashTimer_ = 0;
  qv::FrameListeners::Id frame_ = 0;
};

// `flyModule`: the pool of ten flies and the timer that wakes them.
class FlyModule {
 public:
  static constexpr int kPoolSize = 10;
  static constexpr double kWakeMs = 2000;

  // Does not take ownership; both outlive this creation's swarm.
  FlyModule(App& app, Layers& layers);
  ~FlyModule();
  FlyModule(const FlyModule&) = delete;
  FlyModule& operator=(const FlyModule&) = delete;

  // Ten sleeping flies far off screen, and the wake-up timer running.
  void create();
  // Wakes up to n sleeping flies at once, in pool order.
  void makeFlies(int n);
  // Cancels the wake-up timer, destroys every fly and empties the pool. Safe to repeat.
  void destroy();

  std::vector<std::shared_ptr<Fly>> pool;
  int awakeCount() const;
  // The runner's view: how many are awake, and where.
  nlohmann::json state() const;

  // Which contacts squash a fly. The default reads the blade's own flags (isBlade, isOn);
  // tests may swap it before create().
  Fly::BladeTest isRunningBlade;

 private:
  bool wakeOne();

  App& app_;
  Layers& layers_;
  qv::Timers::Id wakeTimer_ = 0;
  std::shared_ptr<qv::Group> anchor_;  // what the swarm's timers belong to
};

}  // namespace quorvel
