#include "game/characters/DeathScoreSign.h"

#include "engine/display/Display.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {

// Pops an object: straight to `from`, out to `peak` (out-quad), back to 1 (in-out-quad),
// 100 ms each way.
void pop(App& app, const std::shared_ptr<qv::DisplayObject>& object, double from, double peak) {
  qv::Transitions& tr = app.engine.transitions();
  tr.cancelFor(object);
  object->setScale(from);
  tr.to(object, {.xScale = peak, .yScale = peak}, {.timeMs = 100, .easing = qv::Easing::OutQuad});
  tr.to(object, {.xScale = 1.0, .yScale = 1.0},
        {.delayMs = 100, .timeMs = 100, .easing = qv::Easing::InOutQuad});
}

}  // namespace

std::shared_ptr<DeathScoreSign> DeathScoreSign::create(App& app, DeathScoreOptions options,
                                                       qv::Group* parent) {
  std::shared_ptr<DeathScoreSign> sign(new DeathScoreSign());
  sign->name = "deathScore";
  sign->inner_ = std::make_shared<qv::Group>();
  sign->inner_->name = "deathScoreInner";
  sign->inner_->setPosition(app.env.C.x, app.env.C.y - kAboveCentre);
  sign->insert(sign->inner_);
  auto sprite = app.spriteManager.getSprite("deathScoreSign");
  sprite->name = "deathScoreSign";
  sign->inner_->insert(sprite);

  qv::TextOptions o;
  o.text = "+" + std::to_string(options.score);
  o.font = app.env.font.bold;
  o.fontSize = kFontSize;
  auto text = qv::newText(std::move(o), app.engine.display().fontsPtr());
  text->name = "deathScoreText";
  text->setPosition(kTextOffsetX, 0);
  sign->inner_->insert(text);
  sign->text_ = text;

  if (parent) parent->insert(sign);
  else app.engine.stage().insert(sign);

  // The pop and the score's bounce. Not tied to the sign: the score bounces even when the
  // sign is gone before its pop.
  std::weak_ptr<qv::Group> inner = sign->inner_;
  // The work lives while either of them does (both go before the App).
  App* a = &app;
  std::weak_ptr<qv::DisplayObject> scoreUI = app.gameVars.scoreUI;
  qv::CallbackTarget target{sign.get(), [inner, scoreUI] {
                              return qv::alive(std::weak_ptr<qv::DisplayObject>(inner)) ||
                                     qv::alive(scoreUI);
                            }};
  app.engine.timers().after(kPopDelayMs, [a, inner, scoreUI] {
    if (auto i = inner.lock(); i && !i->isRemoved()) pop(*a, i, 1.1, 1.2);
    if (auto score = scoreUI.lock(); score && !score->isRemoved()) pop(*a, score, 1.2, 1.75);
  }, 1, target);
  return sign;
}

}  // namespace quorvel
