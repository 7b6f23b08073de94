/*
 * Walks the children of three layers and turns each one that is an awake hazard into a JSON
 * object, asking the Hazard interface for its kind and switch state and the display object for its
 * place.
 */
#include "game/hazards/HazardState.h"

#include "game/gameplay/Layers.h"
#include "game/hazards/Hazard.h"
#include "game/hazards/Laser.h"

namespace quorvel {

nlohmann::json hazardsState(const Layers& layers) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto* layer : {&layers.background, &layers.gameplay, &layers.foreground}) {
    // A missing layer is skipped; with none at all the result is still an empty array, not null.
    if (!*layer) continue;
    for (const auto& child : (*layer)->children()) {
      const Hazard* hazard = hazardOf(child.get());
      if (!hazard || !hazard->isAwake()) continue;
      nlohmann::json h;
      h["kind"] = hazard->kind();
      h["x"] = child->x();
      h["y"] = child->y();
      h["rotation"] = child->rotation();
      h["on"] = hazard->isSwitchedOn();
      if (const auto* laser = dynamic_cast<const Laser*>(hazard))
        h["beam"] = static_cast<int>(laser->beam());
      out.push_back(std::move(h));
    }
  }
  return out;
}

}  // namespace quorvel
