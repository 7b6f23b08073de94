#pragma once
// The game scene on its home menu (no character, nothing shaking), with its layers at hand.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/Camera.h"
#include "game/gameplay/Gameplay.h"
#include "game/gameplay/HitEffects.h"
#include "game/gameplay/Layers.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {

class LayersFixture : public GameFixture {
 protected:
  void toGame() {
    launch();
    h().advance(5100);
    ASSERT_EQ(scene(), "gameplay");
    ASSERT_TRUE(layers().built());
  }
  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
  Layers& layers() { return game().layers(); }
  HitEffects& fx() { return layers().effects(); }
  const Env& env() { return app().env; }

  // The children of a group with this name, in order.
  static std::vector<std::shared_ptr<qv::DisplayObject>> named(const qv::Group& g, const std::string& name) {
    std::vector<std::shared_ptr<qv::DisplayObject>> out;
    for (const auto& c : g.children())
      if (c->name == name) out.push_back(c);
    return out;
  }
  static double length(qv::Vec2 v) { return std::hypot(v.x, v.y); }
};

}  // namespace quorvel::test
