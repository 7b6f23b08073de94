// Contacts: delivered after the step to both sides, sensors that never push, removal from a
// handler, the pre-contact hook, which piece of a multi-shape body was hit, filters.

#include "PhysicsFixture.h"

namespace qv::testing {
namespace {

using PhysicsContacts = PhysicsFixture;

TEST_F(PhysicsContacts, SolidLandingReachesBothSidesWithAPoint) {
  auto ball = makeObject("ball", 0, 0);
  auto ground = makeObject("ground", 0, 100);
  Body* ballBody = addBall(ball);
  Body* groundBody = addGround(ground);
  EventLog ballEvents, groundEvents;
  ballBody->setCollisionHandler(ballEvents.handler());
  groundBody->setCollisionHandler(groundEvents.handler());

  run(60);

  ASSERT_EQ(ballEvents.count(ContactPhase::Began), 1);
  ASSERT_EQ(groundEvents.count(ContactPhase::Began), 1);
  const auto& e = ballEvents.entries[0];
  EXPECT_EQ(e.other, "ground");
  EXPECT_EQ(groundEvents.entries[0].other, "ball");
  ASSERT_TRUE(e.hasPoint);
  EXPECT_NEAR(e.point.x, 0, 1.0);
  EXPECT_NEAR(e.point.y, 90, 1.5);  // the ground's top face
  EXPECT_NEAR(ball->y(), 80, 1.0);  // resting on it
}

TEST_F(PhysicsContacts, EventsWaitForDispatch) {
  auto ball = makeObject("ball", 0, 85);  // already overlapping the ground
  auto ground = makeObject("ground", 0, 100);
  EventLog events;
  addBall(ball)->setCollisionHandler(events.handler());
  addGround(ground);
  physics.step();
  EXPECT_TRUE(events.entries.empty());
  EXPECT_GT(physics.pendingContacts(), 0u);
  physics.dispatchContacts();
  EXPECT_EQ(events.count(ContactPhase::Began), 1);
  EXPECT_EQ(physics.pendingContacts(), 0u);
}

TEST_F(PhysicsContacts, SensorReportsBeganAndEndedWithoutPushing) {
  auto ball = makeObject("ball", 0, 0);
  auto zone = makeObject("zone", 0, 100);
  Body* ballBody = addBall(ball);
  BodyDef def;
  def.type = BodyType::Static;
  def.isSensor = true;
  def.shapes.push_back(ShapeDef::box(400, 20));
  Body* zoneBody = physics.addBody(zone, def);
  EventLog ballEvents, zoneEvents;
  ballBody->setCollisionHandler(ballEvents.handler());
  zoneBody->setCollisionHandler(zoneEvents.handler());

  const int frames = 40;
  run(frames);

  ASSERT_EQ(ballEvents.entries.size(), 2u);
  EXPECT_EQ(ballEvents.entries[0].phase, ContactPhase::Began);
  EXPECT_EQ(ballEvents.entries[1].phase, ContactPhase::Ended);
  EXPECT_FALSE(ballEvents.entries[0].hasPoint);
  EXPECT_EQ(zoneEvents.count(ContactPhase::Began), 1);
  EXPECT_EQ(zoneEvents.count(ContactPhase::Ended), 1);
  // Untouched free fall: 1140 units/s^2 for 40 steps of 1/60 s.
  const double dt = 1.0 / 60, g = 38 * 30.0;
  EXPECT_NEAR(ballBody->linearVelocity().y, g * dt * frames, 0.05);
}

TEST_F(PhysicsContacts, SensorSwitchedAtRunTime) {
  auto ball = makeObject("ball", 0, 0);
  auto ground = makeObject("ground", 0, 100);
  Body* body = addBall(ball);
  addGround(ground);
  body->setSensor(true);
  EXPECT_TRUE(body->isSensor());
  run(30);
  EXPECT_GT(ball->y(), 100);  // passed through
  body->setSensor(false);
  ball->setPosition(0, 0);
  body->setLinearVelocity(0, 0);
  run(60);
  EXPECT_NEAR(ball->y(), 80, 1.0);  // lands this time
}

// A handler that removes its own body and object, the handler that is running and the last
// reference to the object all at once: nothing further reaches either side. Which side of a
// contact hears first is Box2D's order, so the test only asks that nothing follows the removal.
TEST_F(PhysicsContacts, RemovingItselfInsideItsOwnHandlerIsSafe) {
  auto ball = makeObject("ball", 0, 0);
  auto ground = makeObject("ground", 0, 100);
  Body* ballBody = addBall(ball);
  Body* groundBody = addGround(ground);
  std::vector<std::string> heard;
  groundBody->setCollisionHandler([&](const ContactEvent&) { heard.push_back("ground"); });
  ballBody->setCollisionHandler([&](const ContactEvent& e) {
    heard.push_back("ball");
    Body* self = e.selfBody;
    physics.removeBody(self);
    e.self->removeSelf();
    ball.reset();                       // the tree let go too; the world holds it for the call
    self->setCollisionHandler(nullptr); // and the handler that is running is dropped
    EXPECT_TRUE(e.selfBody->isRemoved());
    EXPECT_EQ(e.self->name, "ball");    // still readable for the rest of the call
  });

  run(60);

  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "ball");
  EXPECT_LE(heard.size(), 2u);
  EXPECT_EQ(physics.bodyCount(), 1u);
  EXPECT_EQ(root->numChildren(), 1u);
}

TEST_F(PhysicsContacts, RemovingTheOtherSideInsideAHandlerStopsItsEvents) {
  auto ball = makeObject("ball", 0, 0);
  auto ground = makeObject("ground", 0, 100);
  Body* ballBody = addBall(ball);
  Body* groundBody = addGround(ground);
  std::vector<std::string> heard;
  groundBody->setCollisionHandler([&](const ContactEvent&) { heard.push_back("ground"); });
  ballBody->setCollisionHandler([&](const ContactEvent& e) {
    heard.push_back("ball");
    e.other->removeSelf();
  });
  run(60);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "ball");
  EXPECT_LE(heard.size(), 2u);
  EXPECT_EQ(physics.bodyOf(*ground), nullptr);  // gone at the next step
  EXPECT_GT(ball->y(), 100);                    // and the ball fell through
}

TEST_F(PhysicsContacts, ObjectRemovedBeforeDispatchGetsNothing) {
  auto ball = makeObject("ball", 0, 85);
  auto ground = makeObject("ground", 0, 100);
  EventLog ballEvents, groundEvents;
  addBall(ball)->setCollisionHandler(ballEvents.handler());
  addGround(ground)->setCollisionHandler(groundEvents.handler());
  physics.step();
  ball->removeSelf();
  physics.dispatchContacts();
  physics.step();  // the ball's body goes; its contact ends silently
  physics.dispatchContacts();
  EXPECT_TRUE(ballEvents.entries.empty());
  EXPECT_TRUE(groundEvents.entries.empty());
}

// The game scene's teardown may run from a contact handler: the world empties at once and
// the contacts still waiting for delivery go nowhere.
TEST_F(PhysicsContacts, StoppingTheWorldInsideAHandlerIsSafe) {
  auto left = makeObject("left", -50, 85);
  auto right = makeObject("right", 50, 85);  // both already on the ground: two contacts
  auto ground = makeObject("ground", 0, 100);
  addGround(ground);
  int calls = 0;
  auto stopper = [&](const ContactEvent&) { ++calls; physics.stop(); };
  addBall(left)->setCollisionHandler(stopper);
  addBall(right)->setCollisionHandler(stopper);
  physics.step();
  ASSERT_GE(physics.pendingContacts(), 2u);
  physics.dispatchContacts();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(physics.bodyCount(), 0u);
  EXPECT_FALSE(physics.isRunning());
  physics.start();
  run(5);  // the fresh world steps with nothing left over
  EXPECT_EQ(calls, 1);
}

TEST_F(PhysicsContacts, HandlerErrorGoesToTheGuardAndDeliveryGoesOn) {
  std::vector<std::string> errors;
  guard.setListener([&](const std::string& m) { errors.push_back(m); });
  auto ball = makeObject("ball", 0, 0);
  auto ground = makeObject("ground", 0, 100);
  addBall(ball)->setCollisionHandler([](const ContactEvent&) { throw std::runtime_error("boom"); });
  EventLog groundEvents;
  addGround(ground)->setCollisionHandler(groundEvents.handler());
  run(60);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "boom");
  EXPECT_EQ(groundEvents.count(ContactPhase::Began), 1);
}

TEST_F(PhysicsContacts, PreContactErrorGoesToTheGuardAndTheStepFinishes) {
  std::vector<std::string> errors;
  guard.setListener([&](const std::string& m) { errors.push_back(m); });
  auto ball = makeObject("ball", 0, 0);
  auto ground = makeObject("ground", 0, 100);
  addBall(ball)->setPreCollisionHandler([](PreContact&) { throw std::runtime_error("hook"); });
  addGround(ground);
  run(60);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "hook");
  EXPECT_NEAR(ball->y(), 80, 1.0);  // the contact was solved as usual
}

struct PreCase {
  const char* name;
  std::function<void(PreContact&)> hook;
  bool passesThrough;
  bool rebounds;
};

class PreContactHook : public PhysicsFixture, public ::testing::WithParamInterface<PreCase> {};

TEST_P(PreContactHook, ChangesTheContactOnly) {
  const PreCase& c = GetParam();
  auto ball = makeObject("ball", 0, 0);
  auto ground = makeObject("ground", 0, 100);
  Body* body = addBall(ball);  // bounce 0 on both sides
  addGround(ground);
  body->setPreCollisionHandler(c.hook);
  double lowestSpeed = 0;
  for (int i = 0; i < 30; ++i) {
    run(1);
    lowestSpeed = std::min(lowestSpeed, body->linearVelocity().y);
  }
  EXPECT_EQ(ball->y() > 100, c.passesThrough);
  EXPECT_EQ(lowestSpeed < -100, c.rebounds);  // moving up fast at some point
}

INSTANTIATE_TEST_SUITE_P(
    PreContactHooks, PreContactHook,
    ::testing::Values(
        PreCase{"none", [](PreContact&) {}, false, false},
        PreCase{"disable", [](PreContact& p) { p.setEnabled(false); }, true, false},
        PreCase{"disableOnlyForTheGround",
                [](PreContact& p) { if (p.other->name == "ground") p.setEnabled(false); }, true,
                false},
        PreCase{"bounce", [](PreContact& p) { p.setBounce(1.0); }, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContacts, RemovalAskedInsideTheStepWaitsForItsEnd) {
  auto ball = makeObject("ball", 0, 0);
  auto ground = makeObject("ground", 0, 100);
  Body* body = addBall(ball);
  addGround(ground);
  EventLog events;
  body->setCollisionHandler(events.handler());
  body->setPreCollisionHandler([&](PreContact& p) { physics.removeBody(p.selfBody); });
  run(60);
  EXPECT_EQ(physics.bodyOf(*ball), nullptr);
  EXPECT_TRUE(events.entries.empty());
}

// Two pieces far apart on one static body: the event names the piece that was hit.
TEST_F(PhysicsContacts, EventsNameThePieceOfAMultiShapeBody) {
  auto shelf = makeObject("shelf", 0, 100);
  BodyDef def;
  def.type = BodyType::Static;
  def.shapes.push_back(ShapeDef::polygonFromFlatList({-120, -10, -80, -10, -80, 10, -120, 10}));
  def.shapes.push_back(ShapeDef::polygon({{80, -10}, {120, -10}, {120, 10}, {80, 10}}));
  def.shapes.push_back(ShapeDef::circle(10, {0, 0}));
  Body* shelfBody = physics.addBody(shelf, def);
  ASSERT_EQ(shelfBody->shapeCount(), 3u);
  EventLog shelfEvents;
  shelfBody->setCollisionHandler(shelfEvents.handler());

  struct Drop { double x; int piece; };
  for (Drop d : {Drop{100, 1}, Drop{-100, 0}, Drop{0, 2}}) {
    shelfEvents.entries.clear();
    auto ball = makeObject("ball", d.x, 0);
    EventLog ballEvents;
    addBall(ball, 5)->setCollisionHandler(ballEvents.handler());
    run(40);
    ASSERT_EQ(shelfEvents.count(ContactPhase::Began), 1) << "drop at " << d.x;
    EXPECT_EQ(shelfEvents.entries[0].selfElement, d.piece);
    EXPECT_EQ(shelfEvents.entries[0].otherElement, 0);
    EXPECT_EQ(ballEvents.entries[0].otherElement, d.piece);
    ball->removeSelf();
    run(1);
  }
}

TEST_F(PhysicsContacts, SwappedShapesKeepVelocityAndHandlers) {
  auto ball = makeObject("ball", 0, 0);
  auto ground = makeObject("ground", 0, 300);
  Body* body = addBall(ball, 20);
  addGround(ground);
  EventLog events;
  body->setCollisionHandler(events.handler());
  run(10);
  const Vec2 v = body->linearVelocity();
  body->setShapes({ShapeDef::circle(5)});
  EXPECT_NEAR(body->linearVelocity().y, v.y, 1e-3);
  EXPECT_EQ(body->shapeCount(), 1u);
  run(60);
  EXPECT_EQ(events.count(ContactPhase::Began), 1);
  EXPECT_NEAR(ball->y(), 285, 1.0);  // the small circle rests on the ground's top at 290
}

struct FilterCase {
  CollisionFilter a, b;
  bool collide;
};

class Filters : public PhysicsFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filters, DecideWhetherShapesMeet) {
  const FilterCase& c = GetParam();
  auto ball = makeObject("ball", 0, 0);
  auto ground = makeObject("ground", 0, 100);
  BodyDef ballDef;
  ballDef.shapes.push_back(ShapeDef::circle(10));
  ballDef.shapes[0].filter = c.a;
  BodyDef groundDef;
  groundDef.type = BodyType::Static;
  groundDef.shapes.push_back(ShapeDef::box(400, 20));
  groundDef.shapes[0].filter = c.b;
  EventLog events;
  physics.addBody(ball, ballDef)->setCollisionHandler(events.handler());
  physics.addBody(ground, groundDef);
  run(40);
  EXPECT_EQ(events.count(ContactPhase::Began) == 1, c.collide);
  EXPECT_EQ(ball->y() < 100, c.collide);
}

INSTANTIATE_TEST_SUITE_P(
    FilterBits, Filters,
    ::testing::Values(FilterCase{{1, 0xFFFF, 0}, {1, 0xFFFF, 0}, true},
                      FilterCase{{2, 0xFFFF, 0}, {4, 0xFFFF & ~2, 0}, false},  // b ignores a
                      FilterCase{{2, 0xFFFF & ~4, 0}, {4, 0xFFFF, 0}, false},  // a ignores b
                      FilterCase{{2, 4, 0}, {4, 2, 0}, true},
                      FilterCase{{2, 0, 3}, {4, 0, 3}, true},      // same positive group
                      FilterCase{{1, 0xFFFF, -3}, {1, 0xFFFF, -3}, false},  // same negative
                      FilterCase{{1, 0xFFFF, -3}, {1, 0xFFFF, -4}, true}));

}  // namespace
}  // namespace qv::testing
