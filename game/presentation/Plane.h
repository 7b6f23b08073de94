#pragma once
// `plane`: one of the two contrails across the sky, a thin line that grows slowly from beyond
// one screen edge into the screen. When it has grown to twice its full length it fades out and
// starts again small. Where each contrail is and how far it has grown lives in the run state's
// `planes`, so a contrail carries on where it was when the game scene is built again.

#include <memory>
#include <vector>

#include "engine/core/FrameListeners.h"
#include "engine/core/Transitions.h"
#include "engine/display/Group.h"
#include "game/presentation/TransitionColor.h"
#include "game/state/GameVars.h"

namespace qv {
class Random;
class RectShape;
}  // namespace qv

namespace quorvel {

struct App;
struct Env;

class Plane {
 public:
  static constexpr double kOpacity = 0.6;
  static constexpr double kStartFactor = 0.01;
  static constexpr double kFadeAtFactor = 2;
  static constexpr double kFadeMs = 5000;
  static constexpr double kGrowthDivisor = 54000;  // contrail n grows by n / this a frame

  // The two fresh records: both beyond the same edge (right or left, even chance), the
  // second 100 .. 150 units below the first, each at its own slant of -15 .. 15 degrees.
  static std::vector<PlanePosition> makeRecords(const Env& env, qv::Random& random);

  // number: 1 or 2 (the second grows twice as fast). Does not take ownership of app.
  Plane(App& app, int number);
  ~Plane();
  Plane(const Plane&) = delete;
  Plane& operator=(const Plane&) = delete;

  // Builds the contrail from its record in `planes` (making both records when the list does
  // not hold two) and starts its growth. The caller places the group.
  std::shared_ptr<qv::Group> create(const qv::Color& color);
  // Blends the line from one colour to the other over `timeMs` (1 ms when instant).
  void changeColor(const qv::Color& from, const qv::Color& to, double timeMs, bool instant);
  // Saves the record back into `planes`, stops the growth and removes the group.
  void destroy();

  int number() const { return number_; }
  double lengthFactor() const { return record_.lengthFactor; }
  bool fading() const { return fading_; }
  const std::shared_ptr<qv::RectShape>& line() const { return line_; }

  // One frame of growth.
  void grow();

 private:
  void startFade();

  App& app_;
  const int number_;
  PlanePosition record_;
  std::shared_ptr<qv::Group> group_;
  std::shared_ptr<qv::RectShape> line_;
  TransitionColor colors_;
  qv::FrameListeners::Id growListener_ = 0;
  bool fading_ = false;
};

}  // namespace quorvel
