#pragma once
// Plays QA script commands on an engine as its game clock reaches them: touches and keys are
// queued for the frame's input phase, `shot` renders and saves the window, `state` writes the
// state document, `setting` goes to the game, `quit` ends the run. The harness pushes its own
// commands through the same path.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runner/Script.h"

namespace qv {

class DisplayObject;
class Engine;
class Game;

class ScriptRunner {
 public:
  // Neither is owned; game may be null. Installs itself as the engine's input source.
  ScriptRunner(Engine& engine, Game* game);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Commands must come in time order (as the parser guarantees); pushed ones may be at any
  // time at or after the last.
  void load(std::vector<ScriptCommand> commands);
  void push(ScriptCommand command);

  // Runs every command due at nowMs (game clock); called by the engine's input phase, and
  // once at start-up for the commands at time 0.
  void runDue(double nowMs);

  bool done() const { return next_ >= commands_.size() && pendingUps_.empty(); }
  bool quitRequested() const { return quit_; }
  // The first failed command ("line N: ..."); the runner exits with status 2 on it.
  const std::optional<std::string>& error() const { return error_; }
  // A QA run stops at its first failed command (on by default); the harness goes on, so a
  // test's later touches still arrive after a command it expected to fail.
  void setStopOnError(bool on) { stopOnError_ = on; }

  // The front-most visible sprite showing this frame, or null.
  static std::shared_ptr<DisplayObject> findFrame(Engine& engine, const std::string& frame);

 private:
  struct PendingUp {
    double timeMs;
    int touchId;
    double x, y;
  };
  void run(const ScriptCommand& c);
  void addPendingUp(PendingUp up);
  void fail(const ScriptCommand& c, const std::string& why);

  Engine& engine_;
  Game* game_;
  std::vector<ScriptCommand> commands_;
  std::size_t next_ = 0;
  std::vector<PendingUp> pendingUps_;  // by time
  std::optional<std::string> error_;
  bool quit_ = false;
  bool stopOnError_ = true;
};

}  // namespace qv
