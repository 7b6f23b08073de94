/*
 * Keeps a Box2D world in step with display objects and turns its contacts into handler calls.
 * bodies_ owns a record for each body, and byObject_ finds the live one by its object's address.
 * Removal is spread out: a record is flagged and leaves byObject_ first, its Box2D body is
 * destroyed once the world is unlocked, and releaseRetiredBodies() frees the record when no
 * dispatch is running. The recorder gathers contacts while step() advances the world;
 * dispatchContacts() hands them out afterwards, so handlers meet an unlocked world and may add or
 * remove bodies.
 */
#include "engine/physics/Physics.h"

#include <cassert>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "engine/core/ErrorGuard.h"
#include "engine/core/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/physics/ContactRecorder.h"
#include "engine/physics/Units.h"

namespace qv {

using namespace physics_units;

namespace {

b2BodyType toBox2D(BodyType t) {
  switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: return b2_dynamicBody;
  }
  return b2_staticBody;
}

bool finitePose(const DisplayObject& o) {
  return fitsFloat(o.x()) && fitsFloat(o.y()) && fitsFloat(o.rotation());
}

// The pose must have passed finitePose() first, since the casts need values a float can hold. 60
// content units become 2 metres.
b2Vec2 metresOf(const DisplayObject& o) {
  return {static_cast<float>(toMetres(o.x())), static_cast<float>(toMetres(o.y()))};
}

// Wakes every dynamic body whose shapes' boxes overlap the query box.
class WakeQuery : public b2QueryCallback {
 public:
  explicit WakeQuery(const b2Body* mover) : mover_(mover) {}
  bool ReportFixture(b2Fixture* f) override {
    b2Body* b = f->GetBody();
    if (b != mover_ && b->GetType() == b2_dynamicBody) b->SetAwake(true);
    return true;
  }

 private:
  const b2Body* mover_;
};

}  // namespace

Physics::Physics(Log& log, ErrorGuard& guard)
    : log_(log), guard_(guard), recorder_(std::make_unique<ContactRecorder>(guard)) {
  world_ = std::make_unique<b2World>(b2Vec2(static_cast<float>(gravityX_), static_cast<float>(gravityY_)));
  // recorder_ is declared before world_, so it is destroyed after it and the listener pointer held
  // by the world stays valid.
  world_->SetContactListener(recorder_.get());
}

Physics::~Physics() {
  // Box2D frees its bodies with the world; the records only hold pointers into it.
  for (auto& b : bodies_) b->body_ = nullptr;
}

void Physics::start() { running_ = true; }

void Physics::pause() { running_ = false; }

void Physics::stop() {
  if (world_->IsLocked()) {
    log_.write("physics: the world cannot stop inside its own step");
    return;
  }
  running_ = false;
  for (auto& b : bodies_)
    if (!b->removed_) destroyBody(*b);
  byObject_.clear();
  // Waiting contacts point at records that are about to be freed, so they go first.
  recorder_->clear();
  for (auto& b : bodies_) b->body_ = nullptr;
  world_ = std::make_unique<b2World>(b2Vec2(static_cast<float>(gravityX_), static_cast<float>(gravityY_)));
  world_->SetContactListener(recorder_.get());
  // When stop() is called from a collision handler this does nothing yet; dispatchContacts()
  // releases the records when its loop ends.
  releaseRetiredBodies();
}

void Physics::setGravity(double mx, double my) {
  if (!fitsFloat(mx) || !fitsFloat(my)) {
    log_.write("physics: gravity is not a number; kept");
    return;
  }
  gravityX_ = mx;
  gravityY_ = my;
  world_->SetGravity(b2Vec2(static_cast<float>(mx), static_cast<float>(my)));
}

Vec2 Physics::gravity() const { return {gravityX_, gravityY_}; }

void Physics::setTimeStep(double seconds) {
  if (!fitsFloat(seconds) || seconds <= 0) {
    log_.write("physics: time step must be positive; kept " + std::to_string(timeStep_));
    return;
  }
  timeStep_ = seconds;
}

Body* Physics::addBody(const std::shared_ptr<DisplayObject>& object, const BodyDef& def) {
  assert(object && "a body needs an object");
  if (!object) return nullptr;
  if (world_->IsLocked()) {
    log_.write("physics: bodies cannot be added inside the step");
    return nullptr;
  }
  if (Body* old = bodyOf(*object)) removeBody(old);
  if (!finitePose(*object)) log_.write("physics: '" + object->name + "' has no usable position");

  auto body = std::unique_ptr<Body>(new Body(object, def.type, log_));
  b2BodyDef bd;
  bd.type = toBox2D(def.type);
  // With an unusable pose the body keeps b2BodyDef's defaults, position (0, 0) and angle 0, until
  // the object is moved somewhere usable.
  if (finitePose(*object)) {
    bd.position = metresOf(*object);
    bd.angle = static_cast<float>(toRadians(object->rotation()));
  }
  bd.gravityScale = fitsFloat(def.gravityScale) ? static_cast<float>(def.gravityScale) : 1.0f;
  bd.fixedRotation = def.fixedRotation;
  bd.allowSleep = def.canSleep;
  bd.bullet = def.isBullet;
  bd.linearDamping = static_cast<float>(std::max(0.0, def.linearDamping));
  bd.angularDamping = static_cast<float>(std::max(0.0, def.angularDamping));
  // This address stays good when the unique_ptr moves into bodies_ and when that vector grows,
  // because the record itself is on the heap.
  bd.userData.pointer = reinterpret_cast<uintptr_t>(body.get());
  body->body_ = world_->CreateBody(&bd);
  body->buildShapes(def.shapes, def.isSensor);
  // Noting the version now keeps carryMovedObjects() from treating the starting pose as a move.
  body->syncedVersion_ = object->transformVersion();
  if (def.type != BodyType::Dynamic) wakeBodiesOverlapping(body->body_);

  Body* raw = body.get();
  bodies_.push_back(std::move(body));
  byObject_[raw->key_] = raw;
  return raw;
}

bool Physics::removeBody(const DisplayObject& object) {
  Body* b = bodyOf(object);
  if (!b) return false;
  removeBody(b);
  return true;
}

void Physics::removeBody(Body* body) {
  if (!body || body->removed_) return;
  body->removed_ = true;
  // Leaving the map now makes bodyOf() answer null straight away, even when the Box2D body lasts
  // until the step ends.
  byObject_.erase(body->key_);
  if (world_->IsLocked()) {
    body->removalPending_ = true;  // Box2D is mid-step: the body goes when the step ends
    return;
  }
  destroyBody(*body);
}

Body* Physics::bodyOf(const DisplayObject& object) const {
  auto it = byObject_.find(&object);
  return it == byObject_.end() ? nullptr : it->second;
}

std::size_t Physics::pendingContacts() const { return recorder_->size(); }

void Physics::destroyBody(Body& body) {
  body.removed_ = true;
  body.removalPending_ = false;
  byObject_.erase(body.key_);
  if (!body.body_) return;
  body.muted_ = true;  // the contacts it ends now are not events
  world_->DestroyBody(body.body_);
  body.muted_ = false;
  body.body_ = nullptr;
}

// Frees the records of removed bodies once no handler can be running on them and no
// recorded contact names them.
void Physics::releaseRetiredBodies() {
  if (dispatchDepth_ > 0) return;
  recorder_->dropRemoved();
  // The body_ test keeps a flagged record whose Box2D body still waits to be destroyed.
  std::erase_if(bodies_, [](const std::unique_ptr<Body>& b) { return b->removed_ && !b->body_; });
}

void Physics::step() {
  if (!running_) return;
  // Removals come before moves so that a gone object's body is not carried, and pending ones are
  // finished before poses are written, so only surviving bodies are read.
  releaseRetiredBodies();
  dropRemovedObjects();
  carryMovedObjects();
  advanceWorld();
  finishPendingRemovals();
  writePosesBack();
}

// An object removed from the tree (or released by everyone) loses its body.
void Physics::dropRemovedObjects() {
  for (auto& b : bodies_) {
    if (b->removed_) continue;
    auto obj = b->object();
    // removeBody() flags the record without erasing it from bodies_, so the loop's iterators stay
    // valid.
    if (!obj || obj->isRemoved()) removeBody(b.get());
  }
}

// Objects moved by code or a transition take their bodies along: a teleport that keeps the
// velocity.
void Physics::carryMovedObjects() {
  for (auto& b : bodies_) {
    if (b->removed_ || !b->body_) continue;
    auto obj = b->object();
    if (!obj || obj->transformVersion() == b->syncedVersion_) continue;
    // Stored before the pose is checked, so a bad position is logged once per move and not on
    // every step.
    b->syncedVersion_ = obj->transformVersion();
    if (!finitePose(*obj)) {
      log_.write("physics: '" + obj->name + "' was moved to a position that is not a number");
      continue;
    }
    b->body_->SetTransform(metresOf(*obj), static_cast<float>(toRadians(obj->rotation())));
    if (b->type_ == BodyType::Dynamic) b->body_->SetAwake(true);
    else wakeBodiesOverlapping(b->body_);  // a sleeping body would not notice a static arrival
  }
}

void Physics::advanceWorld() {
  world_->Step(static_cast<float>(timeStep_), kVelocityIterations, kPositionIterations);
}

void Physics::finishPendingRemovals() {
  for (auto& b : bodies_)
    if (b->removalPending_) destroyBody(*b);
}

// Moving bodies hand their pose to their objects; this does not count as a move by code.
void Physics::writePosesBack() {
  for (auto& b : bodies_) {
    if (b->removed_ || !b->body_ || b->type_ == BodyType::Static) continue;
    auto obj = b->object();
    if (!obj) continue;
    const b2Vec2& p = b->body_->GetPosition();
    // A body at 2 metres puts its object at 60 content units, and an angle of pi / 2 becomes 90
    // degrees.
    obj->setPoseFromPhysics(toContent(p.x), toContent(p.y), toDegrees(b->body_->GetAngle()));
  }
}

void Physics::wakeBodiesOverlapping(b2Body* mover) {
  bool any = false;
  b2AABB box;
  for (b2Fixture* f = mover->GetFixtureList(); f; f = f->GetNext()) {
    for (int32 c = 0; c < f->GetShape()->GetChildCount(); ++c) {
      b2AABB fb;
      f->GetShape()->ComputeAABB(&fb, mover->GetTransform(), c);
      // The first box is copied because there is nothing to combine it with yet. The union also
      // covers gaps between shapes, so a body lying in a gap may be woken too.
      if (!any) box = fb;
      else box.Combine(fb);
      any = true;
    }
  }
  if (!any) return;
  WakeQuery query(mover);
  world_->QueryAABB(&query, box);
}

void Physics::dispatchContacts() {
  if (dispatchDepth_ > 0) return;  // a handler asking again gets nothing twice
  std::vector<RecordedContact> contacts = recorder_->take();
  // A raised depth keeps releaseRetiredBodies() from freeing records, so r.a and r.b stay valid
  // although a handler removes bodies or stops the world.
  ++dispatchDepth_;
  for (const RecordedContact& r : contacts) {
    ContactEvent e;
    e.phase = r.phase;
    e.hasPoint = r.hasPoint;
    e.point = r.point;
    e.selfBody = r.a;
    e.otherBody = r.b;
    e.selfElement = r.elementA;
    e.otherElement = r.elementB;
    deliver(e, *r.a);
    // Phase and point stay the same; only the sides change places, so each handler sees its own
    // body as self.
    std::swap(e.selfBody, e.otherBody);
    std::swap(e.selfElement, e.otherElement);
    deliver(e, *r.b);
  }
  --dispatchDepth_;
  releaseRetiredBodies();
}

void Physics::deliver(const ContactEvent& event, Body& self) {
  Body& other = *event.otherBody;
  // Checked anew for each side: when the first handler removes a body, the second side hears
  // nothing of this contact.
  if (self.removed_ || other.removed_ || !self.onCollision_) return;
  // Both objects are held for the call, so the handler may remove either.
  std::shared_ptr<DisplayObject> selfObj = self.object();
  std::shared_ptr<DisplayObject> otherObj = other.object();
  if (!selfObj || !otherObj || selfObj->isRemoved() || otherObj->isRemoved()) return;
  ContactEvent e = event;
  e.self = selfObj.get();
  e.other = otherObj.get();
  Body::CollisionHandler handler = self.onCollision_;  // it may replace itself while running
  guard_.run([&] { handler(e); });
}

}  // namespace qv
