/*
 * Builds the settings screen and turns the player's choices into the switches the running game
 * reads. A choice lives in the settings store: isOn() reads it, toggle() writes it, and
 * applySwitches() copies the result into env.gameSettings. create() builds the display tree under
 * group_ and hands touch and button callbacks a weak reference to alive_, which remove() and the
 * destructor set to false, so a late callback does nothing. destroy() is the full way out: it
 * applies the switches, calls remove() and then runs the caller's onClose, whereas remove() alone
 * closes without telling the caller.
 */
#include "game/services/Options.h"

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/display/RectShape.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/presentation/Voices.h"
#include "game/screens/Button.h"
#include "game/state/GameSettings.h"
#include "game/state/PlayerData.h"

namespace quorvel {

namespace {

constexpr const char* kFlashes = "flashes";

// Gives null for a null pointer or an object that is no sprite, so showBox() can pass on a failed
// lookup unchecked.
qv::Sprite* spriteOf(const std::shared_ptr<qv::DisplayObject>& o) { return dynamic_cast<qv::Sprite*>(o.get()); }

}  // namespace

// The order here is the order on screen, top to bottom. The second field is at once the key in the
// settings store and the suffix of the row's object names, so changing it loses sight of what
// players have stored.
const std::vector<Options::Row>& Options::rows() {
  static const std::vector<Row> r{{"SOUND EFFECTS", "sfx", "line01"},
                                  {"BG MUSIC", "music", "line03"},
                                  {"VIBRATION", "vibration", "line03"},
                                  {"FLASHES", kFlashes, "line03"}};
  return r;
}

Options::Options(App& app) : app_(app) {}

Options::~Options() {
  // The engine may be shutting down: touch only the display tree here.
  *alive_ = false;
  if (group_ && !group_->isRemoved()) group_->removeSelf();
}

bool Options::isOpen() const { return group_ && !group_->isRemoved(); }

// --- stored options and the switches ---

bool Options::isOn(const std::string& key) const {
  // Before the player's data is ready nothing can be read: flashes count as on, the other options
  // as off.
  if (!app_.playerData.ready()) return key == kFlashes;
  const qv::KeyValueStore& s = app_.playerData.settings();
  // Flashes are on unless switched off: a missing key or a value other than 0 means on. The other
  // options need exactly 1, so a missing key leaves them off.
  if (key == kFlashes) return !s.has(key) || s.getNumber(key, 1) != 0;
  return s.getNumber(key) == 1;
}

void Options::applyStoredFlashes() { app_.env.gameSettings.flashes = isOn(kFlashes); }

// With the flag set, disableAudio and disableSFX override the stored choice; vibration and flashes
// ignore them. toggle() passes false and destroy() true: with disableAudio set and music stored as
// 1, a tap on any box makes audio true, and closing the screen makes it false again.
void Options::applySwitches(bool honourDevelopmentSwitches) {
  RuntimeSwitches& sw = app_.env.gameSettings;
  const bool musicOff = honourDevelopmentSwitches && sw.disableAudio;
  const bool sfxOff = honourDevelopmentSwitches && sw.disableSFX;
  sw.audio = !musicOff && isOn("music");
  sw.sfx = !sfxOff && isOn("sfx");
  sw.vibration = isOn("vibration");
  sw.flashes = isOn(kFlashes);
}

void Options::toggle(const std::string& key) {
  if (!app_.playerData.ready()) return;
  qv::KeyValueStore& s = app_.playerData.settings();
  const bool on = !isOn(key);
  // The store has to change before applySwitches() and showBox(), because both read the new value
  // back through isOn().
  s.set(key, on ? 1.0 : 0.0);
  s.save();
  applySwitches(false);
  if (key == "sfx") {
    if (on)
      app_.sounds.playBirds();
    else
      app_.sounds.stopBirds();
  } else if (key == "music") {
    app_.sounds.canPlayMusic = on;
    if (on) {
      app_.sounds.playMusic();
    } else {
      app_.engine.audio().stop(Sounds::kMusicChannel);
      app_.sounds.musicPlaying = false;
    }
  } else if (key == "vibration" && on) {
    // One plain buzz as confirmation, wherever the device has the means.
    qv::Haptics* h = app_.services().haptics.get();
    if (h && h->available() && !app_.env.Platform.simulator) h->impact();
  }
  showBox(key);
}

// --- building ---

std::shared_ptr<qv::Group> Options::create(std::function<void()> onClose) {
  // An open screen is taken down with remove(), not destroy(), so its onClose is dropped without
  // being called.
  if (isOpen()) remove();
  onClose_ = std::move(onClose);
  heldKey_.clear();
  logoTouch_ = -1;
  boxes_.clear();
  lines_.clear();
  *alive_ = false;
  // A fresh flag for this build: callbacks of an earlier one still point to the old flag and stay
  // dead.
  alive_ = std::make_shared<bool>(true);

  const Env& env = app_.env;
  group_ = std::make_shared<qv::Group>();
  group_->name = "options";
  app_.screenOpened("options", group_);

  auto backdrop = qv::newRect(env.W, env.H);
  backdrop->name = "optionsBackdrop";
  backdrop->setFillColor(app_.colorSchemes.get("bg01"));
  backdrop->setPosition(env.C.x, env.T + env.H / 2);
  backdrop->hitTestable = true;
  // Reports each touch that reaches the backdrop as handled, which keeps it from the screen below.
  backdrop->setTouchHandler([](qv::TouchEvent&) { return true; });
  group_->insert(backdrop);

  // The list's items are placed from the top of the screen; the list itself turns about the
  // middle of its items, so the fit rule shrinks it towards there and nothing leaves the top.
  list_ = std::make_shared<qv::Group>();
  list_->name = "optionsList";
  list_->setPosition(env.C.x, env.T + kListPivotY);
  group_->insert(list_);
  items_ = std::make_shared<qv::Group>();
  // Cancels the list's own offset, so items count y from the screen's top while scaling leaves the
  // point at kListPivotY in place. At scale s an item at y lands at env.T + kListPivotY + s * (y -
  // kListPivotY).
  items_->setPosition(0, -kListPivotY);
  list_->insert(items_);
  buildTitle();
  double y = kFirstRowY;
  for (const Row& row : rows()) {
    buildRow(row, y);
    y += kRowStep;
  }
  // The loop ends one kRowStep below the last row. Swapping that step for kFirstLinkGap puts the
  // first link at kFirstRowY + 3 * kRowStep + kFirstLinkGap with the four rows.
  y += kFirstLinkGap - kRowStep;
  buildLinks(y);
  // The value passed is the y of the second link, the lowest item of the list.
  fitLayout(y + kLinkStep);
  buildLogo();
  buildVersion();

  ButtonOptions c;
  c.frameUp = "buttonCloseUp";
  c.frameDown = "buttonCloseDown";
  std::weak_ptr<bool> alive = alive_;
  c.onRelease = [this, alive] {
    if (auto a = alive.lock(); a && *a) destroy();
  };
  close_ = Button::create(app_, c);
  close_->name = "optionsClose";
  close_->setPosition(env.C.x - env.W / 2 + 34, env.T + 36);
  group_->insert(close_);

  app_.env.backButtonFunction = [this, alive] {
    if (auto a = alive.lock(); a && *a) destroy();
  };
  return group_;
}

void Options::buildTitle() {
  qv::TextOptions t;
  t.text = app_.languages.get("SETTINGS");
  t.font = app_.env.font.bold;
  t.fontSize = kTitleSize;
  t.align = qv::TextAlign::Center;
  t.color = app_.colorSchemes.get("text");
  auto title = app_.engine.display().newText(t);
  // A long title ("EINSTELLUNGEN") shrinks to the room between the close button and its
  // mirror on the right, so it never runs under the button.
  const double room = app_.env.W - 2 * kTitleSideRoom;
  // Scales the font by the ratio of room to width: a title 300 wide with room for 240 gets 0.8 of
  // kTitleSize.
  if (title->width() > room) title->setFontSize(kTitleSize * room / title->width());
  title->name = "optionsTitle";
  title->setPosition(0, kTitleY);
  items_->insert(title);
  // Made after the shrinking, so the rule takes the title's final width and height.
  auto rule = qv::newRect(title->width(), kRuleThickness);
  rule->name = "optionsRule";
  rule->setFillColor(app_.colorSchemes.get("text"));
  rule->setPosition(0, kTitleY + title->height() / 2);
  items_->insert(rule);
}

void Options::buildRow(const Row& row, double y) {
  const Env& env = app_.env;
  // x is 0 at the middle of the list. With a width of 320 and an inset of 20 the edges are -140
  // and 140, and a label 100 wide puts the line's middle at (-140 + 100 + 140) / 2 = 50.
  const double left = -env.W / 2 + kRowInset;
  const double right = env.W / 2 - kRowInset;
  qv::TextOptions t;
  t.text = app_.languages.get(row.label);
  t.font = env.font.bold;
  t.fontSize = kLabelSize;
  t.align = qv::TextAlign::Left;
  t.color = app_.colorSchemes.get("text");
  auto label = app_.engine.display().newText(t);
  label->name = "label:" + row.key;
  label->setAnchor(0, 0.5);
  label->setPosition(left, y);
  items_->insert(label);

  auto line = app_.spriteManager.getSprite(row.line);
  line->name = row.line;
  // Between the end of the label and the box.
  line->setPosition((left + label->width() + right) / 2, y + 4);
  line->setVisible(!env.gameSettings.notEnglish);
  items_->insert(line);
  lines_.push_back(line);

  AnimationRequest frames;
  // The order matters: showBox() picks frame 1 for off and frame 2 for on.
  frames.frames = {"buttonCheckUnChecked", "buttonCheckChecked"};
  auto box = app_.spriteManager.getAnimation(frames);
  box->name = "box:" + row.key;
  box->setPosition(right, y);
  box->hitTestable = true;
  std::weak_ptr<bool> alive = alive_;
  const std::string key = row.key;
  box->setTouchHandler([this, alive, key](qv::TouchEvent& e) {
    auto a = alive.lock();
    return a && *a && onBoxTouch(key, e);
  });
  items_->insert(box);
  // The box must be listed before showBox(), which finds it by key.
  boxes_.emplace_back(row.key, box);
  showBox(row.key);
}

void Options::buildLinks(double y) {
  std::weak_ptr<bool> alive = alive_;
  auto link = [this, alive](const char* label, std::function<void()> action) {
    ButtonOptions o;
    o.frameUp = "buttonLongUp";
    o.frameDown = "buttonLongDown";
    o.text = app_.languages.get(label);
    // Both link actions use this object, so the flag is checked here once for the two of them.
    o.onRelease = [alive, action = std::move(action)] {
      if (auto a = alive.lock(); a && *a) action();
    };
    return Button::create(app_, o);
  };
  otherGames_ = link("OTHER GAMES", [this] { openAddress(app_.env.game.moreGames, "other games"); });
  otherGames_->name = "otherGames";
  otherGames_->setPosition(0, y);
  items_->insert(otherGames_);
  about_ = link("ABOUT THIS GAME", [this] { openAddress(app_.config.endpoints.aboutPage, "about page"); });
  about_->name = "aboutGame";
  about_->setPosition(0, y + kLinkStep);
  items_->insert(about_);
}

void Options::fitLayout(double aboutY) {
  const Env& env = app_.env;
  // Tablets flagged iPad get the smaller list whatever its length; elsewhere only a list whose
  // last link passes env.H - kFitRoom does. The close button, logo and version line hang on group_
  // and keep their size.
  fitted_ = env.Platform.iPad || aboutY > env.H - kFitRoom;
  if (!fitted_) return;
  list_->setScale(kFitScale);
  list_->setY(list_->y() - kFitLift);
}

void Options::buildLogo() {
  const Env& env = app_.env;
  logo_ = app_.spriteManager.getSprite("logo");
  logo_->name = "optionsLogo";
  logo_->setPosition(env.C.x, env.T + env.H - kLogoUp);
  logo_->hitTestable = true;
  std::weak_ptr<bool> alive = alive_;
  logo_->setTouchHandler([this, alive](qv::TouchEvent& e) {
    auto a = alive.lock();
    return a && *a && onLogoTouch(e);
  });
  group_->insert(logo_);
}

std::string Options::versionLine() const {
  return "v " + app_.env.game.version + ".0." + std::to_string(app_.gameSettings.settingsVersion());
}

void Options::buildVersion() {
  const Env& env = app_.env;
  qv::TextOptions t;
  t.text = versionLine();
  t.font = env.font.bold;
  t.fontSize = kVersionSize;
  t.align = qv::TextAlign::Right;
  t.color = app_.colorSchemes.get("text");
  auto text = app_.engine.display().newText(t);
  text->name = "optionsVersion";
  text->setAnchor(1, 1);
  text->setPosition(env.C.x + env.W / 2 - 4, env.T + env.H - 2);
  group_->insert(text);
  version_ = text;
}

// --- touches ---

bool Options::onBoxTouch(const std::string& key, qv::TouchEvent& e) {
  const std::shared_ptr<qv::DisplayObject> b = box(key);
  if (!b) return false;
  switch (e.phase) {
    case qv::TouchPhase::Began:
      // The touch is still reported as handled, but a second box neither moves nor flips while one
      // is held.
      if (!heldKey_.empty()) return true;  // one box at a time
      heldKey_ = key;
      // Kept so that the release restores the exact height, whatever kPressDepth is.
      heldBaseY_ = b->y();
      // Focus keeps the rest of this touch coming to the box when the finger slides off. The end
      // of the touch does not check the position, so lifting elsewhere flips the option too.
      app_.engine.input().setFocus(b, e.id);
      playSwitch("switchDown0");
      b->setY(heldBaseY_ + kPressDepth);
      return true;
    case qv::TouchPhase::Moved:
      return heldKey_ == key;
    case qv::TouchPhase::Ended:
    case qv::TouchPhase::Cancelled: {
      if (heldKey_ != key) return true;
      heldKey_.clear();
      b->setY(heldBaseY_);
      app_.engine.input().releaseFocus(b.get());
      if (e.phase == qv::TouchPhase::Cancelled) return true;  // nothing flips
      toggle(key);
      playSwitch("switchUp0");
      return true;
    }
  }
  return false;
}

// A press opens the maker's site at once. If the same touch then moves, it also flips allBlood and
// closes the screen; there is no minimum distance.
bool Options::onLogoTouch(qv::TouchEvent& e) {
  switch (e.phase) {
    case qv::TouchPhase::Began:
      logoTouch_ = e.id;
      app_.engine.input().setFocus(logo_, e.id);
      openAddress(app_.config.endpoints.makerSite, "maker's site");
      return true;
    case qv::TouchPhase::Moved:
      if (e.id != logoTouch_) return true;
      // Forgetting the touch first makes further moves of it do nothing, and the focus is given
      // back while the logo is still on screen.
      logoTouch_ = -1;
      app_.engine.input().releaseFocus(logo_.get());
      toggleAllBlood();  // closes the screen
      return true;
    case qv::TouchPhase::Ended:
    case qv::TouchPhase::Cancelled:
      if (e.id == logoTouch_) {
        logoTouch_ = -1;
        app_.engine.input().releaseFocus(logo_.get());
      }
      return true;
  }
  return false;
}

// Both voices are played while allBlood is false: it is cleared before "positive" and set after
// "dead". The switch is changed only in memory here, not in the settings store.
void Options::toggleAllBlood() {
  RuntimeSwitches& sw = app_.env.gameSettings;
  if (sw.allBlood) {
    sw.allBlood = false;
    app_.voices.playSound("positive");
  } else {
    app_.voices.playSound("dead");
    sw.allBlood = true;
  }
  destroy();
}

void Options::showBox(const std::string& key) {
  if (auto* s = spriteOf(box(key))) s->setFrame(isOn(key) ? 2 : 1);
}

std::shared_ptr<qv::DisplayObject> Options::box(const std::string& key) const {
  // Null for a key without a box, which callers have to check.
  for (const auto& [k, b] : boxes_)
    if (k == key) return b;
  return nullptr;
}

void Options::playSwitch(const char* base) {
  // The drawn number completes the sound's name, for example "switchDown0" to "switchDown01".
  app_.sounds.play(std::string(base) + std::to_string(app_.engine.random().between(1, 2)));
}

void Options::openAddress(const std::string& address, const char* what) {
  // The platform's opener decides which addresses it opens (the desktop only web pages, a
  // phone its stores' schemes too); the screen stays open either way.
  qv::UrlOpener* opener = app_.services().urlOpener.get();
  // The tests run left to right, so a missing opener is never called; an empty address, no opener
  // and a refused address all end in the same log line.
  if (address.empty() || !opener || !opener->open(address)) app_.print(std::string("No address for the ") + what);
}

// --- closing ---

void Options::remove() {
  *alive_ = false;
  // A box still pressed gives up its focus before it leaves the tree, or later events of that
  // touch would go on being sent to it.
  if (!heldKey_.empty()) {
    if (auto b = box(heldKey_)) app_.engine.input().releaseFocus(b.get());
    heldKey_.clear();
  }
  if (logo_) app_.engine.input().releaseFocus(logo_.get());
  // group_ itself is kept, which is why isOpen() also asks whether it was removed.
  if (group_ && !group_->isRemoved()) group_->removeSelf();
}

void Options::destroy() {
  // A second call finds the screen closed and returns, so onClose runs at most once per opening.
  if (!isOpen()) return;
  applySwitches(true);
  remove();
  app_.env.backButtonFunction = nullptr;
  // Moved out and cleared before the call, so onClose may open this screen again and have its new
  // callback kept.
  auto onClose = std::move(onClose_);
  onClose_ = nullptr;
  if (onClose) onClose();  // last: it may install the back key of the screen below
}

nlohmann::json Options::state() const {
  nlohmann::json s;
  s["open"] = isOpen();
  nlohmann::json stored = nlohmann::json::object();
  for (const Row& row : rows()) stored[row.key] = isOn(row.key);
  s["stored"] = stored;
  // The layout result of the latest build, which stays after the screen has closed.
  s["fitted"] = fitted_;
  return s;
}

}  // namespace quorvel
