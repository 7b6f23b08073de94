#include "game/screens/Starters.h"

#include "engine/display/Display.h"
#include "engine/display/RectShape.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "game/app/App.h"
#include "game/characters/Objects.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/Button.h"
#include "game/screens/CharacterIcon.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"

namespace quorvel {

namespace {

constexpr double kHeadingAbove = 95;   // the heading, above the screen centre
constexpr double kPlayBelow = 115;     // the Play button, below it
constexpr double kHitWidth = 86, kHitHeight = 100;  // an icon's touch area around its centre

}  // namespace

const std::array<Starters::Trio, 6>& Starters::trios() {
  static const std::array<Trio, 6> t = {{{1, 8, 11}, {13, 18, 23}, {27, 30, 36},
                                         {39, 41, 45}, {50, 54, 59}, {64, 62, 61}}};
  return t;
}

Starters::Starters(App& app) : app_(app) {}

Starters::~Starters() {
  // The owner calls destroy(); one dropped without it still leaves the screen, and its
  // timetable, tied to the group, stops with it. The engine may be shutting down: touch
  // only the display tree here.
  *alive_ = false;
  if (group_ && !destroyed_) group_->removeSelf();
}

std::optional<std::string> Starters::waitingStarter(App& app) {
  const GameVars& vars = app.gameVars;
  if (!vars.selectingFirstCharacter || vars.unlockCharacters.empty()) return std::nullopt;
  if (vars.unlockCharacters.front() != *vars.selectingFirstCharacter) return std::nullopt;
  return vars.selectingFirstCharacter;
}

std::shared_ptr<qv::Group> Starters::create() {
  const Env& env = app_.env;
  group_ = std::make_shared<qv::Group>();
  group_->name = "starters";
  app_.screenOpened("starters", group_);

  trioIndex_ = app_.engine.random().between(0, static_cast<int>(trios().size()) - 1);
  const Trio& trio = trios()[static_cast<std::size_t>(trioIndex_)];

  qv::TextOptions t;
  t.text = app_.languages.get("Choose your first Mulpable");
  t.font = env.font.bold;
  t.fontSize = 16;
  t.align = qv::TextAlign::Center;
  t.color = app_.colorSchemes.get("text");
  heading_ = app_.engine.display().newText(t);
  heading_->name = "startersHeading";
  heading_->setPosition(env.C.x, env.C.y - kHeadingAbove);
  heading_->setVisible(false);
  group_->insert(heading_);

  marker_ = app_.spriteManager.getSprite("select");
  marker_->name = "startersMarker";
  marker_->setVisible(false);
  group_->insert(marker_);

  std::weak_ptr<bool> alive = alive_;
  for (std::size_t i = 0; i < trio.size(); ++i) {
    CharacterIconOptions o;
    o.name = app_.objects.getObjectByNumber(trio[i]);
    if (o.name.empty()) {
      // A roster that failed to load has nobody to offer; an empty name must never be
      // queued for unlocking.
      app_.print("No starter number " + std::to_string(trio[i]));
      continue;
    }
    o.unlocked = true;
    o.noBack = true;
    o.fontSize = 13;
    o.textOffset = {0, 2};
    auto icon = CharacterIcon::create(app_, o);
    icon->setPosition(env.C.x + (static_cast<double>(i) - 1.0) * kIconSpacing, env.C.y);
    icon->showText(false);
    icon->setVisible(false);
    // A touch area the size of the icon, so a tap between the body's outline and its name
    // still counts.
    auto area = qv::newRect(kHitWidth, kHitHeight);
    area->name = "startersIconArea";
    area->setVisible(false);
    area->hitTestable = true;
    icon->insert(0, area);
    const std::size_t slot = icons_.size();
    icon->setTouchHandler([this, alive, slot](qv::TouchEvent& e) {
      if (!alive.lock() || e.phase != qv::TouchPhase::Began) return false;
      choose(slot);
      return true;
    });
    group_->insert(icon);
    icons_.push_back(icon);
  }

  ButtonOptions b;
  b.frameUp = "buttonPlayUp";
  b.frameDown = "buttonPlayDown";
  b.onRelease = [this, alive] {
    if (alive.lock()) play();
  };
  play_ = Button::create(app_, b);
  play_->setPosition(env.C.x, env.C.y + kPlayBelow);
  play_->setVisible(false);
  group_->insert(play_);

  auto& timers = app_.engine.timers();
  timers.after(group_, kHeadingAtMs, [this, alive] {
    if (alive.lock()) showHeading();
  });
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    timers.after(group_, kIconsFromMs + kIconStepMs * static_cast<double>(i + 1), [this, alive, i] {
      if (alive.lock()) showIcon(i);
    });
  }
  return group_;
}

void Starters::showHeading() {
  if (destroyed_ || !heading_) return;
  heading_->setVisible(true);
  heading_->setScale(1.1);
  std::weak_ptr<qv::Text> weak = heading_;
  auto& transitions = app_.engine.transitions();
  transitions.to(heading_, {.xScale = 1.2, .yScale = 1.2},
                 {.timeMs = 100, .easing = qv::Easing::OutQuad, .onComplete = [&app = app_, weak] {
                    if (auto h = weak.lock())
                      app.engine.transitions().to(h, {.xScale = 1.0, .yScale = 1.0},
                                                   {.timeMs = 100, .easing = qv::Easing::InOutQuad});
                  }});
  app_.sounds.play("pickupAppear01");
}

void Starters::showIcon(std::size_t i) {
  if (destroyed_ || i >= icons_.size()) return;
  auto& icon = icons_[i];
  icon->setVisible(true);
  icon->scalePop();
  icon->showText(true);
  app_.sounds.play("pop0" + std::to_string(i + 1));
}

void Starters::choose(std::size_t i) {
  if (destroyed_ || i >= icons_.size()) return;
  auto& icon = icons_[i];
  marker_->setPosition(icon->x(), icon->y() + CharacterIcon::kBodyY);  // around the body
  marker_->setVisible(true);
  app_.gameVars.unlockCharacters = {icon->characterName()};
  chosen_ = icon->characterName();
  icon->select();
  play_->setVisible(true);
}

void Starters::play() {
  if (destroyed_ || !chosen_) return;  // Play shows only once a character is chosen
  const std::string name = *chosen_;
  App& app = app_;
  destroy();
  app.gameVars.selectingFirstCharacter = name;
  app.playerData.settings().set("hadXmasSpecial", 1);
  app.playerData.settings().save();
  app.print("Starter picked: " + name);
  // Last: the reload destroys the game scene, and with it the menu that owns this pick.
  app.engine.scenes().removeHidden();
  app.engine.scenes().gotoScene("reload");
}

void Starters::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (group_) {
    app_.engine.timers().cancelFor(group_);
    app_.engine.transitions().cancelFor(heading_);
  }
  for (auto& icon : icons_) icon->destroy();
  if (group_) group_->removeSelf();
}

}  // namespace quorvel
