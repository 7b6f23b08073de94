/*
 * Builds the overlay shown before a run and leads its buttons to the callbacks in links_, or to a
 * fallback where a link is empty. create() keeps the run start, then makes the logo, the buttons
 * and, when showsStarterPick() says so, the starter pick in place of Play and the character
 * button. Button callbacks may outlast the menu, so they test a weak copy of alive_ before
 * touching it. destroy() takes down the pick and the face as well as the group; the destructor
 * only detaches the group.
 */
#include "game/screens/HomeMenu.h"

#include <algorithm>

#include "engine/display/Display.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/characters/Face.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/SpriteManager.h"
#include "game/screens/Button.h"
#include "game/screens/Starters.h"
#include "game/services/Options.h"
#include "game/state/GameVars.h"
#include "game/state/ICloud.h"
#include "game/state/PlayerData.h"

namespace quorvel {

namespace {

constexpr double kLogoDown = 0.26;        // the logo's height on the screen, as a fraction
constexpr double kPlayRight = 35;         // Play, right of the screen's centre
constexpr double kPlayUp = 95;            // Play, above the bottom edge
constexpr double kCharacterLeft = 70;     // the character button, left of the centre
constexpr double kCharacterUp = 110;      // a little higher than Play
constexpr double kCornerInset = 34;       // the corner buttons, from the side and the top
constexpr double kCornerTop = 36;
constexpr double kAchievementsLeft = 60;  // left of the leaderboard button
constexpr double kFaceScale = 1.4;        // the menu face on the 64-unit character button
constexpr double kLogoGap = 4;            // the logo keeps this clear of the corner buttons
constexpr double kLogoMinScale = 0.5;

}  // namespace

HomeMenu::HomeMenu(App& app, HomeMenuLinks links) : app_(app), links_(std::move(links)) {}

HomeMenu::~HomeMenu() {
  // The engine may be shutting down: touch only the display tree here.
  *alive_ = false;
  if (group_ && !destroyed_) group_->removeSelf();
}

// The two halves are independent: a player who has picked a starter still gets the pick while the
// store lacks "hadXmasSpecial", and selectingFirstCharacter holds back only the first half.
bool HomeMenu::showsStarterPick(App& app) {
  auto& settings = app.playerData.settings();
  const bool noStarter = !settings.has("hasPickedStarter") && !app.iCloud.get("hasPickedStarter");
  return (noStarter && !app.gameVars.selectingFirstCharacter) || !settings.has("hadXmasSpecial");
}

std::shared_ptr<qv::Group> HomeMenu::create(std::function<void()> onPlay) {
  onPlay_ = std::move(onPlay);
  group_ = std::make_shared<qv::Group>();
  group_->name = "homeMenu";
  app_.screenOpened("homeMenu", group_);
  // The order matters: the pick lifts the logo, hides Play and the character button, and measures
  // the corner buttons, so all of them must exist before showStarterPick().
  buildLogo();
  buildButtons();
  if (app_.env.Platform.android) buildAndroidButtons();
  if (showsStarterPick(app_)) showStarterPick();
  installBackToExit();
  return group_;
}

void HomeMenu::buildLogo() {
  const Env& env = app_.env;
  if (app_.env.gameSettings.notEnglish) {
    qv::TextOptions t;
    t.text = app_.languages.get("QUORVEL");
    t.font = env.font.bold;
    t.fontSize = 40;
    t.align = qv::TextAlign::Center;
    t.color = app_.colorSchemes.get("text");
    logo_ = app_.engine.display().newText(t);
  } else {
    AnimationRequest r;
    r.frames = {"logoFrame01", "logoFrame02"};
    r.time = 200;
    r.loopCount = 0;
    logo_ = app_.spriteManager.getAnimation(r);
    if (auto* s = dynamic_cast<qv::Sprite*>(logo_.get())) s->play();
  }
  logo_->name = "logo";
  // On a screen 480 units high the logo stands 480 * 0.26 = 124.8 below the top edge.
  logo_->setPosition(env.C.x, env.T + env.H * kLogoDown);
  group_->insert(logo_);
}

std::shared_ptr<Button> HomeMenu::addButton(const std::string& frame, double x, double y,
                                            std::function<void()> onRelease) {
  ButtonOptions o;
  o.frameUp = frame + "Up";
  o.frameDown = frame + "Down";
  std::weak_ptr<bool> alive = alive_;
  o.onRelease = [this, alive, action = std::move(onRelease)] {
    // The token is tested first, since destroyed_ can be read only while the menu exists;
    // destroyed_ then covers a menu taken down but not yet freed.
    if (alive.lock() && !destroyed_ && action) action();
  };
  auto b = Button::create(app_, o);
  b->setPosition(x, y);
  group_->insert(b);
  return b;
}

void HomeMenu::buildButtons() {
  const Env& env = app_.env;
  const double bottom = env.T + env.H;
  const double left = env.C.x - env.W / 2;

  play_ = addButton("buttonPlay", env.C.x + kPlayRight, bottom - kPlayUp, [this] {
    // Last: the run start destroys the menu.
    auto play = onPlay_;
    // The local copy keeps the function alive if onPlay_ goes away with the menu during the call.
    if (play) play();
  });

  character_ = addButton("buttonBlank", env.C.x - kCharacterLeft, bottom - kCharacterUp, [this] {
    if (face_) face_->onRelease();
    if (links_.openCharacterSelect)
      links_.openCharacterSelect();
    else
      app_.print("Character select not available");
  });
  face_ = Face::create(app_);
  face_->setScale(kFaceScale);
  character_->insideGroup()->insert(face_);
  std::weak_ptr<bool> alive = alive_;
  character_->setOnPress([this, alive] {
    if (alive.lock() && face_) face_->onPress();
  });

  options_ = addButton("buttonSettings", left + kCornerInset, env.T + kCornerTop, [this] {
    if (!links_.openOptions) {
      app_.print("Options not available");
      return;
    }
    std::weak_ptr<bool> alive = alive_;
    // The options screen may set its own back key function, so closing it puts the exit back; a
    // close that comes after the menu is gone changes nothing.
    links_.openOptions([this, alive] {
      if (alive.lock() && !destroyed_) installBackToExit();
    });
  });
}

void HomeMenu::buildAndroidButtons() {
  const Env& env = app_.env;
  const double right = env.C.x + env.W / 2;
  leaderboard_ = addButton("buttonGamecenter", right - kCornerInset, env.T + kCornerTop, [this] {
    // Without a link the board opens straight from the service, on today's scores; without a
    // service either, the release does nothing.
    if (links_.openLeaderboard)
      links_.openLeaderboard("topScore");
    else if (auto* lb = app_.services().leaderboards.get())
      lb->showLeaderboard("topScore", qv::TimeScope::Today);
  });
  // Stands 34 + 60 = 94 units in from the right side.
  achievements_ = addButton("buttonAchievements", right - kCornerInset - kAchievementsLeft,
                            env.T + kCornerTop, [this] {
                              if (links_.openAchievements)
                                links_.openAchievements();
                              else if (auto* lb = app_.services().leaderboards.get())
                                lb->showAchievements();
                            });
}

void HomeMenu::showStarterPick() {
  logo_->setY(logo_->y() - kPickLogoLift);
  play_->setVisible(false);
  character_->setVisible(false);
  starters_ = std::make_unique<Starters>(app_);
  group_->insert(starters_->create());
  fitLogoOverPick();
}

void HomeMenu::fitLogoOverPick() {
  // On a short screen the lifted logo would reach up under the corner buttons: it then stands
  // just below them, made smaller where the room down to the pick's heading is short.
  const qv::Rect box = logo_->localBounds();
  // An empty box would make the scale below a division by zero.
  if (box.h <= 0) return;
  double cornersFoot = 0;
  // Off Android the last two are null and only the options button counts.
  for (const auto& b : {options_, achievements_, leaderboard_})
    if (b) cornersFoot = std::max(cornersFoot, b->contentBounds().y + b->contentBounds().h);
  const double top = cornersFoot + kLogoGap;
  if (logo_->y() - box.h / 2 >= top) return;
  double foot = app_.env.T + app_.env.H;
  if (const auto& heading = starters_ ? starters_->heading() : nullptr) {
    const qv::Rect hb = heading->contentBounds();
    foot = hb.y - kLogoGap;
  }
  // With the corner buttons ending at 60 and the heading starting at 130, top is 64 and foot 126:
  // a logo 100 high gets scale 0.62 and its centre goes to 64 + 31 = 95. However short the room,
  // the scale stops at 0.5.
  const double scale = std::clamp((foot - top) / box.h, kLogoMinScale, 1.0);
  logo_->setScale(scale);
  logo_->setY(top + box.h * scale / 2);
}

void HomeMenu::installBackToExit() {
  App& app = app_;
  // The function holds the app, not the menu, so it stays valid once the menu is gone.
  app_.env.backButtonFunction = [&app] { app.engine.requestQuit(); };
}

void HomeMenu::destroy() {
  if (destroyed_) return;
  // Set before anything is torn down, so a button released from here on does nothing.
  destroyed_ = true;
  if (starters_) starters_->destroy();
  if (face_) face_->destroy();
  if (group_) group_->removeSelf();
}

}  // namespace quorvel
