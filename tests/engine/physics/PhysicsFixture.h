#pragma once
// A fresh world with a root group, no window: plain display objects carry the bodies.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Group.h"
#include "engine/physics/Physics.h"

namespace qv::testing {

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() : guard(log), physics(log, guard) {
    physics.setGravity(0, 38);
    physics.start();
  }

  std::shared_ptr<DisplayObject> makeObject(const std::string& name, double x, double y) {
    auto o = std::make_shared<DisplayObject>();
    o->name = name;
    o->setPosition(x, y);
    root->insert(o);
    return o;
  }

  // A ball of radius r falling from (x, y).
  Body* addBall(const std::shared_ptr<DisplayObject>& o, double r = 10, double bounce = 0) {
    BodyDef def;
    ShapeDef s = ShapeDef::circle(r);
    s.bounce = bounce;
    def.shapes.push_back(s);
    return physics.addBody(o, def);
  }

  // A static floor 400 wide and 20 high centred on (0, y).
  Body* addGround(const std::shared_ptr<DisplayObject>& o) {
    BodyDef def;
    def.type = BodyType::Static;
    def.shapes.push_back(ShapeDef::box(400, 20));
    return physics.addBody(o, def);
  }

  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      physics.step();
      physics.dispatchContacts();
    }
  }

  Log log;
  ErrorGuard guard;
  Physics physics;
  std::shared_ptr<Group> root = std::make_shared<Group>();
};

// Records every event a body's handler receives.
struct EventLog {
  struct Entry {
    ContactPhase phase;
    std::string self, other;
    int selfElement, otherElement;
    bool hasPoint;
    Vec2 point;
  };
  std::vector<Entry> entries;

  Body::CollisionHandler handler() {
    return [this](const ContactEvent& e) {
      entries.push_back({e.phase, e.self->name, e.other->name, e.selfElement, e.otherElement,
                         e.hasPoint, e.point});
    };
  }
  int count(ContactPhase p) const {
    int n = 0;
    for (auto& e : entries) n += e.phase == p;
    return n;
  }
};

}  // namespace qv::testing
