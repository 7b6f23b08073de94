#pragma once
// `powerUps`: the power-up bubbles, the game scene's two spawners and addPowerUp.
//
// A bubble floats in the background layer; when the character touches it (contact flag
// isPowerUp, set 200 ms after it appears) the character gets a random power-up: a rush of
// eleven stars in one of two layouts, eight seconds of star man (invulnerable) or eight seconds
// of micro (shrunk). Uncollected bubbles pop after 7000 ms.
//
// The spawners keep the play field stocked: every 1000 ms an idle star when the run has points
// and no star is on screen, every 10000 ms a bubble with chance 1 in 3.
//
// One PowerUps lives for one creation of the game scene (a std::unique_ptr member of Gameplay).
// What the game scene calls, and when (wired in Gameplay.cpp):
//   creation step 29   powerUps_ = std::make_unique<PowerUps>(app_, layers_, *pickups_);
//                      powerUps_->startSpawners();
//   a bubble touched   (launch control) clear flags->isPowerUp; 1 ms later, if the bubble
//                      still exists, flags->got(): it grants addPowerUp(app.objectInPlay)
//   teardown           powerUps_->destroy(); powerUps_.reset();  (cancels the spawners; the
//                      power-up timers find their character or layer gone and do nothing)

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Timers.h"
#include "engine/display/Geometry.h"
#include "engine/display/Group.h"
#include "game/gameplay/ContactFlags.h"

namespace qv {
class DisplayObject;
}

namespace quorvel {

struct App;
struct Layers;
class Pickups;

enum class PowerUpKind { StarRush1, StarRush2, StarMan, Micro };
const char* powerUpName(PowerUpKind kind);

// The eleven stars of a rush, as offsets from the screen centre (content units), top to bottom.
const std::vector<qv::Vec2>& starRushLayout(PowerUpKind kind);

// A power-up bubble: an animated group carrying a static sensor circle of radius 25.
class PowerUpBubble : public qv::Group, public ContactFlags {
 public:
  static constexpr double kRadius = 25;         // content units
  static constexpr double kCollectableMs = 200; // isPowerUp is set this long after it appears
  static constexpr double kLifeMs = 7000;       // then it pops by itself

  bool popped() const { return popped_; }

 private:
  friend class PowerUps;
  bool popped_ = false;
};

class PowerUps {
 public:
  static constexpr double kStarSpawnEveryMs = 1000;
  static constexpr double kBubbleSpawnEveryMs = 10000;
  static constexpr double kPowerUpMs = 8000;     // star man and micro last this long
  static constexpr double kRushStepMs = 50;      // star i of a rush appears after i x this
  static constexpr double kRushStarLifeMs = 5000;

  // Does not take ownership: app, layers and pickups outlive this creation's PowerUps.
  PowerUps(App& app, const Layers& layers, Pickups& pickups);
  ~PowerUps();
  PowerUps(const PowerUps&) = delete;
  PowerUps& operator=(const PowerUps&) = delete;

  // Starts the idle-star and bubble spawners (repeating plain timers).
  void startSpawners();
  // Cancels the spawners and the pending ends of star man and micro. Safe to repeat.
  void destroy();

  // Grants a random power-up (each of the four kinds 1 in 4) to the character in play, which
  // may be absent or already dead. Answers the kind granted.
  PowerUpKind addPowerUp(const std::shared_ptr<qv::DisplayObject>& character);
  // Grants a given power-up (addPowerUp after the draw; also for tests).
  void grant(PowerUpKind kind, const std::shared_ptr<qv::DisplayObject>& character);

  // A bubble at a random place (also the spawner's work); null when the layers are gone.
  std::shared_ptr<PowerUpBubble> createBubble();
  std::shared_ptr<PowerUpBubble> createBubble(qv::Vec2 at);
  // Pops a bubble that still exists (with its sound) and removes it.
  void destroyBubble(const std::shared_ptr<PowerUpBubble>& bubble);

  // The spawners' checks, once (the timers call these; tests may too).
  void spawnStar();
  void spawnBubble();

  // Star man and micro on the character: the character body's own operations by default.
  std::function<void(qv::DisplayObject&, bool)> setStarMan;
  std::function<void(qv::DisplayObject&, bool)> makeMicro;

 private:
  bool characterExists() const;
  // Present, not removed, and not the character in play after its death.
  bool characterAlive(const std::shared_ptr<qv::DisplayObject>& character) const;
  void collect(const std::shared_ptr<PowerUpBubble>& bubble);

  App& app_;
  const Layers& layers_;
  Pickups& pickups_;
  qv::Timers::Id starSpawner_ = 0;
  qv::Timers::Id bubbleSpawner_ = 0;
  qv::Timers::Id starManOff_ = 0;  // the end of the running star man
  qv::Timers::Id microOff_ = 0;    // the end of the running micro
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
