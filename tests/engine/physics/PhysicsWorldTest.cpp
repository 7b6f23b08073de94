// The world's clock and units: free fall against the integrator's closed form, velocity and
// spin conversions, pause and stop, objects moved by code carrying their bodies.

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/Units.h"

namespace qv::testing {
namespace {

using PhysicsWorld = PhysicsFixture;

struct FallCase {
  double gravityY;      // metres per second squared
  double gravityScale;
  double timeStep;      // seconds
  int steps;
};

class FreeFall : public PhysicsFixture, public ::testing::WithParamInterface<FallCase> {};

// Box2D integrates semi-implicitly: v += g dt, then y += v dt. From rest, after n steps
// v = n g dt and y = g dt^2 n (n + 1) / 2, in metres; the object shows it in content units.
TEST_P(FreeFall, LandsWhereTheStepCountSays) {
  const FallCase c = GetParam();
  physics.setGravity(0, c.gravityY);
  physics.setTimeStep(c.timeStep);
  auto ball = makeObject("ball", 40, -200);
  Body* body = addBall(ball);
  body->setGravityScale(c.gravityScale);

  for (int i = 0; i < c.steps; ++i) physics.step();

  const double g = c.gravityY * c.gravityScale * physics_units::kContentUnitsPerMetre;
  const double n = c.steps, dt = c.timeStep;
  const double expectedDrop = g * dt * dt * n * (n + 1) / 2;
  const double expectedSpeed = g * dt * n;
  EXPECT_NEAR(ball->y(), -200 + expectedDrop, 1e-3 * (1 + expectedDrop));
  EXPECT_NEAR(body->linearVelocity().y, expectedSpeed, 1e-3 * (1 + expectedSpeed));
  EXPECT_NEAR(ball->x(), 40, 1e-4);
  EXPECT_NEAR(body->position().y, ball->y(), 1e-9);  // the write-back is exact
}

INSTANTIATE_TEST_SUITE_P(FallSteps, FreeFall,
                         ::testing::Values(FallCase{38, 1, 0.029166666666666667, 1},
                                           FallCase{38, 1, 0.029166666666666667, 40},
                                           FallCase{38, 0.5, 1.0 / 60, 30},
                                           FallCase{9.8, 1, 1.0 / 60, 60},
                                           FallCase{38, 0, 1.0 / 60, 20}));

TEST_F(PhysicsWorld, VelocityAndSpinAreInContentUnitsAndDegrees) {
  physics.setGravity(0, 0);
  physics.setTimeStep(1.0 / 60);
  auto ball = makeObject("ball", 0, 0);
  Body* body = addBall(ball);
  body->setLinearVelocity(300, -150);
  body->setAngularVelocity(90);
  EXPECT_NEAR(body->linearVelocity().x, 300, 1e-3);
  EXPECT_NEAR(body->linearVelocity().y, -150, 1e-3);
  EXPECT_NEAR(body->angularVelocity(), 90, 1e-4);

  run(60);  // one second

  EXPECT_NEAR(ball->x(), 300, 0.05);
  EXPECT_NEAR(ball->y(), -150, 0.05);
  EXPECT_NEAR(ball->rotation(), 90, 0.01);  // clockwise on screen, as display rotations are
}

TEST_F(PhysicsWorld, ImpulseChangesVelocityByImpulseOverMass) {
  physics.setGravity(0, 0);
  auto ball = makeObject("ball", 0, 0);
  Body* body = addBall(ball);
  // Density 1 kg/m^2, radius 10 units = 1/3 m.
  const double r = 10.0 / physics_units::kContentUnitsPerMetre;
  ASSERT_NEAR(body->mass(), M_PI * r * r, 1e-4);
  body->applyLinearImpulse(body->mass() * 120, 0);
  EXPECT_NEAR(body->linearVelocity().x, 120, 1e-2);
}

TEST_F(PhysicsWorld, BodiesStartAtTheirObjectsPoseAndStaticOnesStayPut) {
  auto post = makeObject("post", 50, 60);
  post->setRotation(30);
  BodyDef def;
  def.type = BodyType::Static;
  def.shapes.push_back(ShapeDef::box(10, 40));
  Body* body = physics.addBody(post, def);
  EXPECT_NEAR(body->position().x, 50, 1e-4);
  EXPECT_NEAR(body->position().y, 60, 1e-4);
  EXPECT_NEAR(body->angle(), 30, 1e-4);
  run(10);
  EXPECT_EQ(post->position(), (Vec2{50, 60}));
  EXPECT_EQ(post->rotation(), 30);
}

TEST_F(PhysicsWorld, PausedWorldStandsStillAndResumes) {
  auto ball = makeObject("ball", 0, 0);
  Body* body = addBall(ball);
  run(5);
  const double y = ball->y();
  const Vec2 v = body->linearVelocity();
  physics.pause();
  EXPECT_FALSE(physics.isRunning());
  run(10);
  EXPECT_EQ(ball->y(), y);
  physics.resume();
  run(1);
  EXPECT_GT(ball->y(), y);
  EXPECT_GT(body->linearVelocity().y, v.y);
}

TEST_F(PhysicsWorld, StopRemovesEveryBodyAndKeepsTheSettings) {
  physics.setTimeStep(0.02);
  auto ball = makeObject("ball", 0, 0);
  addBall(ball);
  physics.stop();
  EXPECT_FALSE(physics.isRunning());
  EXPECT_EQ(physics.bodyOf(*ball), nullptr);
  EXPECT_EQ(physics.bodyCount(), 0u);
  EXPECT_EQ(physics.timeStep(), 0.02);
  EXPECT_EQ(physics.gravity().y, 38);

  // The fresh world works as before.
  physics.start();
  Body* again = addBall(ball);
  run(3);
  EXPECT_GT(again->linearVelocity().y, 0);
}

TEST_F(PhysicsWorld, ObjectMovedByCodeTeleportsItsBodyKeepingVelocity) {
  physics.setGravity(0, 0);
  auto ball = makeObject("ball", 0, 0);
  Body* body = addBall(ball);
  body->setLinearVelocity(60, 0);
  run(1);
  ball->setPosition(500, 300);
  ball->setRotation(45);
  physics.setTimeStep(1.0 / 60);
  run(1);
  EXPECT_NEAR(ball->x(), 501, 1e-3);  // teleported, then one step at 60 units/s
  EXPECT_NEAR(ball->y(), 300, 1e-3);
  EXPECT_NEAR(ball->rotation(), 45, 1e-4);
  EXPECT_NEAR(body->linearVelocity().x, 60, 1e-3);
}

TEST_F(PhysicsWorld, StaticBodyMovedOntoASleepingBodyIsNoticed) {
  physics.setGravity(0, 0);
  auto resting = makeObject("resting", 0, 0);
  Body* body = addBall(resting);
  run(90);  // a second and a half at rest: Box2D puts it to sleep
  ASSERT_FALSE(body->isAwake());
  EventLog events;
  body->setCollisionHandler(events.handler());

  auto beam = makeObject("beam", 0, -500);
  BodyDef def;
  def.type = BodyType::Static;
  def.isSensor = true;
  def.shapes.push_back(ShapeDef::box(200, 4));
  physics.addBody(beam, def);
  run(2);
  ASSERT_TRUE(events.entries.empty());
  beam->setY(0);
  run(2);
  ASSERT_EQ(events.count(ContactPhase::Began), 1);
  EXPECT_EQ(events.entries[0].other, "beam");
}

TEST_F(PhysicsWorld, RemovedObjectLosesItsBodyAtTheNextStep) {
  auto ball = makeObject("ball", 0, 0);
  addBall(ball);
  ball->removeSelf();
  EXPECT_NE(physics.bodyOf(*ball), nullptr);
  physics.step();
  EXPECT_EQ(physics.bodyOf(*ball), nullptr);
  EXPECT_EQ(physics.bodyCount(), 0u);
}

TEST_F(PhysicsWorld, ObjectReleasedByEveryoneLosesItsBody) {
  auto ball = makeObject("ball", 0, 0);
  addBall(ball);
  root->detach(ball.get());
  ball.reset();  // the world holds it only weakly
  physics.step();
  EXPECT_EQ(physics.bodyCount(), 0u);
}

TEST_F(PhysicsWorld, AddingASecondBodyReplacesTheFirst) {
  auto ball = makeObject("ball", 0, 0);
  addBall(ball, 10);
  Body* second = addBall(ball, 20);
  EXPECT_EQ(physics.bodyOf(*ball), second);
  EXPECT_EQ(physics.bodyCount(), 1u);
}

TEST_F(PhysicsWorld, BadNumbersAreRefusedWithALogLine) {
  auto ball = makeObject("ball", 0, 0);
  Body* body = addBall(ball);
  body->setLinearVelocity(10, 20);
  body->setLinearVelocity(NAN, 0);
  EXPECT_NEAR(body->linearVelocity().x, 10, 1e-4);
  body->setAngularVelocity(INFINITY);
  EXPECT_EQ(body->angularVelocity(), 0);
  physics.setTimeStep(0);
  physics.setTimeStep(-1);
  EXPECT_EQ(physics.timeStep(), Physics::kDefaultTimeStep);
  physics.setGravity(NAN, 1);
  EXPECT_EQ(physics.gravity().y, 38);
  EXPECT_TRUE(log.contains("not a number"));

  ball->setPosition(NAN, 0);  // a broken move by code leaves the body where it was
  run(1);
  EXPECT_TRUE(std::isfinite(body->position().x));
}

// The world computes in float: a number too large for one (a garbage gravity in a downloaded
// tuning file, say) is refused like a NaN instead of turning into an infinity inside Box2D.
TEST_F(PhysicsWorld, NumbersPastFloatRangeAreRefused) {
  auto ball = makeObject("ball", 0, 0);
  Body* body = addBall(ball);
  body->setLinearVelocity(10, 20);
  body->setAngularVelocity(90);
  for (const double huge : {1e39, -1e300}) {
    physics.setGravity(0, huge);
    EXPECT_EQ(physics.gravity().y, 38) << huge;
    body->setLinearVelocity(huge, 0);
    EXPECT_NEAR(body->linearVelocity().x, 10, 1e-4) << huge;
    body->setAngularVelocity(huge);
    EXPECT_NEAR(body->angularVelocity(), 90, 1e-3) << huge;
    body->applyLinearImpulse(0, huge);
    body->setGravityScale(huge);
    EXPECT_EQ(body->gravityScale(), 1.0) << huge;
    EXPECT_FALSE(ShapeDef::circle(huge).problem().empty()) << huge;
  }
  ball->setPosition(1e300, 0);
  run(1);
  EXPECT_TRUE(std::isfinite(body->position().x));
  EXPECT_TRUE(std::isfinite(body->linearVelocity().y));
}

}  // namespace
}  // namespace qv::testing
