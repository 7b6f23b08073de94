/*
 * Assembles two eyes and a mouth into one group and keeps it moving through two callbacks. A
 * repeating timer picks blinks and new look targets, while the frame listener hands the shared
 * look target to both eyes, so a target changed by idling, a press or a release is eased in over
 * the following frames. Both callbacks hold the face weakly and do not keep it in memory.
 */
#include "game/characters/Face.h"

#include "engine/display/Sprite.h"
#include "game/app/App.h"
#include "game/characters/CharacterEye.h"
#include "game/presentation/SpriteManager.h"

namespace quorvel {

std::shared_ptr<Face> Face::create(App& app) {
  std::shared_ptr<Face> face(new Face(app));
  // build() calls self(), which needs a shared_ptr that already owns the face, so this work cannot
  // move into the constructor.
  face->build();
  return face;
}

std::shared_ptr<Face> Face::self() {
  return std::static_pointer_cast<Face>(qv::DisplayObject::shared_from_this());
}

void Face::build() {
  name = "face";
  leftEye_ = CharacterEye::create(app_);
  leftEye_->name = "leftEye";
  leftEye_->setPosition(-5, 0);
  leftEye_->setScale(0.5);
  insert(leftEye_);
  rightEye_ = CharacterEye::create(app_);
  rightEye_->name = "rightEye";
  rightEye_->setPosition(5, 0);
  rightEye_->setScale(0.3);
  insert(rightEye_);
  auto mouth = app_.spriteManager.getAnimation(
      {.frames = {"mouthClosed", "mouthHappy", "mouthSad", "mouthShocked"}, .loopCount = std::nullopt});
  mouth->name = "mouth";
  mouth->setPosition(0, 7);
  mouth->setScale(0.5);
  insert(mouth);
  mouth_ = std::dynamic_pointer_cast<qv::Sprite>(mouth);
  setMouth(kClosed);

  std::weak_ptr<Face> weak = self();
  idleTimer_ = app_.engine.timers().after(self(), kIdleMs, [weak] {
    if (auto f = weak.lock()) f->idleLife();
  }, qv::Timers::kForever);
  frameListener_ = app_.engine.frameListeners().add(self(), [weak](double) {
    auto f = weak.lock();
    if (!f) return;
    f->leftEye_->setLookingAngle(f->lookTarget_);
    f->rightEye_->setLookingAngle(f->lookTarget_);
  });
}

// Of eight ticks, on average four do nothing, two change the look target with a blink, one only
// blinks and one winks. After a press the timer keeps running, but each tick ends at the idle_
// test.
void Face::idleLife() {
  if (!idle_) return;
  qv::Random& random = app_.engine.random();
  if (random.between(1, 2) == 1) return;  // half the time nothing happens
  if (random.between(1, 2) == 1) {
    // A new place to look, or straight ahead, with a blink.
    if (random.between(1, 2) == 1) lookTarget_.reset();
    else lookTarget_ = random.between(1, 360);
    blinkBoth();
  } else if (random.between(1, 2) == 1) {
    blinkBoth();
  } else {
    // A wink that turns into a blink: the right eye follows 150 ms later.
    leftEye_->blink();
    std::weak_ptr<CharacterEye> right = rightEye_;
    app_.engine.timers().after(self(), kSecondBlinkMs, [right] {
      if (auto r = right.lock()) r->blink();
    });
  }
}

void Face::blinkBoth() {
  leftEye_->blink();
  rightEye_->blink();
}

void Face::onPress() {
  idle_ = false;
  blinkBoth();
  lookTarget_.reset();
  setMouth(kShocked);
}

void Face::onRelease() {
  blinkBoth();
  lookTarget_.reset();
  setMouth(kHappy);
}

void Face::setMouth(int frame) {
  if (mouth_) mouth_->setFrame(frame);
}

int Face::mouthFrame() const { return mouth_ ? mouth_->frame() : kClosed; }

void Face::destroy() {
  if (idleTimer_) app_.engine.timers().cancel(idleTimer_);
  idleTimer_ = 0;
  if (frameListener_) app_.engine.frameListeners().remove(frameListener_);
  frameListener_ = 0;
  // Also drops a right-eye blink still waiting from a wink, which has no id of its own here.
  app_.engine.timers().cancelFor(self());
  removeSelf();
}

}  // namespace quorvel
