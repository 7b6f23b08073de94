/*
 * Clears hidden scenes on create and again on show, then a timer moves on to gameplay.
 */
#include "game/app/ReloadScene.h"

#include "engine/display/Group.h"
#include "engine/scene/SceneManager.h"
#include "game/app/App.h"

namespace quorvel {

void ReloadScene::create(qv::Group&) { app_.engine.scenes().removeHidden(); }

void ReloadScene::show(qv::Group& view) {
  app_.engine.scenes().removeHidden();
  // Tied to the view, so it ends with it.
  app_.engine.timers().after(view.shared_from_this(), 10,
                             [this] { app_.engine.scenes().gotoScene("gameplay"); });
}

}  // namespace quorvel
