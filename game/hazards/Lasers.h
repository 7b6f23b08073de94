#pragma once
// `laser`: the pool of laser emitters of one creation of the game scene. Rebuilt with 10 when
// the scene is created, grown on demand, destroyed at teardown. The scheduler takes a laser
// with getLaser(), readies it with init(), places, turns and puts it in the foreground layer.

#include <memory>
#include <vector>

namespace quorvel {

struct App;
struct Layers;
class Laser;

class Lasers {
 public:
  static constexpr int kInitialLasers = 10;

  // Neither is owned; both outlive the pool (the scene owns it).
  Lasers(App& app, Layers& layers);
  ~Lasers();
  Lasers(const Lasers&) = delete;
  Lasers& operator=(const Lasers&) = delete;

  // Empties the pool and creates 10 sleeping lasers.
  void init();
  // Destroys every pooled laser and its sensor.
  void destroy();
  // The first inactive laser, or a new one appended (logged "created new laser"). Not yet
  // active: call init on it.
  std::shared_ptr<Laser> getLaser();
  // A new sleeping laser, not in the pool.
  std::shared_ptr<Laser> create();

  const std::vector<std::shared_ptr<Laser>>& lasers() const { return lasers_; }

 private:
  App& app_;
  Layers& layers_;
  std::vector<std::shared_ptr<Laser>> lasers_;
};

}  // namespace quorvel
