#pragma once
// The hazards' part of the runner's state dump: every awake hazard in the playfield's layers,
// back to front, as {kind, x, y, rotation, on} (content units, degrees; `on`: spinning up,
// charging or firing, dropping, launched). Lasers add `beam` (0 idle, 1 charging, 2 firing).

#include <nlohmann/json.hpp>

namespace quorvel {

struct Layers;

nlohmann::json hazardsState(const Layers& layers);

}  // namespace quorvel
