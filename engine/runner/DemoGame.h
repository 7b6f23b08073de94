#pragma once
// The engine demo the game binary shows until the game's own scenes exist: sheet sprites and
// a frame animation (from a generated sheet when one is installed, else from a small sheet
// drawn at start), text, shapes, a looping transition, a clock on a timer and a button that
// counts taps. The back key ends the demo.

#include <memory>
#include <string>

#include "engine/runner/Game.h"

namespace qv {

class ImageSheet;
class Text;

class DemoGame : public Game {
 public:
  void start(Engine& engine) override;
  void addState(nlohmann::json& state) override;
  void stop(Engine& engine) override;

  int taps() const { return taps_; }
  int countTap() { return ++taps_; }
  // Draws the fallback sheet: four 32x32 frames "demo1".."demo4" (a turning spoke).
  static std::shared_ptr<ImageSheet> makeFallbackSheet(Engine& engine);

 private:
  int taps_ = 0;
  Engine* engine_ = nullptr;
};

}  // namespace qv
