#pragma once
// A game on the virtual clock, inside its game scene, with helpers that bring hazards into
// play the way the sequence scheduler does (take from the pool, init, place, put in a layer),
// and a probe: a tiny dynamic sensor whose contacts tell what a hazard's body reaches.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/display/CircleShape.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/ContactFlags.h"
#include "game/gameplay/Gameplay.h"
#include "game/hazards/Anvil.h"
#include "game/hazards/Blade.h"
#include "game/hazards/BladePool.h"
#include "game/hazards/Blades.h"
#include "game/hazards/Bomb.h"
#include "game/hazards/Laser.h"
#include "game/hazards/Lasers.h"
#include "game/state/GameVars.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {

class HazardFixture : public GameFixture {
 protected:
  static constexpr double kFrameMs = 1000.0 / 60.0;

  void SetUp() override {
    GameFixture::SetUp();
    if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  }
  void toGame(qv::test::HarnessOptions options = {}) {
    launch(options);
    h().advance(5100);
    ASSERT_EQ(scene(), "gameplay");
  }
  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
  BladePool& pool() { return *game().bladePool(); }
  qv::Physics& physics() { return h().engine().physics(); }
  qv::Audio& audio() { return h().engine().audio(); }
  GameVars& vars() { return app().gameVars; }

  // As the scheduler does it: from the pool, initialised, placed, in the foreground.
  std::shared_ptr<Blade> blade(BladeOptions o, qv::Vec2 at = {160, 240}) {
    auto b = pool().getBlade();
    b->init(o);
    b->setPosition(at.x, at.y);
    game().layers().foreground->insert(b);
    return b;
  }
  std::shared_ptr<Laser> laser(qv::Vec2 at, double rotation) {
    auto l = game().laserPool()->getLaser();
    l->init();
    l->setPosition(at.x, at.y);
    l->setRotation(rotation);
    game().layers().foreground->insert(l);
    return l;
  }

  // Whether a point of the playfield lies within a body: a probe of radius 0.05 placed there
  // for one frame reports a contact with `target`.
  bool reaches(const std::shared_ptr<qv::DisplayObject>& target, qv::Vec2 at) {
    auto probe = qv::newCircle(0.05);
    probe->setPosition(at.x, at.y);
    game().layers().gameplay->insert(probe);
    qv::BodyDef def;
    def.type = qv::BodyType::Dynamic;
    def.gravityScale = 0;
    def.isSensor = true;
    def.canSleep = false;
    qv::ShapeDef c = qv::ShapeDef::circle(0.05);
    c.isSensor = true;
    def.shapes.push_back(c);
    bool touched = false;
    qv::Body* body = physics().addBody(probe, def);
    body->setCollisionHandler([&](const qv::ContactEvent& e) {
      if (e.phase == qv::ContactPhase::Began && e.other == target.get()) touched = true;
    });
    h().frames(2);
    physics().removeBody(*probe);
    probe->removeSelf();
    h().frames(1);
    return touched;
  }

  // Every child of a layer with this name.
  int countNamed(const std::shared_ptr<qv::Group>& layer, const std::string& name) {
    int n = 0;
    for (const auto& c : layer->children()) n += c->name == name && !c->isRemoved();
    return n;
  }

  CharacterRecord juice() {
    CharacterRecord r;
    r.blood1 = {0.9f, 0.2f, 0.1f, 1.f};
    r.blood2 = {0.3f, 0.8f, 0.2f, 1.f};
    return r;
  }
};

}  // namespace quorvel::test
