#pragma once
// The state document of the QA runner and the harness: `time`, `scene`, `screens`, `env`
// (content geometry, platform facts), `log` (the last 200 lines), `process` (`residentKiB`,
// the resident memory), then whatever the game adds
// (`gameVars`, `settings`, `achievements`, `objectInPlay`, its runtime switches).

#include <string>

#include <nlohmann/json.hpp>

namespace qv {

class Engine;
class Game;

class StateDocument {
 public:
  // game may be null.
  static nlohmann::json build(Engine& engine, Game* game);
  // Writes the document (indented) to path; answers "" or why it failed.
  static std::string write(const nlohmann::json& doc, const std::string& path);
};

}  // namespace qv
