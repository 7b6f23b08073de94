/*
 * Turns the game's shapes, speeds and angles, given in content units and degrees, into Box2D
 * fixtures and calls in metres and radians, and converts readings back. Shapes pass
 * ShapeDef::problem() first; each fixture then carries its element index, which contact reports
 * and setSensor() read back. Most calls act through body_, and once that is null setters do
 * nothing and getters answer a default. Replacing shapes destroys the old fixtures before building
 * new ones, with muted_ hiding the contact endings this causes.
 */
#include "engine/physics/Body.h"

#include <cassert>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "engine/core/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/physics/Units.h"

namespace qv {

using namespace physics_units;

namespace {

constexpr double kPlaceholderRadius = 1.0;  // content units

// Also serves velocities and impulses: only the length part of the unit changes, so at 30 units to
// the metre, 60 units/s becomes 2 m/s.
b2Vec2 metres(Vec2 v) {
  return {static_cast<float>(toMetres(v.x)), static_cast<float>(toMetres(v.y))};
}

// The sensor flag is the body-wide one or the shape's own, so a body-wide false never makes a
// sensor shape solid.
void fillFixture(b2FixtureDef& fd, const ShapeDef& s, bool allSensors) {
  fd.density = static_cast<float>(s.density);
  fd.friction = static_cast<float>(s.friction);
  fd.restitution = static_cast<float>(s.bounce);
  fd.isSensor = allSensors || s.isSensor;
  fd.filter.categoryBits = s.filter.categoryBits;
  fd.filter.maskBits = s.filter.maskBits;
  fd.filter.groupIndex = s.filter.groupIndex;
}

}  // namespace

Body::Body(std::shared_ptr<DisplayObject> object, BodyType type, Log& log)
    : object_(object), key_(object.get()), type_(type), log_(log) {}

// Skipped shapes keep their place in the numbering: if the second of three is bad, the fixtures
// carry 0 and 2 and the result is 2. shapeSensors_ is sized to the whole list for the same reason.
std::size_t Body::buildShapes(const std::vector<ShapeDef>& shapes, bool allSensors) {
  assert(body_);
  allSensors_ = allSensors;
  shapeSensors_.assign(shapes.size(), false);
  std::size_t built = 0;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const ShapeDef& s = shapes[i];
    if (std::string why = s.problem(); !why.empty()) {
      auto obj = object_.lock();
      log_.write("physics: shape " + std::to_string(i) + " of '" + (obj ? obj->name : "") +
                 "' skipped: " + why);
      continue;
    }
    shapeSensors_[i] = s.isSensor;
    b2FixtureDef fd;
    fillFixture(fd, s, allSensors);
    fd.userData.pointer = i;  // the element index the game knows
    // Both shapes outlive the switch because fd.shape only points at one of them until
    // CreateFixture(), which makes its own copy.
    b2CircleShape circle;
    b2PolygonShape polygon;
    switch (s.kind) {
      case ShapeDef::Kind::Circle:
        circle.m_radius = static_cast<float>(toMetres(s.radius));
        circle.m_p = metres(s.center);
        fd.shape = &circle;
        break;
      case ShapeDef::Kind::Box:
        polygon.SetAsBox(static_cast<float>(toMetres(s.width / 2)),
                         static_cast<float>(toMetres(s.height / 2)), metres(s.center),
                         static_cast<float>(toRadians(s.angle)));
        fd.shape = &polygon;
        break;
      case ShapeDef::Kind::Polygon: {
        // The fixed array cannot overflow: problem() has already refused more than
        // kMaxPolygonVertices points.
        b2Vec2 pts[ShapeDef::kMaxPolygonVertices];
        for (std::size_t v = 0; v < s.vertices.size(); ++v) pts[v] = metres(s.vertices[v]);
        polygon.Set(pts, static_cast<int32>(s.vertices.size()));
        fd.shape = &polygon;
        break;
      }
    }
    body_->CreateFixture(&fd);
    ++built;
  }
  // Reached for an empty list too. The placeholder leaves its user data at the default 0, so
  // contacts report it as element 0, and it is not counted: the result stays 0.
  if (built == 0) {
    auto obj = object_.lock();
    log_.write("physics: no usable shape for '" + (obj ? obj->name : "") +
               "'; it gets a small circle");
    ShapeDef placeholder = ShapeDef::circle(kPlaceholderRadius);
    b2FixtureDef fd;
    fillFixture(fd, placeholder, allSensors);
    b2CircleShape circle;
    circle.m_radius = static_cast<float>(toMetres(kPlaceholderRadius));
    fd.shape = &circle;
    body_->CreateFixture(&fd);
  }
  return built;
}

void Body::destroyShapes() {
  // DestroyFixture() ends the fixture's touching contacts at once, which calls
  // ContactRecorder::EndContact(); record() drops them while this flag is set.
  muted_ = true;  // the contacts these shapes end are not events
  while (b2Fixture* f = body_->GetFixtureList()) body_->DestroyFixture(f);
  muted_ = false;
}

void Body::setShapes(const std::vector<ShapeDef>& shapes) {
  if (!body_) return;
  // Box2D forbids creating or destroying fixtures while the world is stepping, so the old shapes
  // are left untouched.
  if (body_->GetWorld()->IsLocked()) {
    log_.write("physics: shapes cannot change inside the step");
    return;
  }
  destroyShapes();
  buildShapes(shapes, allSensors_);
  // A sleeping body would otherwise not react to its new outline, for example when it no longer
  // reaches the ground it rested on.
  body_->SetAwake(true);
}

std::size_t Body::shapeCount() const {
  std::size_t n = 0;
  if (body_)
    for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) ++n;
  return n;
}

Vec2 Body::position() const {
  if (!body_) return {};
  b2Vec2 p = body_->GetPosition();
  return {toContent(p.x), toContent(p.y)};
}

double Body::angle() const { return body_ ? toDegrees(body_->GetAngle()) : 0.0; }

void Body::setLinearVelocity(double vx, double vy) {
  if (!body_) return;
  // Checked before the narrowing to float, so a bad value leaves the old velocity in place.
  if (!fitsFloat(vx) || !fitsFloat(vy)) {
    log_.write("physics: velocity is not a number; ignored");
    return;
  }
  body_->SetLinearVelocity(metres({vx, vy}));
}

Vec2 Body::linearVelocity() const {
  if (!body_) return {};
  b2Vec2 v = body_->GetLinearVelocity();
  return {toContent(v.x), toContent(v.y)};
}

void Body::setAngularVelocity(double degPerSecond) {
  if (!body_) return;
  if (!fitsFloat(degPerSecond)) {
    log_.write("physics: spin is not a number; ignored");
    return;
  }
  body_->SetAngularVelocity(static_cast<float>(toRadians(degPerSecond)));
}

double Body::angularVelocity() const {
  return body_ ? toDegrees(body_->GetAngularVelocity()) : 0.0;
}

void Body::applyLinearImpulse(double ix, double iy) {
  if (!body_) return;
  if (!fitsFloat(ix) || !fitsFloat(iy)) {
    log_.write("physics: impulse is not a number; ignored");
    return;
  }
  // Applied at the centre of mass, so it adds no spin; true wakes a sleeping body. With 2 kg, an
  // impulse of 60 adds 30 units/s.
  body_->ApplyLinearImpulseToCenter(metres({ix, iy}), true);
}

double Body::mass() const { return body_ ? body_->GetMass() : 0.0; }

void Body::setGravityScale(double scale) {
  if (!body_ || !fitsFloat(scale)) return;
  body_->SetGravityScale(static_cast<float>(scale));
  body_->SetAwake(true);  // a resting body must feel its new weight
}

double Body::gravityScale() const { return body_ ? body_->GetGravityScale() : 0.0; }

void Body::setSensor(bool on) {
  if (!body_) return;
  // Remembered so that a later setShapes() builds its fixtures with the same setting.
  allSensors_ = on;
  for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
    // The bounds test below matters for the placeholder of an empty shape list: its index is 0
    // while shapeSensors_ has no entries.
    std::size_t i = f->GetUserData().pointer;
    bool ownFlag = i < shapeSensors_.size() && shapeSensors_[i];  // a sensor by its own def stays one
    f->SetSensor(on || ownFlag);
  }
}

bool Body::isSensor() const {
  // Without a Box2D body the last requested flag is all that is left to answer with.
  if (!body_) return allSensors_;
  for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
    if (!f->IsSensor()) return false;
  return true;
}

void Body::setAwake(bool on) {
  if (body_) body_->SetAwake(on);
}

bool Body::isAwake() const { return body_ && body_->IsAwake(); }

void Body::setFixedRotation(bool on) {
  if (body_) body_->SetFixedRotation(on);
}

bool Body::isFixedRotation() const { return body_ && body_->IsFixedRotation(); }

}  // namespace qv
