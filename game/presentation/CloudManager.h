#pragma once
// `cloudManager`: the ten clouds of the sky. Five base clouds of different sizes placed about
// the screen centre and a copy of each one screen width to the right; they drift left, the
// small ones slowest, and a cloud that has left the screen on the left comes back on the
// right with another shape. The art is drawn white and tinted with the scheme's cloud colour.

#include <memory>
#include <vector>

#include "engine/core/FrameListeners.h"
#include "engine/core/Timers.h"
#include "engine/display/Group.h"
#include "game/presentation/TransitionColor.h"

namespace qv {
class Sprite;
}

namespace quorvel {

struct App;

class CloudManager {
 public:
  static constexpr int kShapes = 6;          // frames "cloud01" .. "cloud06"
  static constexpr int kReturnShapes = 3;    // a returning cloud takes one of the first three
  static constexpr double kDriftPerScale = 0.5;  // content units a frame at scale 1
  static constexpr double kWrapCheckMs = 1000;

  struct Cloud {
    std::shared_ptr<qv::DisplayObject> sprite;  // owned by the cloud group
    double scale = 1;
  };

  // Does not take ownership of app, which must outlive this.
  explicit CloudManager(App& app);
  ~CloudManager();
  CloudManager(const CloudManager&) = delete;
  CloudManager& operator=(const CloudManager&) = delete;

  // Builds the clouds tinted `color` and starts the drift. The caller places the group.
  std::shared_ptr<qv::Group> create(const qv::Color& color);
  // Blends every cloud from one colour to the other over `timeMs` (1 ms when instant).
  void changeColor(const qv::Color& from, const qv::Color& to, double timeMs, bool instant);
  // Stops the drift and the wrap check and removes the group.
  void destroy();

  const std::vector<Cloud>& clouds() const { return clouds_; }
  const std::shared_ptr<qv::Group>& group() const { return group_; }

  // One frame of drift (skipped while the game is frozen), and the wrap check.
  void drift();
  void wrapAround();

 private:
  void addCloud(double scale, double x, double y, const qv::Color& color);
  static void showShape(qv::DisplayObject& cloud, int frame);

  App& app_;
  std::shared_ptr<qv::Group> group_;
  std::vector<Cloud> clouds_;
  TransitionColor colors_;
  qv::FrameListeners::Id driftListener_ = 0;
  qv::Timers::Id wrapTimer_ = 0;
};

}  // namespace quorvel
