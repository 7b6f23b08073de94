#pragma once
// The flashing marker that announces a hazard about to enter: a warning sign with arrows
// pointing where the danger comes from. Hidden until its delay has passed; then a countdown
// blip plays and it flashes (visibility toggled every 30 ms) until the 19th toggle removes it,
// 570 ms after it appeared. Plain timers: it flashes on through a hit-stop.

#include <memory>
#include <vector>

#include "engine/display/Group.h"

namespace quorvel {

struct App;

struct WarningOptions {
  double x = 0, y = 0;         // centre, content units of the layer
  double delayMs = 1;          // until it first shows
  std::vector<double> arrows;  // arrow directions, degrees (0 right, 90 down)
  bool isAnvil = false;        // the anvil's arrow sprite ("warningArrow02")
  bool explosive = false;      // a launcher's or a bomb's marker ("warningExplosive")
};

class WarningMarker : public qv::Group {
 public:
  static constexpr double kArrowDistance = 65;  // content units from the centre
  static constexpr double kToggleMs = 30;
  static constexpr int kToggles = 19;  // the last toggle removes the marker

  // Builds the marker into layer (which owns it) and starts its delay. The sprite frames:
  // "warning" / "warningExplosive", arrows "warningArrow01" / "warningArrowExplosive" /
  // "warningArrow02".
  static std::shared_ptr<WarningMarker> create(App& app, qv::Group& layer,
                                               const WarningOptions& options);

  const WarningOptions& options() const { return options_; }
  int toggles() const { return toggles_; }

 private:
  void flash(App& app);

  WarningOptions options_;
  int toggles_ = 0;
};

}  // namespace quorvel
