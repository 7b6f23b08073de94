#pragma once
// What the runner runs: the game (or the engine demo until the game exists). The runner makes
// the Engine, calls start() once before the first frame, asks addState() for its part of every
// state file and hands script `setting` commands to applySetting(). stop() runs before the
// engine goes away. With --autoplay, setAutoplay(true, hands) comes before start().

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/display/Geometry.h"

namespace qv {

class Engine;

class Game {
 public:
  virtual ~Game() = default;

  // Installs the scenes and enters the first. The engine outlives the game's use of it.
  virtual void start(Engine& engine) = 0;
  // Adds the game's keys to a state document (`gameVars`, `settings`, `achievements`,
  // `objectInPlay`, `screens`, and its runtime switches under `env`).
  virtual void addState(nlohmann::json& /*state*/) {}
  // Writes a settings-store key and saves. Answers "" when done, else why not.
  virtual std::string applySetting(const std::string& key, const std::string& value) {
    return "no settings store to write \"" + key + "\" = \"" + value + "\" to";
  }
  virtual void stop(Engine& /*engine*/) {}
  // --autoplay [HANDS], asked before start(): the game plays itself, posting its touches to the
  // engine's input queue as a finger would; hands names how it plays ("" its usual way). A
  // game without a player of its own ignores it.
  virtual void setAutoplay(bool /*on*/, const std::string& /*hands*/) {}
  // Where a game controller's A button taps (content units): the game's character, else the
  // button a player would press. None: the middle of the screen.
  virtual std::optional<Vec2> controllerPoint() { return std::nullopt; }
  // The images the first frame shows, asked before the engine exists so that a window can
  // decode them while it opens. assetRoot is the engine's share folder.
  virtual std::vector<std::string> firstFrameImages(const std::string& /*assetRoot*/) const { return {}; }
};

}  // namespace qv
