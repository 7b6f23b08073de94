#pragma once
// The scene "reload": a pass-through that starts every run afresh. Entering it destroys the
// hidden game scene; 10 ms after it shows, the game scene is created again from scratch.

#include "engine/scene/Scene.h"

namespace quorvel {

struct App;

class ReloadScene : public qv::Scene {
 public:
  explicit ReloadScene(App& app) : app_(app) {}

 protected:
  void create(qv::Group& view) override;
  void show(qv::Group& view) override;

 private:
  App& app_;
};

}  // namespace quorvel
