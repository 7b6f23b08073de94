/*
 * Assembles the button from its sprite, optional backdrop and optional label, and turns touches
 * into actions. onTouch sorts the events: a first touch goes to press, which takes the input focus
 * and remembers the finger, and its end or cancellation goes to letGo, which gives the focus back.
 * focused_ and touchId_ together decide whether an event belongs to the held press. enable can
 * also end a press, without any action.
 */
#include "game/screens/Button.h"

#include <cmath>

#include "engine/display/Display.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/presentation/Bzzt.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"

namespace quorvel {

namespace {

// Null when the object is not a sprite, as with a placeholder, so callers test the result.
qv::Sprite* asSprite(const std::shared_ptr<qv::DisplayObject>& o) {
  return dynamic_cast<qv::Sprite*>(o.get());
}

}  // namespace

Button::Button(App& app, ButtonOptions options) : app_(app), options_(std::move(options)) {}

std::shared_ptr<Button> Button::create(App& app, ButtonOptions options) {
  auto button = std::make_shared<Button>(app, std::move(options));
  Button& b = *button;
  b.name = b.options_.frameUp;

  // Inserted before the faces, so that it lies behind them.
  if (!b.options_.frameUpFlash.empty()) {
    AnimationRequest flash;
    flash.frames = {b.options_.frameUpFlash, b.options_.frameUp};
    flash.time = kFlashCycleMs;
    flash.loopCount = 0;
    b.flash_ = app.spriteManager.getAnimation(flash);
    b.flash_->name = b.options_.frameUpFlash;
    if (auto* s = asSprite(b.flash_)) s->play();
    b.insert(b.flash_);
  }

  // Both faces in one two-frame sprite that never plays: the touch picks the frame.
  AnimationRequest faces;
  faces.frames = {b.options_.frameUp, b.options_.frameDown};
  b.sprite_ = app.spriteManager.getAnimation(faces);
  b.sprite_->name = b.options_.frameUp + ":sprite";
  b.insert(b.sprite_);
  b.setFrame(1);

  b.insideGroup_ = std::make_shared<qv::Group>();
  b.insideGroup_->name = "insideGroup";
  b.insert(b.insideGroup_);

  if (!b.options_.text.empty()) {
    qv::TextOptions t;
    t.text = b.options_.text;
    t.font = app.env.font.bold;
    t.fontSize = kLabelSize;
    t.align = qv::TextAlign::Center;
    t.color = {0.2f, 0.2f, 0.2f, 1.f};
    b.label_ = app.engine.display().newText(t);
    b.label_->name = "buttonText";
    b.insideGroup_->insert(b.label_);
  }

  // The button owns the sprite and the sprite owns this handler; a strong capture would keep both
  // alive for good.
  std::weak_ptr<Button> weak = button;
  b.sprite_->setTouchHandler([weak](qv::TouchEvent& e) {
    auto self = weak.lock();
    return self && !self->isRemoved() && self->onTouch(e);
  });
  return button;
}

bool Button::onTouch(qv::TouchEvent& e) {
  if (!enabled_) return false;  // reaches whatever lies below
  const bool mine = focused_ && e.id == touchId_;
  switch (e.phase) {
    case qv::TouchPhase::Began:
      if (focused_) return true;  // a second finger on a held button changes nothing
      press(e);
      return true;
    case qv::TouchPhase::Moved:
      if (!mine) return false;
      // Measured from where the touch began, not from the last move: 90 across and 120 down is
      // exactly 150 and does not count yet.
      if (std::hypot(e.x - touchStart_.x, e.y - touchStart_.y) > kRubDistance && options_.onRub)
        options_.onRub();
      return true;
    case qv::TouchPhase::Ended:
      if (focused_ && !mine) return true;  // another finger lifted over a held button
      letGo(true);
      return true;
    case qv::TouchPhase::Cancelled:
      if (focused_ && !mine) return true;
      letGo(false);
      return true;
  }
  return false;
}

void Button::press(const qv::TouchEvent& e) {
  touchStart_ = {e.x, e.y};
  touchId_ = e.id;
  // With the focus set, later events of this finger come here even when it has left the sprite.
  app_.engine.input().setFocus(sprite_, e.id);
  focused_ = true;
  setFrame(2);
  playClick("switchDown0");
  // Held by a local copy: the action may remove the button or replace its own handler.
  auto self = std::static_pointer_cast<Button>(shared_from_this());
  if (auto action = options_.onPress) action();
  if (insideGroup_) insideGroup_->setY(kPressDepth);
  app_.bzzt.bzzt(2);
}

// Also reached by a touch that ends without a held press; wasFocused is then false, so neither the
// click nor the action follows.
void Button::letGo(bool runRelease) {
  auto self = std::static_pointer_cast<Button>(shared_from_this());
  const bool wasFocused = focused_;
  // Cleared before the action runs, so the action finds the button already released.
  focused_ = false;
  if (wasFocused) {
    setFrame(1);
    if (runRelease) playClick("switchUp0");
  }
  app_.bzzt.bzzt(1);
  if (insideGroup_) insideGroup_->setY(0);
  app_.engine.input().releaseFocus(sprite_.get());
  // Last: the action may leave the screen, destroying the button's whole group.
  if (wasFocused && runRelease) {
    if (auto action = options_.onRelease) action();
  }
}

// Picks one of two recordings: "switchDown0" becomes "switchDown01" or "switchDown02".
void Button::playClick(const char* base) {
  app_.sounds.play(std::string(base) + std::to_string(app_.engine.random().between(1, 2)));
}

void Button::enable(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The same restoring steps as letGo, but with no click, pulse or action. Once disabled, onTouch
  // refuses the finger's later events, so the press has to be undone here.
  if (!on && focused_) {
    focused_ = false;
    setFrame(1);
    if (insideGroup_) insideGroup_->setY(0);
    app_.engine.input().releaseFocus(sprite_.get());
  }
}

void Button::setFrame(int frame) {
  // Any value but 2 means the up frame. It is stored as well, so frame() can answer when there is
  // no real sprite.
  int f = frame == 2 ? 2 : 1;
  placeholderFrame_ = f;
  if (auto* s = asSprite(sprite_)) s->setFrame(f);
}

int Button::frame() const {
  if (auto* s = asSprite(sprite_)) return s->frame();
  return placeholderFrame_;
}

}  // namespace quorvel
