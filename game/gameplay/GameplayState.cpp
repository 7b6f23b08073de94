// The game scene's part of the runner's state dump: one entry per module of the creation,
// under the names the game gives them.

#include "game/gameplay/Gameplay.h"

namespace quorvel {

void Gameplay::addState(nlohmann::json& state) const {
  state["runState"] = runStateName(state_);
}

}  // namespace quorvel
