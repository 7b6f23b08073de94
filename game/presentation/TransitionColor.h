#pragma once
// `TransitionColor`: blends an object's fill (a shape's fill, a sprite's tint) from one colour
// to another over time, one frame at a time on the game clock. Each object has at most one
// colour blend: starting another on the same object replaces the one running, so two blends
// never fight over the fill. Once the time has passed the end colour is set and the blend stops;
// a blend whose object is gone stops quietly.

#include <map>
#include <memory>

#include "engine/core/Easing.h"
#include "engine/core/FrameListeners.h"
#include "engine/display/DisplayObject.h"

namespace qv {
class Clock;
}

namespace quorvel {

struct TransitionColorOptions {
  qv::Color startColor{};  // red, green, blue in [0, 1]; alpha is ignored
  qv::Color endColor{};
  double time = 300;       // ms
  qv::Easing transition = qv::Easing::Linear;
};

class TransitionColor {
 public:
  // Neither is owned; both must outlive this object.
  TransitionColor(qv::FrameListeners& listeners, const qv::Clock& clock);
  ~TransitionColor();
  TransitionColor(const TransitionColor&) = delete;
  TransitionColor& operator=(const TransitionColor&) = delete;

  // Starts the blend on the object (shared, held weakly): the start colour now, then every
  // frame the eased mix for the time elapsed. Replaces a blend already running on it.
  void start(const std::shared_ptr<qv::DisplayObject>& object, const TransitionColorOptions& options);
  // Stops the object's blend where it is. False when none was running.
  bool cancel(const qv::DisplayObject* object);
  void cancelAll();
  bool isRunning(const qv::DisplayObject* object) const;
  std::size_t running() const;

  // The mix of start and end for elapsed of total ms, each component eased on its own.
  static qv::Color blend(const TransitionColorOptions& options, double elapsedMs);

 private:
  struct Running {
    std::weak_ptr<qv::DisplayObject> object;
    qv::FrameListeners::Id listener = 0;
  };
  void prune();

  qv::FrameListeners& listeners_;
  const qv::Clock& clock_;
  std::map<const qv::DisplayObject*, Running> running_;
};

// Sets the fill of a shape (dropping a gradient) or the tint of any other object, keeping the
// object's own opacity and the tint's alpha.
void setFill(qv::DisplayObject& object, const qv::Color& rgb);

}  // namespace quorvel
