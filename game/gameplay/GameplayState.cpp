// The game scene's part of the runner's state dump: one entry per module of the creation,
// under the names the game gives them.

#include "game/gameplay/Gameplay.h"

#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/Death.h"
#include "game/hazards/Sequences.h"
#include "game/screens/CharacterSelect.h"
#include "game/gameplay/LaunchControl.h"
#include "game/hazards/Flies.h"
#include "game/hazards/HazardState.h"
#include "game/screens/GameOver.h"
#include "game/screens/Tips.h"
#include "game/state/GameVars.h"

namespace quorvel {

// Fills the object it is handed and changes nothing in the game. A module held by pointer adds its
// entry only while it exists, so a missing key means the module is absent, not that its values are
// zero. Hazards, groups, sequences and the rule number are written on each call.
void Gameplay::addState(nlohmann::json& state) const {
  state["runState"] = runStateName(state_);
  // The character of this creation, alive or at the place it died: how it fares.
  if (character_) {
    // Indexing creates a null entry when the key is missing, so the fallback below applies only if
    // nothing has filled the entry before. An object already there keeps its position and velocity
    // and only gains the three flags.
    nlohmann::json& o = state["objectInPlay"];
    if (!o.is_object())
      o = {{"x", character_->x()}, {"y", character_->y()}, {"rotation", character_->rotation()},
           {"vx", 0.0}, {"vy", 0.0}};
    o["alive"] = character() != nullptr;
    // noBounce is also tested against burned, so shredded and burnt are never both true.
    o["shredded"] = character_->noBounce && !character_->burned;
    o["burnt"] = character_->burned;
  }
  if (launchControl_)
    state["launchControl"] = {{"launchCount", launchControl_->launchCount()},
                              {"reapplications", launchControl_->reapplications()},
                              {"framesSinceTap", launchControl_->framesSinceTap()},
                              {"touchDown", launchControl_->touchDown()},
                              {"hitStop", launchControl_->hitStopRunning()},
                              {"dead", launchControl_->dead()}};
  if (death_)
    state["death"] = {{"continuesShown", death_->continuesShown()},
                      {"continueEligible", death_->continueEligible()},
                      {"tremor", death_->tremor()},
                      {"bonusCounter", death_->bonusCounter()},
                      {"snapshotTaken", death_->snapshotTaken()},
                      {"deadCopy", death_->deadCopy() && !death_->deadCopy()->destroyed()}};
  state["hazards"] = hazardsState(layers_);
  state["groups"] = layers_.state();
  if (flies_) state["flies"] = flies_->state();
  // Goes through character(), not character_, so a dead character loses this entry while
  // objectInPlay stays.
  if (const CharacterBody* c = character()) state["character"] = c->state();
  state["sequences"] = app_.sequences.state();
  if (characterSelect_ && !characterSelect_->closed()) state["characterSelect"] = characterSelect_->state();
  // An idle game-over screen counts as absent, just as a closed character select does above.
  if (gameOver_ && gameOver_->phase() != GameOver::Phase::Idle) state["gameOver"] = gameOver_->state();
  if (tips_) state["rules"] = {{"tip", tips_->tipNumber()}, {"shown", tips_->tip() != nullptr}};
  state["ruleNumber"] = app_.rules.ruleNumber();
  if (score_) {
    nlohmann::json s;
    s["score"] = app_.gameVars.score;
    s["displayed"] = score_->displayedScore();
    s["multiplier"] = score_->multiplier();
    s["multiplierStep"] = score_->multiplierStep();
    s["pickupsOnScreen"] = app_.gameVars.pickupsOnScreen;
    s["playerSkill"] = app_.gameVars.playerSkill;
    s["skillRate"] = score_->skill().rate();
    // Both branches are wrapped as json because the conditional needs one type. Without a
    // milestone the key is still present, holding null.
    s["shownMilestone"] = score_->shownMilestone() ? nlohmann::json(*score_->shownMilestone()) : nlohmann::json();
    s["shown"] = score_->shown();
    state["score"] = s;
  }
}

}  // namespace quorvel
