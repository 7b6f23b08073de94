#pragma once
// A bomb: waits at its start with a smoking fuse, harmless; launched, it flies in an arc under
// half gravity and burns the character it touches, blowing up. Not pooled: it removes itself
// 10 000 ms after its launch, 10 ms after it explodes, or when its scene's layers are gone.

#include <memory>

#include "engine/core/FrameListeners.h"
#include "engine/display/Group.h"
#include "game/gameplay/ContactFlags.h"
#include "game/hazards/Hazard.h"

namespace quorvel {

struct App;
struct Layers;

// What a record entry's `start` gives a bomb.
struct BombStart {
  double x = 0, y = 0;       // content units
  double rotation = 0;       // launch direction, degrees (0 right, 90 down)
  double speed = 0;          // content units per second
};

class Bomb : public qv::Group, public ContactFlags, public Hazard {
 public:
  static constexpr double kRadius = 10;
  static constexpr double kDensity = 500;
  static constexpr double kGravityScale = 0.5;   // once launched
  static constexpr double kSpin = 300;           // degrees per second, either way
  static constexpr double kLifeAfterLaunchMs = 10000;
  static constexpr double kRemoveAfterExplodeMs = 10;

  // The factory of a record entry: at (x, y) of `start` in the foreground layer, logged
  // "MAKE BOMB", fuse smoking. Adds 1 to the run's dodgeBombs. Null when the scene has no layers.
  static std::shared_ptr<Bomb> create(App& app, Layers& layers, const BombStart& start);

  Bomb(App& app, Layers& layers, const BombStart& start);
  ~Bomb() override;

  // The launch: deadly from now on.
  void turnOn() override;
  // Blows up (once): shake, sound, flash, debris; removed 10 ms later.
  void explode() override;
  // Nothing: a bomb leaves by itself.
  void sleep() override {}
  // Stops the fuse smoke and removes the bomb.
  void destroy();

  const char* kind() const override { return "bomb"; }
  bool isSwitchedOn() const override { return isBomb; }

  bool isBomb = false;  // launched
  const BombStart& start() const { return start_; }

 private:
  void smoke();

  App& app_;
  Layers& layers_;
  BombStart start_;
  bool exploded_ = false;
  qv::FrameListeners::Id fuse_ = 0;
};

}  // namespace quorvel
