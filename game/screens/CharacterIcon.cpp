/*
 * Builds one character's menu picture as a display group and keeps it lively with timed glances
 * and scale pops. build() inserts the backing, the body and the name in that order, so the body is
 * drawn over the backing, and then starts the look timer. Timer and transition callbacks hold weak
 * pointers, so a pending one doesn't keep a dropped icon alive. standIn_ and white_ remember which
 * body art the icon itself put up, and the silhouette calls act while the body still shows that
 * art.
 */
#include "game/screens/CharacterIcon.h"

#include "engine/display/Display.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/Objects.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/ShineyFrames.h"

namespace quorvel {

CharacterIcon::CharacterIcon(App& app, CharacterIconOptions options)
    : app_(app), options_(std::move(options)) {}

// Building is a second step because startLookTimer() calls shared_from_this(), which needs a
// shared_ptr to own the icon already; the constructor is too early for that.
std::shared_ptr<CharacterIcon> CharacterIcon::create(App& app, CharacterIconOptions options) {
  auto icon = std::make_shared<CharacterIcon>(app, std::move(options));
  icon->build();
  return icon;
}

void CharacterIcon::build() {
  name = "characterIcon:" + options_.name;
  shownName_ = options_.unlocked ? options_.name : kLockedName;
  const CharacterRecord* record = app_.objects.record(options_.name);
  // A name without a record counts as not secret and gets the plain disc.
  secret_ = record && record->unlock.has_value();

  buildBacking();

  CharacterOptions look;
  look.icon = true;
  body_ = CharacterBody::createObject(app_, options_.name, look);
  body_->setPosition(0, kBodyY);
  body_->setScale(kBodyScale);
  if (!options_.unlocked) {
    body_->hideFace();
    // Without body art there is nothing to hide for later, so such an icon turns white at once
    // even with silhouetteLater.
    if (options_.silhouetteLater && body_->body) {
      // The coloured art stands in, hidden, until the silhouette is asked for.
      body_->body->setVisible(false);
      standIn_ = body_->body;
    } else {
      body_->setWhite(true);
    }
  }
  insert(body_);

  qv::TextOptions t;
  // The roster name is the English text; a locked icon shows "?" in every language.
  t.text = options_.unlocked ? app_.languages.get(options_.name) : std::string(kLockedName);
  t.font = app_.env.font.reserve;
  t.fontSize = options_.fontSize;
  t.width = options_.textWidth;
  t.align = qv::TextAlign::Center;
  t.color = app_.colorSchemes.get("text");
  text_ = app_.engine.display().newText(t);
  text_->name = "iconName";
  text_->setPosition(options_.textOffset.x, kNameY + options_.textOffset.y);
  insert(text_);

  startLookTimer();
}

void CharacterIcon::buildBacking() {
  backing_ = std::make_shared<qv::Group>();
  backing_->name = "iconBacking";
  const qv::Color bg = app_.colorSchemes.get("bg02");
  if (secret_) {
    backing_->setY(kShineY);
    auto layer = app_.spriteManager.getSprite("shinyLayer01");
    layer->setTint(bg);
    backing_->insert(layer);
    AnimationRequest shine;
    shine.frames = ShineyFrames::frames();
    shine.time = ShineyFrames::kLoopMs;
    shine.loopCount = 0;
    auto sweep = app_.spriteManager.getAnimation(shine);
    sweep->name = "shine";
    if (auto* s = dynamic_cast<qv::Sprite*>(sweep.get())) {
      // Each shine starts on a random frame, so several secret icons side by side don't sweep in
      // step.
      s->setFrame(app_.engine.random().between(1, s->numFrames()));
      s->play();
    }
    backing_->insert(sweep);
  } else {
    auto disc = app_.spriteManager.getSprite("eyeBig");
    disc->setScale(kDiscScale);
    disc->setTint(bg);
    backing_->insert(disc);
  }
  backing_->setVisible(!options_.noBack);
  insert(backing_);
}

void CharacterIcon::startLookTimer() {
  // Drawn once per icon and then kept for all repeats, so neighbouring icons drift apart instead
  // of glancing together.
  lookPeriodMs_ = app_.engine.random().between(static_cast<int>(kLookMinMs),
                                               static_cast<int>(kLookMaxMs));
  std::weak_ptr<CharacterIcon> weak = std::static_pointer_cast<CharacterIcon>(shared_from_this());
  lookTimer_ = app_.engine.timers().after(
      lookPeriodMs_,
      [weak] {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        auto& random = self->app_.engine.random();
        // Half of the ticks pick a random direction, the other half look straight ahead again.
        if (random.between(1, 2) == 1)
          self->setLookAngle(random.between(1, 360));
        else
          self->setLookAngle();
      },
      qv::Timers::kForever,
      qv::CallbackTarget::of(std::static_pointer_cast<qv::DisplayObject>(shared_from_this())));
}

void CharacterIcon::setLookAngle(std::optional<double> angleDegrees) {
  if (!body_ || destroyed_) return;
  body_->blink();
  body_->setLookingAngleInstant(angleDegrees);
}

bool CharacterIcon::silhouetteWaiting() const {
  if (destroyed_ || !body_ || !body_->body) return false;
  auto standIn = standIn_.lock();
  return standIn && standIn == body_->body;
}

void CharacterIcon::showSilhouette(bool on) {
  if (destroyed_ || !body_ || !body_->body) return;
  // Whatever else the body shows (unlocked meanwhile: the reveal put its coloured art in) stays.
  if (on) {
    if (!silhouetteWaiting()) return;
    body_->setWhite(true);
    white_ = body_->body;
  } else {
    auto white = white_.lock();
    if (!white || white != body_->body) return;
    // The order matters: the white art is dropped first, then whatever art the body holds after
    // that is hidden and remembered, so a later showSilhouette(true) finds it waiting.
    body_->setWhite(false);
    body_->body->setVisible(false);
    standIn_ = body_->body;
    white_.reset();
  }
}

void CharacterIcon::showText(bool on) {
  if (text_) text_->setVisible(on);
}

void CharacterIcon::scalePop() {
  // The peak is an absolute scale here, not a factor: the body goes 0.935, 1.2, 0.85.
  pop(kBodyScale * 1.1, 1.2, kBodyScale, kPopLegMs);
}

void CharacterIcon::select() {
  if (!body_ || destroyed_) return;
  body_->negative();
  body_->talk();
  body_->setLookingAngleInstant();
  // Relative to where the body rests: a pop still under way would otherwise be taken as the
  // resting size and leave the icon enlarged for good.
  const double s = popping_ ? restScale_ : body_->xScale();
  // At a resting scale of 0.85 this runs 0.935, 1.02, 0.85. Tapping again in mid-pop gives the
  // same numbers, since s then comes from restScale_.
  pop(s * 1.1, s * 1.2, s, kSelectLegMs);
}

void CharacterIcon::pop(double first, double peak, double rest, double legMs) {
  if (!body_ || destroyed_) return;
  // One pop at a time: popTransition_ can hold a single id, and two pops would pull the same scale
  // in different directions.
  cancelPop();
  popping_ = true;
  restScale_ = rest;
  body_->setScale(first);
  std::weak_ptr<CharacterIcon> weak = std::static_pointer_cast<CharacterIcon>(shared_from_this());
  auto& transitions = app_.engine.transitions();
  popTransition_ = transitions.to(
      body_, {.xScale = peak, .yScale = peak},
      {.timeMs = legMs, .easing = qv::Easing::OutQuad, .onComplete = [weak, rest, legMs] {
         auto self = weak.lock();
         if (!self || self->destroyed_ || !self->body_) return;
         // The second leg's id replaces the first's, so cancelPop() reaches whichever leg is
         // running.
         self->popTransition_ = self->app_.engine.transitions().to(
             self->body_, {.xScale = rest, .yScale = rest},
             {.timeMs = legMs, .easing = qv::Easing::InOutQuad, .onComplete = [weak] {
                if (auto s = weak.lock()) {
                  s->popping_ = false;
                  s->popTransition_ = 0;
                }
              }});
       }});
}

void CharacterIcon::cancelPop() {
  if (popTransition_) app_.engine.transitions().cancel(popTransition_);
  popTransition_ = 0;
  popping_ = false;
}

void CharacterIcon::destroy() {
  if (destroyed_) return;
  // Set before anything is torn down. body_ keeps its pointer afterwards, so the other methods
  // rely on this flag to leave the destroyed body alone.
  destroyed_ = true;
  if (lookTimer_) app_.engine.timers().cancel(lookTimer_);
  lookTimer_ = 0;
  cancelPop();
  if (body_) body_->destroy();
}

}  // namespace quorvel
