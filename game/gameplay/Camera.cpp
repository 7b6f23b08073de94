/*
 * Turns the character's position into three targets, eases a stored value towards each, and writes
 * the results to two groups: the shift to moveGroup, the rotation and scale to camera. The eased
 * values persist between frames, which is what makes the motion smooth.
 */
#include "game/gameplay/Camera.h"

#include <cmath>

#include "game/app/App.h"
#include "game/gameplay/Layers.h"
#include "game/presentation/Helpers.h"
#include "game/state/GameVars.h"

namespace quorvel {

Camera::Targets Camera::targetsFor(const qv::Vec2* character, qv::Vec2 centre) {
  if (!character) return {};
  Targets t;
  t.tilt = (centre.x - character->x) * kTiltPerUnit;
  t.followX = (centre.x - character->x) * kFollowXPerUnit;
  // At y 120 the shift is 30; at y 80 it would be 70 and is held at 50; below the line it is 0.
  t.followY = clamp(kFollowYLine - character->y, 0, kMaxFollowY);
  return t;
}

void Camera::attach(App& app, Layers& layers) {
  app_ = &app;
  layers_ = &layers;
  tilt_ = Ease::create(0);
  followX_ = Ease::create(0);
  followY_ = Ease::create(0);
}

void Camera::detach() {
  app_ = nullptr;
  layers_ = nullptr;
}

// Both sides zoom out alike: 100 units off centre gives a tilt target of 1 or -1, where the scale
// settles at 0.9.
double Camera::zoom() const { return 1 - kZoomPerTilt * std::abs(tilt_.eased); }

void Camera::update() {
  if (!app_ || !layers_ || !layers_->camera || !layers_->moveGroup) return;
  if (app_->gameVars.physicsPause) return;
  const auto& character = app_->objectInPlay;
  qv::Vec2 at;
  const bool inPlay = character && !app_->objectInPlayDead && !character->isRemoved();
  if (inPlay) at = character->position();
  const Targets t = targetsFor(inPlay ? &at : nullptr, app_->env.C);
  tilt_.actual = t.tilt;
  followX_.actual = t.followX;
  followY_.actual = t.followY;
  const double tilt = tilt_.getEased(kTiltRate);
  const double fx = followX_.getEased(kFollowXRate);
  const double fy = followY_.getEased(kFollowYRate);
  layers_->moveGroup->setPosition(fx, fy);
  layers_->camera->setRotation(kRotationPerTilt * tilt);
  layers_->camera->setScale(1 - kZoomPerTilt * std::abs(tilt));
}

}  // namespace quorvel
