#pragma once
// `blade`: the pool of blade objects of one creation of the game scene. Rebuilt with 10 blades
// when the scene is created, grown on demand, destroyed at teardown. The scheduler takes a
// blade with getBlade(), readies it with init(options), places and turns it on; the blade
// goes back to the pool by itself when it sleeps.

#include <memory>
#include <vector>

namespace quorvel {

struct App;
class Blade;
struct Layers;

class BladePool {
 public:
  static constexpr int kInitialBlades = 10;
  // The pool stops growing here. The authored patterns never hold more than about 20 blades
  // at once (two overlapping patterns with their rockets, and the main pair); a downloaded
  // pattern that asks for more gets no more, so it can never stall the physics step.
  static constexpr int kMaxBlades = 128;

  // Neither is owned; both outlive the pool (the scene owns it).
  BladePool(App& app, Layers& layers);
  ~BladePool();
  BladePool(const BladePool&) = delete;
  BladePool& operator=(const BladePool&) = delete;

  // Empties the pool and creates 10 sleeping blades.
  void init();
  // Destroys every pooled blade.
  void destroy();
  // The first inactive blade, or a new one appended (logged "created new blade"); its partner
  // is cleared. The blade is not yet active: call init on it. nullptr (logged) when every one
  // of kMaxBlades is in use.
  std::shared_ptr<Blade> getBlade();
  // A new sleeping blade, not in the pool.
  std::shared_ptr<Blade> create();

  const std::vector<std::shared_ptr<Blade>>& blades() const { return blades_; }
  int activeCount() const;

 private:
  App& app_;
  Layers& layers_;
  std::vector<std::shared_ptr<Blade>> blades_;
};

}  // namespace quorvel
