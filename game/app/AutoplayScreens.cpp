#include "game/app/AutoplayScreens.h"

#include <algorithm>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/app/App.h"
#include "game/app/AutoplayFinger.h"
#include "game/gameplay/Gameplay.h"
#include "game/screens/CharacterIcon.h"

namespace quorvel {

namespace {

using Object = std::shared_ptr<qv::DisplayObject>;

constexpr double kMysteryGapMs = 300;   // between presses of the mystery button
constexpr double kDragSettleMs = 250;   // the list eases to its new place between drags
constexpr int kDragFrames = 8;
constexpr double kListTop = 240;        // below the page bar: where the list shows on screen
constexpr double kSettleMs = 1500;      // after the presses, for a trigger's answer to come

// What the watchdog tries on a screen that stays put: the ways on a player would look for.
constexpr const char* kLikelyButtons[] = {"buttonCloseUp", "buttonNoUp", "buttonPlayUp",
                                          "buttonBlankLargeUp", "buttonYesUp"};

bool shown(const qv::DisplayObject& o) { return o.isVisible() && o.alpha() > 0.0; }

// The front-most shown object of that name at or under node.
Object findNamed(const Object& node, const std::string& name) {
  if (!node || !shown(*node)) return nullptr;
  if (qv::Group* g = node->asGroup()) {
    const auto& kids = g->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (auto hit = findNamed(*it, name)) return hit;
  }
  return node->name == name ? node : nullptr;
}

// Every shown sprite showing that frame at or under node, front first.
void collectFrames(const Object& node, const std::string& frame, std::vector<Object>& out) {
  if (!node || !shown(*node)) return;
  if (qv::Group* g = node->asGroup()) {
    const auto& kids = g->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectFrames(*it, frame, out);
    return;
  }
  if (auto* s = dynamic_cast<qv::Sprite*>(node.get()); s && s->frameName() == frame) out.push_back(node);
}

// The front-most shown object whose name is one of `names`, the innermost first (the starter
// pick inside the home menu, a tip inside the game-over panel).
Object frontMostOf(const Object& node, const std::set<std::string>& names) {
  if (!node || !shown(*node)) return nullptr;
  if (qv::Group* g = node->asGroup()) {
    const auto& kids = g->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (auto hit = frontMostOf(*it, names)) return hit;
  }
  return names.count(node->name) ? node : nullptr;
}

qv::Vec2 centre(const qv::DisplayObject& o) {
  const qv::Rect b = o.contentBounds();
  return {b.x + b.w / 2, b.y + b.h / 2};
}

bool within(qv::Vec2 p, double left, double top, double right, double bottom) {
  return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

}  // namespace

AutoplayScreens::AutoplayScreens(App& app, AutoplayFinger& finger, std::uint64_t seed)
    : app_(app), finger_(finger), random_(seed ^ 0x9e3779b97f4a7c15ULL) {}

int AutoplayScreens::passed(const std::string& screen) const {
  auto it = passed_.find(screen);
  return it == passed_.end() ? 0 : it->second;
}

int AutoplayScreens::answered(const std::string& answer) const {
  auto it = answers_.find(answer);
  return it == answers_.end() ? 0 : it->second;
}

nlohmann::json AutoplayScreens::state() const {
  nlohmann::json screens = nlohmann::json::object();
  for (const auto& [name, n] : passed_) screens[name] = n;
  nlohmann::json answers = nlohmann::json::object();
  for (const auto& [name, n] : answers_) answers[name] = n;
  return {{"screens", screens}, {"answers", answers}, {"starter", starter_},
          {"watchdog", watchdogActs_}};
}

bool AutoplayScreens::isOpen(const std::string& screen) const { return open_.count(screen) != 0; }

void AutoplayScreens::noteScreens(Gameplay* scene, double nowMs) {
  std::set<std::string> open;
  for (const auto& s : app_.openScreens()) open.insert(s);
  for (const auto& s : open)
    if (!open_.count(s)) ++passed_[s];
  if (open != open_) lastChangeMs_ = nowMs;
  open_ = std::move(open);
  const std::string sceneName = app_.engine.scenes().currentName();
  const int runState = scene ? static_cast<int>(scene->state()) : -1;
  if (sceneName != lastScene_ || runState != lastRunState_) lastChangeMs_ = nowMs;
  lastScene_ = sceneName;
  lastRunState_ = runState;
}

void AutoplayScreens::press(qv::Vec2 at, double nowMs) {
  finger_.press(at, nowMs, kPressHoldMs);
  lastPressMs_ = nowMs;
}

bool AutoplayScreens::pressWhenRead(const Object& target, double nowMs) {
  if (!target) return false;
  if (reading_ != target.get()) {
    reading_ = target.get();
    readingSinceMs_ = nowMs;
    return false;
  }
  // Read first; a press that changed nothing is tried again a little later.
  if (nowMs - readingSinceMs_ < kReadMs || nowMs - lastPressMs_ < kRetryMs) return false;
  press(centre(*target), nowMs);
  return true;
}

bool AutoplayScreens::pressFrame(const std::string& frame, double nowMs, const Object& under) {
  std::vector<Object> found;
  collectFrames(under ? under : app_.engine.stagePtr(), frame, found);
  const Env& env = app_.env;
  for (const Object& o : found)
    if (within(centre(*o), 0, 0, env.W, env.H)) return pressWhenRead(o, nowMs);
  return false;
}

bool AutoplayScreens::frame(Gameplay* scene, double nowMs) {
  noteScreens(scene, nowMs);
  // A life in play is progress (the bot's taps keep it going, or it ends); presses on a screen
  // that changes nothing are not.
  if (scene && scene->state() == RunState::InPlay) lastChangeMs_ = nowMs;
  if (nowMs - lastChangeMs_ > kWatchdogMs) watchdog(nowMs);
  const bool overlay = !open_.empty() && !(open_.size() == 1 && isOpen("rules"));
  if (finger_.gesturing()) return true;
  // A finger left down by the run (a hold at the death) is lifted before anything is answered.
  if (overlay && finger_.isDown()) finger_.up(nowMs);

  // The screen in front is the one answered; the tips are read through.
  std::set<std::string> answerable = open_;
  answerable.erase("rules");
  const Object front = frontMostOf(app_.engine.stagePtr(), answerable);
  const std::string top = front ? front->name : "";
  if (top == "newMulpable") return true;  // the secret splash swallows touches; it is waited out
  if (top == "options") {
    pressFrame("buttonCloseUp", nowMs, front);
    return true;
  }
  if (top == "continue") return answerYesNo("continue", nowMs);
  if (top == "adMulpable") return answerYesNo("offer", nowMs);
  if (top == "characterSelect") return characterSelect(nowMs);
  if (top == "starters") return starters(nowMs);
  if (top == "gameOver") return gameOver(nowMs);
  if (top == "homeMenu") return homeMenu(nowMs);
  if (!top.empty()) return true;  // open but not known: the watchdog will find a way on
  if (scene) return menuTrip(*scene, nowMs);
  return false;
}

bool AutoplayScreens::answerYesNo(const char* key, double nowMs) {
  // One answer per panel, Yes and No in turn, Yes first.
  const std::string panelName = std::string(key) == "continue" ? "continue" : "adMulpable";
  Object panel = findNamed(app_.engine.stagePtr(), panelName);
  if (!panel) return true;
  const std::string yesKey = std::string(key) + "Yes", noKey = std::string(key) + "No";
  const bool yes = (answered(yesKey) + answered(noKey)) % 2 == 0;
  // A second press at the same panel (one that was swallowed) is not another answer.
  const bool again = panel.get() == lastAnswered_;
  if (again) {
    pressFrame(lastAnswerYes_ ? "buttonYesUp" : "buttonNoUp", nowMs, panel);
    return true;
  }
  if (pressFrame(yes ? "buttonYesUp" : "buttonNoUp", nowMs, panel)) {
    ++answers_[yes ? yesKey : noKey];
    lastAnswered_ = panel.get();
    lastAnswerYes_ = yes;
  }
  return true;
}

bool AutoplayScreens::starters(double nowMs) {
  Object group = findNamed(app_.engine.stagePtr(), "starters");
  if (!group || !group->asGroup()) return true;
  if (startersSeen_.lock() != group) {
    startersSeen_ = group;
    startersChosenMs_ = -1e9;
  }
  if (startersChosenMs_ > -1e9) {
    // Play shows once a character is chosen.
    std::vector<Object> play;
    collectFrames(group, "buttonPlayUp", play);
    if (!play.empty()) {
      pressWhenRead(play.front(), nowMs);
      return true;
    }
    if (nowMs - startersChosenMs_ < 2 * kRetryMs) return true;
    startersChosenMs_ = -1e9;  // nothing came of the touch: choose again
  }
  // The characters come in one after another: all of them are looked at before choosing.
  std::vector<std::shared_ptr<CharacterIcon>> icons;
  bool allIn = true;
  for (const auto& child : group->asGroup()->children()) {
    auto icon = std::dynamic_pointer_cast<CharacterIcon>(child);
    if (!icon) continue;
    if (shown(*icon)) icons.push_back(icon);
    else allIn = false;
  }
  if (icons.empty() || !allIn) {
    reading_ = nullptr;
    return true;
  }
  if (reading_ != group.get()) {
    reading_ = group.get();
    readingSinceMs_ = nowMs;
    return true;
  }
  if (nowMs - readingSinceMs_ < kReadMs) return true;
  const auto& icon = icons[static_cast<std::size_t>(random_() % icons.size())];
  press(icon->localToContent({0, 0}), nowMs);
  starter_ = icon->characterName();
  startersChosenMs_ = nowMs;
  reading_ = nullptr;
  return true;
}

bool AutoplayScreens::characterSelect(double nowMs) {
  Object group = findNamed(app_.engine.stagePtr(), "characterSelect");
  if (!group) return true;
  SelectVisit& v = select_;
  if (v.group.lock() != group) {
    v = SelectVisit{};
    v.group = group;
    v.ownVisit = selectAsked_;
    v.sinceMs = nowMs;
    v.splashesAtStart = passed("newMulpable");
    selectAsked_ = false;
  }
  // Loading: the list is not there yet.
  std::vector<Object> loader;
  collectFrames(group, "loader", loader);
  if (!loader.empty()) {
    v.sinceMs = nowMs;
    return true;
  }
  enum Step { Look, Press, Settle, Top, Close };
  const Env& env = app_.env;
  auto mysteryButton = [&]() -> Object {
    std::vector<Object> found;
    collectFrames(group, "buttonMysteryUp", found);
    for (const Object& o : found)
      if (within(centre(*o), 20, kListTop, env.W - 20, env.H - 40)) return o;
    return nullptr;
  };
  auto next = [&](int step) {
    v.step = step;
    v.sinceMs = nowMs;
  };
  if (!v.ownVisit && v.step < Close) {
    // The game opened it to reveal a character: watched to the end, then closed (the
    // starter's reveal closes by itself).
    if (nowMs - v.sinceMs >= kRevealWatchMs) next(Close);
    return true;
  }
  switch (v.step) {
    case Look:
      // Down the list to the mystery button below the last row.
      if (mysteryButton()) next(Press);
      else if (v.drags >= kMaxDrags) next(Top);
      else if (nowMs - v.sinceMs >= kDragSettleMs) {
        finger_.drag({env.C.x, env.H - 70}, {env.C.x, kListTop}, kDragFrames, nowMs);
        ++v.drags;
        v.sinceMs = nowMs + kDragFrames * qv::kFrameMs;
      }
      return true;
    case Press:
      if (v.presses >= kMysteryPresses) {
        next(Settle);
      } else if (nowMs - v.sinceMs >= kDragSettleMs && nowMs - lastPressMs_ >= kMysteryGapMs) {
        if (Object b = mysteryButton()) {
          press(centre(*b), nowMs);
          ++v.presses;
          ++answers_["mysteryPress"];
        } else {
          next(Look);
        }
      }
      return true;
    case Settle: {
      // A hidden trigger that answered brings the secret splash and then a reveal.
      const bool revealed = passed("newMulpable") > v.splashesAtStart;
      if (nowMs - v.sinceMs >= (revealed ? kRevealWatchMs : kSettleMs)) next(Top);
      return true;
    }
    case Top:
      if (pressFrame("buttonArrowUpUp", nowMs, group)) next(Close);
      return true;
    default:
      pressFrame("buttonCloseUp", nowMs, group);
      return true;
  }
}

bool AutoplayScreens::gameOver(double nowMs) {
  Object panel = findNamed(app_.engine.stagePtr(), "gameOver");
  if (!panel) return true;
  // The buttons come in once the medal rows have counted; the face button when a character waits.
  for (const char* frame : {"buttonBlankLargeUp", "buttonPlayUp"}) {
    std::vector<Object> found;
    collectFrames(panel, frame, found);
    if (!found.empty()) {
      pressWhenRead(found.front(), nowMs);
      break;
    }
  }
  return true;
}

bool AutoplayScreens::homeMenu(double nowMs) {
  Object menu = findNamed(app_.engine.stagePtr(), "homeMenu");
  if (!menu) return true;
  if (menuSeen_.lock() != menu) {
    menuSeen_ = menu;
    browseThisMenu_ = plainMenus_ % kBrowseEvery == 0;
    ++plainMenus_;
  }
  if (browseThisMenu_) {
    // A look at the collection first, through the character button.
    std::vector<Object> found;
    collectFrames(menu, "buttonBlankUp", found);
    if (!found.empty()) {
      if (pressWhenRead(found.front(), nowMs)) {
        selectAsked_ = true;
        browseThisMenu_ = false;
      }
      return true;
    }
  }
  std::vector<Object> play;
  collectFrames(menu, "buttonPlayUp", play);
  if (!play.empty()) pressWhenRead(play.front(), nowMs);
  return true;
}

bool AutoplayScreens::menuTrip(Gameplay& scene, double nowMs) {
  const RunState s = scene.state();
  const bool starting = s == RunState::Starting || s == RunState::Hover;
  Object gui = scene.layers().gui;
  if (creationSeen_.lock() != gui) {
    creationSeen_ = gui;
    tripThisRun_ = false;
    if (starting) {
      ++quickStarts_;
      tripThisRun_ = quickStarts_ % kMenuTripEvery == 0;
    }
  }
  if (!tripThisRun_ || !starting) {
    tripThisRun_ = false;
    return false;
  }
  // Every few quick restarts, the run's close button: back to the home menu.
  Object close = findNamed(app_.engine.stagePtr(), "closeButton");
  if (!close) return false;
  if (pressFrame("buttonCloseUp", nowMs, close)) {
    ++answers_["menuTrip"];
    tripThisRun_ = false;
  }
  return true;
}

void AutoplayScreens::watchdog(double nowMs) {
  // Nothing has changed for long: a stuck screen, or one the bot does not know. First a button
  // that looks like a way on, then back (unless the home menu is up: there back leaves the
  // game), then the middle of the screen.
  ++watchdogActs_;
  lastChangeMs_ = nowMs;
  finger_.up(nowMs);
  const Env& env = app_.env;
  switch (watchdogActs_ % 3) {
    case 1:
      for (const char* frame : kLikelyButtons) {
        std::vector<Object> found;
        collectFrames(app_.engine.stagePtr(), frame, found);
        for (const Object& o : found) {
          if (!within(centre(*o), 0, 0, env.W, env.H)) continue;
          press(centre(*o), nowMs);
          ++answers_["watchdogButton"];
          return;
        }
      }
      [[fallthrough]];
    case 2:
      if (!isOpen("homeMenu")) {
        qv::Input& input = app_.engine.input();
        input.postKey("back", qv::KeyPhase::Down);
        input.postKey("back", qv::KeyPhase::Up);
        ++answers_["watchdogBack"];
        return;
      }
      [[fallthrough]];
    default:
      press({env.C.x, env.C.y}, nowMs);
      ++answers_["watchdogTap"];
  }
}

}  // namespace quorvel
