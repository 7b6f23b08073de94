#pragma once
// `snow`: falling snow for the Christmas characters. Thirty flakes are already on their way
// down when the scene appears; then a new one starts above the screen twice a second. Each
// falls straight down at its own pace while it sways to the left now and then, and goes away
// below the screen. Flakes move by value transitions, so they hang still during a hit-stop.

#include <memory>

#include "engine/core/Timers.h"
#include "engine/display/Group.h"

namespace quorvel {

struct App;

class Snow {
 public:
  static constexpr int kStartFlakes = 30;
  static constexpr double kSpawnMs = 500;
  static constexpr double kSpawnY = -75;   // content units, above the screen
  static constexpr double kBelowScreen = 100;

  // Does not take ownership of app, which must outlive this.
  explicit Snow(App& app);
  ~Snow();
  Snow(const Snow&) = delete;
  Snow& operator=(const Snow&) = delete;

  // Builds the first flakes tinted `color` and starts the spawner. The caller places the group.
  std::shared_ptr<qv::Group> create(const qv::Color& color);
  // Stops the spawner and removes the group with every flake.
  void destroy();

  const std::shared_ptr<qv::Group>& group() const { return group_; }
  std::size_t flakeCount() const { return group_ ? group_->numChildren() : 0; }

 private:
  void addFlake(double y);
  void sway(const std::shared_ptr<qv::DisplayObject>& flake);

  App& app_;
  std::shared_ptr<qv::Group> group_;
  qv::Color color_;
  qv::Timers::Id spawnTimer_ = 0;
};

}  // namespace quorvel
