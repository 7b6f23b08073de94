#include "game/app/ControllerTarget.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Group.h"
#include "engine/runner/ScriptRunner.h"
#include "game/app/App.h"

namespace quorvel {

namespace {

// The button that moves play on, by the screen that shows it, in the order they are looked
// for (an offer above the game-over panel comes first). Declining is B's (back) work.
struct PrimaryButton {
  const char* screen;
  const char* frame;
};
constexpr PrimaryButton kPrimary[] = {
    {"continue", "buttonYesUp"},
    {"gameOver", "buttonRestartUp"},
    {"gameOver", "buttonPlayUp"},
    {"gameOver", "buttonBlankLargeUp"},
    {"characterSelect", "buttonCloseUp"},
    {"adMulpable", "buttonYesUp"},
    {"starters", "buttonPlayUp"},
    {"homeMenu", "buttonPlayUp"},
};

}  // namespace

std::optional<qv::Vec2> controllerTarget(App& app) {
  if (app.objectInPlay && !app.objectInPlay->isRemoved() && !app.objectInPlayDead) {
    const auto& o = *app.objectInPlay;
    return o.parent() ? o.parent()->localToContent(o.position()) : o.position();
  }
  const std::vector<std::string> open = app.openScreens();
  for (const PrimaryButton& b : kPrimary) {
    if (std::find(open.begin(), open.end(), b.screen) == open.end()) continue;
    if (auto target = qv::ScriptRunner::findFrame(app.engine, b.frame)) {
        const qv::Rect r = target->contentBounds();
      return qv::Vec2{r.x + r.w / 2, r.y + r.h / 2};
    }
  }
  return std::nullopt;
}

}  // namespace quorvel
