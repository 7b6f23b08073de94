// The game scene's part of the runner's state dump: one entry per module of the creation,
// under the names the game gives them.

#include "game/gameplay/Gameplay.h"

#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/hazards/Flies.h"
#include "game/hazards/HazardState.h"

namespace quorvel {

void Gameplay::addState(nlohmann::json& state) const {
  state["runState"] = runStateName(state_);
  state["hazards"] = hazardsState(layers_);
  state["groups"] = layers_.state();
  if (flies_) state["flies"] = flies_->state();
  if (const CharacterBody* c = character()) state["character"] = c->state();
  state["sequences"] = app_.sequences.state();
  if (score_) {
    nlohmann::json s;
    s["score"] = app_.gameVars.score;
    s["displayed"] = score_->displayedScore();
    s["multiplier"] = score_->multiplier();
    s["multiplierStep"] = score_->multiplierStep();
    s["pickupsOnScreen"] = app_.gameVars.pickupsOnScreen;
    s["playerSkill"] = app_.gameVars.playerSkill;
    s["skillRate"] = score_->skill().rate();
    s["shownMilestone"] = score_->shownMilestone() ? nlohmann::json(*score_->shownMilestone()) : nlohmann::json();
    s["shown"] = score_->shown();
    state["score"] = s;
  }
}

}  // namespace quorvel
