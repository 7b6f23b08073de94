/*
 * Plays a time-ordered command list on an engine each time the engine hands over the current game
 * time. Two queues feed a turn: the commands, with an index to the next one, and the finger lifts
 * that taps leave for later. Whichever is due first goes out, either posted to the engine's input
 * or carried out at once, as with pictures, state files and settings. Each failure is logged and
 * the first is kept; by default that stops further commands, while lifts still go out.
 */
#include "engine/runner/ScriptRunner.h"

#include <algorithm>

#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Game.h"
#include "engine/runner/StateDocument.h"

namespace qv {

namespace {

bool shown(const DisplayObject& o) { return o.isVisible() && o.alpha() > 0.0; }

// Front to back through visible groups.
std::shared_ptr<DisplayObject> frontMostWithFrame(const std::shared_ptr<DisplayObject>& node,
                                                  const std::string& frame) {
  // A hidden group ends the search for its whole subtree, whatever its children say of themselves.
  if (!shown(*node)) return nullptr;
  if (Group* g = node->asGroup()) {
    const auto& kids = g->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (auto hit = frontMostWithFrame(*it, frame)) return hit;
    return nullptr;
  }
  auto* sprite = dynamic_cast<Sprite*>(node.get());
  return sprite && sprite->frameName() == frame ? node : nullptr;
}

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, Game* game) : engine_(engine), game_(game) {
  // The callback holds this, so the engine must outlive the runner, and the destructor takes the
  // callback out again.
  engine_.setInputSource([this](double now) { runDue(now); });
}

ScriptRunner::~ScriptRunner() { engine_.setInputSource(nullptr); }

// Only the list and the index start afresh; pending ups, a quit and a kept error stay.
void ScriptRunner::load(std::vector<ScriptCommand> commands) {
  commands_ = std::move(commands);
  next_ = 0;
}

// The search begins at next_, so a command whose time has already passed still lands among those
// to come and runs on the next turn. Placed among the finished ones it would be skipped.
void ScriptRunner::push(ScriptCommand command) {
  // Keep the list in time order: a pushed command runs after those already due before it.
  auto at = std::upper_bound(commands_.begin() + static_cast<std::ptrdiff_t>(next_), commands_.end(),
                             command.timeMs,
                             [](double t, const ScriptCommand& c) { return t < c.timeMs; });
  commands_.insert(at, std::move(command));
}

std::shared_ptr<DisplayObject> ScriptRunner::findFrame(Engine& engine, const std::string& frame) {
  return frontMostWithFrame(engine.stagePtr(), frame);
}

void ScriptRunner::runDue(double nowMs) {
  // Ups of taps and commands go out in time order, even when several fall into one frame;
  // an up goes before a command at the same time, so a tap ends before the next begins.
  for (;;) {
    const bool upDue = !pendingUps_.empty() && pendingUps_.front().timeMs <= nowMs;
    // A quit or a stopping error holds back commands but not ups, so a finger already down is
    // still lifted.
    const bool commandDue =
        !quit_ && !(error_ && stopOnError_) && next_ < commands_.size() &&
        commands_[next_].timeMs <= nowMs;
    // Take taps at 100 and 160, each held 60 ms, and a turn at 170. The first goes down and queues
    // its up for 160; that up ties with the second tap and goes first; the second then goes down,
    // and its up at 220 waits for a later turn.
    if (upDue && (!commandDue || pendingUps_.front().timeMs <= commands_[next_].timeMs)) {
      auto u = pendingUps_.front();
      pendingUps_.erase(pendingUps_.begin());
      engine_.input().postTouch(TouchPhase::Ended, u.touchId, u.x, u.y);
    } else if (commandDue) {
      // A copy, with next_ already moved on, so a push made while the command runs can reallocate
      // the list without leaving a dangling reference.
      ScriptCommand c = commands_[next_++];
      run(c);
    } else {
      break;
    }
  }
}

void ScriptRunner::addPendingUp(PendingUp up) {
  // Kept in time order; ups due at the same time stay in the order of their taps.
  auto at = std::upper_bound(pendingUps_.begin(), pendingUps_.end(), up.timeMs,
                             [](double t, const PendingUp& p) { return t < p.timeMs; });
  pendingUps_.insert(at, up);
}

void ScriptRunner::fail(const ScriptCommand& c, const std::string& why) {
  std::string message = "line " + std::to_string(c.line) + ": " + why;
  engine_.log().write("Script error: " + message);
  if (!error_) error_ = std::move(message);
}

void ScriptRunner::run(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  Input& in = engine_.input();
  switch (c.kind) {
    case K::Tap:
      in.postTouch(TouchPhase::Began, 0, c.x, c.y);
      // The up counts from the scripted time, not the frame's: a tap at 100 taken in a frame at
      // 105 still ends at 160.
      addPendingUp({c.timeMs + c.holdMs, 0, c.x, c.y});
      break;
    case K::Down: in.postTouch(TouchPhase::Began, c.touchId, c.x, c.y); break;
    case K::Move: in.postTouch(TouchPhase::Moved, c.touchId, c.x, c.y); break;
    case K::Up: in.postTouch(TouchPhase::Ended, c.touchId, c.x, c.y); break;
    case K::Cancel: in.postTouch(TouchPhase::Cancelled, c.touchId, c.x, c.y); break;
    case K::KeyDown: in.postKey(c.text, KeyPhase::Down); break;
    case K::KeyUp: in.postKey(c.text, KeyPhase::Up); break;
    case K::Key:
      in.postKey(c.text, KeyPhase::Down);
      in.postKey(c.text, KeyPhase::Up);
      break;
    case K::TapFrame: {
      // The sprite is looked up when the command runs, so it is found where it stands at that
      // moment. With left edge 10 and width 40, the touch lands at x = 30.
      auto target = findFrame(engine_, c.text);
      if (!target) return fail(c, "no visible sprite shows frame \"" + c.text + "\"");
      Rect b = target->contentBounds();
      double x = b.x + b.w / 2, y = b.y + b.h / 2;
      in.postTouch(TouchPhase::Began, 0, x, y);
      addPendingUp({c.timeMs + 60, 0, x, y});
      break;
    }
    case K::Setting: {
      std::string why = game_ ? game_->applySetting(c.text, c.value)
                              : "no game to apply setting \"" + c.text + "\"";
      if (!why.empty()) fail(c, "setting failed: " + why);
      break;
    }
    case K::Shot:
      // Drawn afresh so the saved picture shows the stage as it is now, not as the last frame left
      // it.
      engine_.render();
      if (!engine_.display().saveWindow(c.text)) fail(c, "cannot save picture \"" + c.text + "\"");
      break;
    case K::State: {
      std::string why = StateDocument::write(StateDocument::build(engine_, game_), c.text);
      if (!why.empty()) fail(c, why);
      break;
    }
    case K::Resize:
      // The size change arrives as the window manager's event, which the loop takes.
      if (!engine_.display().requestWindowSize(c.width, c.height))
        fail(c, "there is no window to resize");
      break;
    // Just sets a flag; runDue then takes no further command, even one due at the same time.
    case K::Quit: quit_ = true; break;
  }
}

}  // namespace qv
