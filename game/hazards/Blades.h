#pragma once
// `blades`: the two large main blades at the bottom corners (the mulper). Built with the game
// scene, creeping backwards on the menus, switched on when play begins, destroyed with the
// scene; they never sleep. They kill the character outright, and each is the other's partner,
// so a skim or a cut stains both.

#include <memory>

namespace quorvel {

struct App;
class Blade;
class BladePool;
struct Layers;

class Blades {
 public:
  static constexpr double kInsetX = 60;    // content units from the side edges
  static constexpr double kBelowH = 20;    // content units below the bottom edge
  static constexpr double kTabletInset = 15;

  // None is owned; all outlive the pair (the scene owns it and the pool).
  Blades(App& app, Layers& layers, BladePool& pool);
  ~Blades();
  Blades(const Blades&) = delete;
  Blades& operator=(const Blades&) = delete;

  // The left blade in the background layer, the right one in the foreground (the character's
  // layer lies between them), both creeping as on the menus.
  void create();
  // Play begins: the start-up and running sounds on channels 2 and 3, both blades spinning up.
  void activate();
  // Stops channels 2 and 3 and destroys both blades.
  void destroy();

  bool isOn = false;
  const std::shared_ptr<Blade>& left() const { return left_; }
  const std::shared_ptr<Blade>& right() const { return right_; }

 private:
  App& app_;
  Layers& layers_;
  BladePool& pool_;
  std::shared_ptr<Blade> left_, right_;
};

}  // namespace quorvel
