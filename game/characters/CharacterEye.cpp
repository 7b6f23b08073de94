/*
 * Builds one eye from a framed white and a pupil. Looking runs on an angle and a distance: callers
 * set the targets, each eased call moves both values a step, and placePupil turns the result into
 * a position. Blinking, shutting and dying switch the white's frame and hide the pupil, and once
 * the dead flag is set, later blinks and shuts do nothing.
 */
#include "game/characters/CharacterEye.h"

#include "engine/display/Sprite.h"
#include "game/app/App.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/SpriteManager.h"

namespace quorvel {

std::shared_ptr<CharacterEye> CharacterEye::create(App& app) {
  std::shared_ptr<CharacterEye> eye(new CharacterEye(app));
  eye->name = "eye";
  eye->white_ = app.spriteManager.getAnimation({.frames = {"eye", "eyeBlink", "eyeShut", "eyeDead"}, .loopCount = std::nullopt});
  eye->whiteFrames_ = std::dynamic_pointer_cast<qv::Sprite>(eye->white_);
  eye->insert(eye->white_);
  eye->pupil_ = app.spriteManager.getSprite("eyePupil");
  eye->insert(eye->pupil_);
  eye->setFrame(kOpen);
  return eye;
}

void CharacterEye::setFrame(int frame) {
  if (whiteFrames_) whiteFrames_->setFrame(frame);
}

int CharacterEye::frame() const { return whiteFrames_ ? whiteFrames_->frame() : kOpen; }

void CharacterEye::placePupil() {
  const qv::Vec2 at = getPower(angle_.eased, distance_.eased);
  pupil_->setPosition(at.x, at.y);
}

void CharacterEye::setLookingAngle(std::optional<double> angleDegrees) {
  if (angleDegrees) {
    angle_.actual = *angleDegrees;
    distance_.actual = kLookDistance;
  } else {
    // The angle target stays as it was, so the pupil draws in towards the centre instead of also
    // turning to some default direction.
    distance_.actual = 0;
  }
  angle_.getEased(kAngleRate);
  distance_.getEased(kDistanceRate);
  placePupil();
}

void CharacterEye::setLookingAngleInstant(std::optional<double> angleDegrees) {
  if (angleDegrees) angle_.actual = angle_.eased = *angleDegrees;
  distance_.actual = distance_.eased = angleDegrees ? kLookDistance : 0.0;
  placePupil();
}

void CharacterEye::blink() {
  if (dead_) return;
  setFrame(kBlink);
  pupil_->setVisible(false);
  std::weak_ptr<qv::DisplayObject> weak = shared_from_this();
  app_.engine.timers().after(
      kBlinkMs,
      [this, weak] {
        // dead() may be called within the 50 ms; without the second test this callback would
        // reopen a dead character's eye.
        if (!qv::alive(weak) || dead_) return;
        setFrame(kOpen);
        pupil_->setVisible(true);
      },
      1, qv::CallbackTarget::of(shared_from_this()));
}

void CharacterEye::dead() {
  dead_ = true;
  pupil_->setVisible(false);
  setFrame(kShut);
}

void CharacterEye::shut(bool flip) {
  if (dead_) return;
  pupil_->setVisible(false);
  setFrame(kShut);
  if (flip) white_->setRotation(180);
}

void CharacterEye::noBack() { white_->setAlpha(0.01); }

void CharacterEye::destroy() {
  app_.engine.timers().cancelFor(shared_from_this());
  removeSelf();
}

}  // namespace quorvel
