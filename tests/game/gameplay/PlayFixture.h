#pragma once
// A run ready to play: a starter picked, the game scene created, the run started and the
// character placed and hovering. The touches go through the real touch layer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/display/RectShape.h"
#include "engine/physics/Body.h"
#include "engine/physics/BodyDef.h"
#include "engine/physics/Physics.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/ContactFlags.h"
#include "game/gameplay/Death.h"
#include "game/gameplay/Gameplay.h"
#include "game/gameplay/LaunchControl.h"
#include "game/hazards/Sequences.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {

// Something the character can touch, carrying whatever flags a test gives it.
class Thing : public qv::RectShape, public ContactFlags {
 public:
  Thing() : qv::RectShape(20, 20) {}
};

class PlayFixture : public GameFixture {
 public:
  // Open to the table-driven checks, which take the fixture as an argument.
  using GameFixture::app;
  using GameFixture::h;

  static constexpr int kStarsOnlyRecord = 2;  // "top corners and floor": three stars
  bool starsOnly = true;

  // beforeScene runs after start-up and before the game scene is created.
  void toGame(qv::test::HarnessOptions options = {}, std::function<void(App&)> beforeScene = {}) {
    launch(options);
    h().setting("hasPickedStarter", "true");
    h().setting("hadXmasSpecial", "true");
    if (beforeScene) beforeScene(app());
    h().advance(5100);
    ASSERT_EQ(scene(), "gameplay");
    // Every pattern of the run is a few stars, so no hazard happens to cut into a test.
    if (starsOnly) app().sequences.setTestRecord(kStarsOnlyRecord);
  }
  // The character placed 1000 ms after the run start and past its 2500 ms intro float.
  void toHover(qv::test::HarnessOptions options = {}, std::function<void(App&)> beforeScene = {}) {
    ASSERT_NO_FATAL_FAILURE(toGame(options, beforeScene));
    game().startRun();
    h().advance(3600);
    ASSERT_TRUE(game().character());
    ASSERT_EQ(game().state(), RunState::Hover);
  }
  // Launched once and past the launch's hit-stop.
  void toPlay() {
    ASSERT_NO_FATAL_FAILURE(toHover());
    h().tap(app().env.C.x, 400);
    h().advance(100);
    ASSERT_EQ(game().state(), RunState::InPlay);
  }

  bool screenOpen(const std::string& name) {
    for (const auto& s : app().openScreens())
      if (s == name) return true;
    return false;
  }
  // The game-over panel counts its medals up and then offers Play, which reloads the scene.
  void leaveGameOver() {
    ASSERT_TRUE(screenOpen("gameOver"));
    for (int i = 0; i < 300 && !h().findFrame("buttonPlayUp"); ++i) h().advance(100);
    ASSERT_TRUE(h().tapFrame("buttonPlayUp"));
    h().advance(400);
  }

  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
  LaunchControl& control() { return *game().launchControl(); }
  CharacterBody& body() { return *game().character(); }
  qv::Body& physicsBody() { return *body().physicsBody(); }
  qv::Vec2 velocity() { return physicsBody().linearVelocity(); }
  // Holds the character still there: no gravity, no speed, no spin (a spin would swing its
  // origin around the centre of mass).
  void holdStill(double x, double y) {
    body().setGravityScale(0);
    body().setPosition(x, y);
    body().setRotation(0);
    physicsBody().setLinearVelocity(0, 0);
    physicsBody().setAngularVelocity(0);
  }
  // A flagged thing at a point of the playfield, with a static sensor body.
  std::shared_ptr<Thing> thingAt(double x, double y) {
    auto t = std::make_shared<Thing>();
    t->setPosition(x, y);
    game().layers().foreground->insert(t);
    qv::BodyDef def;
    def.type = qv::BodyType::Static;
    def.isSensor = true;
    def.shapes.push_back(qv::ShapeDef::box(20, 20));
    h().engine().physics().addBody(t, def);
    return t;
  }
  // A contact of the character's body with a thing, as the physics would deliver it: none
  // once the character is gone (a lethal contact removes it), as its body is gone too.
  void touch(Thing& thing, qv::ContactPhase phase = qv::ContactPhase::Began) {
    if (!game().character()) return;
    qv::ContactEvent e;
    e.phase = phase;
    e.self = game().character();
    e.other = &thing;
    control().onBodyContact(e);
  }
  void skim(Thing& thing, qv::ContactPhase phase = qv::ContactPhase::Began) {
    if (!game().character()) return;
    qv::ContactEvent e;
    e.phase = phase;
    e.self = body().skimmer.get();
    e.other = &thing;
    control().onSkimmerContact(e);
  }
  qv::TouchEvent touchEvent(qv::TouchPhase phase, double x, double y, double timeMs) {
    qv::TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.timeMs = timeMs;
    return e;
  }
};

}  // namespace quorvel::test
