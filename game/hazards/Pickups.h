#pragma once
// `pickups`: the stars the player collects for points. create() puts one star at a place for a
// time; it arrives, waits bouncing, and is burst when the character touches it, or vanishes when
// its life ends. The run state's pickupsOnScreen counts the stars on screen and goldStars the
// collected stars worth more than 2 points.
//
// One Pickups lives for one creation of the game scene (a std::unique_ptr member of Gameplay,
// made at creation step 26 next to the score display, reset at teardown). Its stars live in the
// layers of that creation and go with them.
//
// Who calls what:
//   the sequence scheduler, for each pickup entry after its delay:
//       gameplay.pickups()->create({.score = s, .x = x, .y = y, .life = lifeMs});
//   (StarOptions::fromEntry reads an entry of the sequence data with safe defaults)
//   the score module's idle star and the star rush of a power-up: create(...) likewise.
//   the character's contact handler, for a touched object whose contactFlagsOf(other)->score
//   is set: score->addPoints(flags->score); flags->got(); flags->score = 0;
//   got() collects the star at the scene's current multiplier step (the step after this
//   pickup's gain, since the points were added first).

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/display/Group.h"
#include "game/gameplay/ContactFlags.h"

namespace qv {
class Sprite;
}

namespace quorvel {

struct App;
struct Layers;

struct StarOptions {
  long score = 1;          // points: 1 to 3 (the sprite shows 1, 2 or 3)
  double x = 0, y = 0;     // content units, in the playfield's space
  double life = 3000;      // ms from creation until an uncollected star vanishes
  bool fromSpecial = false;  // a star-rush star: no arrival and no collect sound

  // From a pickup entry of the sequence data ("score", "x", "y", "life"); a field that is
  // absent or not a number keeps its default here.
  static StarOptions fromEntry(const nlohmann::json& entry);
};

// One star: a display group in the background layer carrying its sensor body (radius 20) and
// its contact flags. `score` is set only once it is collectable (250 ms after creation).
class Star : public qv::Group, public ContactFlags {
 public:
  static constexpr double kRadius = 20;          // content units
  static constexpr double kArrivalMs = 250;      // not collectable before this
  static constexpr double kBounceCycleMs = 300;

  const StarOptions& options() const { return options_; }
  bool collected() const { return collected_; }
  bool collectable() const { return collectable_; }
  std::shared_ptr<qv::Group> inner() const { return inner_; }

 private:
  friend class Pickups;
  StarOptions options_;
  bool collected_ = false;
  bool collectable_ = false;
  bool expired_ = false;
  int wobbleSign_ = -1;
  std::shared_ptr<qv::Group> inner_;
  std::shared_ptr<qv::DisplayObject> starSprite_;
  std::shared_ptr<qv::DisplayObject> sparkle_;
};

class Pickups {
 public:
  // Points are multiplied by the step multiplierStep() answers when a star is collected.
  // Does not take ownership: app and layers outlive this creation's Pickups.
  Pickups(App& app, const Layers& layers, std::function<int()> multiplierStep);
  ~Pickups();
  Pickups(const Pickups&) = delete;
  Pickups& operator=(const Pickups&) = delete;

  // Creates one star; the caller keeps no handle (the answer is for tests). Null when the
  // layers are already gone.
  std::shared_ptr<Star> create(const StarOptions& options);

  // Collects a star at a multiplier: once per star; later calls do nothing. The points text
  // shows score x multiplier (at least 1).
  void got(Star& star, int multiplier = 1);

 private:
  void arrive(const std::shared_ptr<Star>& star);
  void bounce(const std::shared_ptr<Star>& star);
  void expire(const std::shared_ptr<Star>& star);
  void showPoints(const Star& star, long points);
  void burst(const std::shared_ptr<Star>& star);

  App& app_;
  const Layers& layers_;
  std::function<int()> multiplierStep_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
