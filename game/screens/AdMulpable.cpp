/*
 * Shows the offer as one group on the stage and acts on the answer. Yes leaves the chosen
 * character in the game vars, where it outlasts the scene, and then reloads; No hands control back
 * through onNo_. Both answers take the group down through destroy(), and destroyed_ makes later
 * answers do nothing, such as a second tap.
 */
#include "game/screens/AdMulpable.h"

#include "engine/display/Display.h"
#include "engine/display/RectShape.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "game/app/App.h"
#include "game/characters/Objects.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/Button.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"

namespace quorvel {

bool AdMulpable::offerDue(App& app, bool medalUnlockOwed, bool hasAllCharacters) {
  const GameVars& vars = app.gameVars;
  return app.playerData.settings().getNumber("freeMulpableCount") <= app.gameSettings.number("maxFreeMulpables") &&
         !medalUnlockOwed && vars.sessionPlays >= vars.nextFreeCharacterPlay && !hasAllCharacters;
}

// build() runs after make_shared because its weak_from_this() is empty until a shared pointer owns
// the offer.
std::shared_ptr<AdMulpable> AdMulpable::create(App& app, std::function<void()> onNo) {
  auto offer = std::make_shared<AdMulpable>(app, std::move(onNo));
  offer->build();
  return offer;
}

void AdMulpable::build() {
  const Env& env = app_.env;
  group_ = std::make_shared<qv::Group>();
  group_->name = "adMulpable";
  app_.engine.stage().insert(group_);
  app_.screenOpened("adMulpable", group_);

  // Covers the screen so that touches beside the buttons do not reach what lies below. It is
  // invisible, hence hitTestable, and goes in first so that the buttons lie above it and get their
  // touches.
  auto swallow = qv::newRect(env.W, env.H);
  swallow->name = "offerSwallow";
  swallow->setPosition(env.C.x, env.C.y);
  swallow->setVisible(false);
  swallow->hitTestable = true;
  swallow->setTouchHandler([](qv::TouchEvent&) { return true; });
  group_->insert(swallow);

  auto box = app_.spriteManager.getSprite("textContainer");
  box->setPosition(env.C.x, env.C.y);
  group_->insert(box);
  qv::TextOptions t;
  t.text = app_.languages.get("New Mulpable?");
  t.font = env.font.bold;
  t.fontSize = 24;
  t.align = qv::TextAlign::Center;
  t.color = app_.colorSchemes.get("text");
  auto text = app_.engine.display().newText(t);
  text->name = "offerText";
  text->setPosition(env.C.x, env.C.y);
  group_->insert(text);

  // The offer owns the buttons, so a strong capture in their handlers would form a cycle and
  // neither would be freed.
  std::weak_ptr<AdMulpable> weak = weak_from_this();
  // Forty units under the box's lower edge: a box 100 high centred at 240 puts the buttons at 330.
  const double below = env.C.y + box->localBounds().h / 2 + 40;
  ButtonOptions yes;
  yes.frameUp = "buttonYesUp";
  yes.frameDown = "buttonYesDown";
  yes.onRelease = [weak] { if (auto self = weak.lock()) self->yes(); };
  yes_ = Button::create(app_, yes);
  yes_->name = "offerYes";
  yes_->setPosition(env.C.x + 60, below);
  group_->insert(yes_);
  ButtonOptions no;
  no.frameUp = "buttonNoUp";
  no.frameDown = "buttonNoDown";
  no.onRelease = [weak] { if (auto self = weak.lock()) self->no(); };
  no_ = Button::create(app_, no);
  no_->name = "offerNo";
  no_->setPosition(env.C.x - 60, below);
  group_->insert(no_);
}

void AdMulpable::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (group_) group_->removeSelf();
}

void AdMulpable::yes() {
  if (destroyed_) return;
  // Removing the group or changing the scene may drop the last outside reference, so this one
  // keeps the object alive until the method returns.
  auto keep = shared_from_this();
  App& app = app_;
  GameVars& vars = app.gameVars;
  auto name = app.objects.getRandomUnlock();
  if (!name) {
    // Nothing left to give (unlocked elsewhere meanwhile): the run starts as after No.
    no();
    return;
  }
  vars.sessionPlays -= 1;  // the coming reload is not a run
  app.playerData.settings().increment("freeMulpableCount", 1);
  app.playerData.settings().save();
  // Assigned rather than appended, so characters already waiting are replaced by this one.
  vars.unlockCharacters = {*name};
  vars.freeMulpable = true;
  destroy();
  app.engine.scenes().removeHidden();
  app.engine.scenes().gotoScene("reload");  // last: the reload tears the game scene down
}

void AdMulpable::no() {
  if (destroyed_) return;
  // onNo_ is a member and may release the offer; without this reference the function could be
  // destroyed while it runs.
  auto keep = shared_from_this();
  destroy();
  if (onNo_) onNo_();
}

}  // namespace quorvel
