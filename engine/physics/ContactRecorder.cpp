/*
 * Listens to Box2D during the step and turns its fixture pairs into Body pointers and element
 * indices. Begin and end reports are queued in recorded_ until take() collects them, while
 * PreSolve() runs the bodies' hooks at once, since their changes must reach the solver. The queue
 * holds plain Body pointers, so entries have to be taken or dropped before those bodies are
 * destroyed.
 */
#include "engine/physics/ContactRecorder.h"

#include <algorithm>
#include <memory>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "engine/core/ErrorGuard.h"
#include "engine/display/DisplayObject.h"
#include "engine/physics/Body.h"
#include "engine/physics/Units.h"

namespace qv {

namespace {

// Null when the Box2D body carries no user data; callers test for that.
Body* bodyOf(b2Fixture* f) {
  return reinterpret_cast<Body*>(f->GetBody()->GetUserData().pointer);
}

int elementOf(b2Fixture* f) { return static_cast<int>(f->GetUserData().pointer); }

}  // namespace

// --- PreContact ---

void PreContact::setEnabled(bool on) { contact_.SetEnabled(on); }
bool PreContact::isEnabled() const { return contact_.IsEnabled(); }
void PreContact::setBounce(double bounce) {
  // The comparison is false for NaN as well, so both negative and NaN values leave the contact as
  // it was.
  if (bounce >= 0) contact_.SetRestitution(static_cast<float>(bounce));
}
void PreContact::setFriction(double friction) {
  if (friction >= 0) contact_.SetFriction(static_cast<float>(friction));
}

// --- ContactRecorder ---

void ContactRecorder::record(b2Contact* contact, ContactPhase phase) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Body* a = bodyOf(fa);
  Body* b = bodyOf(fb);
  // Muted bodies are having their shapes destroyed by Body::destroyShapes(), and the endings that
  // causes are not reported.
  if (!a || !b || a->muted_ || b->muted_) return;
  RecordedContact r;
  r.phase = phase;
  r.a = a;
  r.b = b;
  r.elementA = elementOf(fa);
  r.elementB = elementOf(fb);
  // Sensor contacts have no manifold points, and an ending has no place worth reporting, so both
  // keep hasPoint false.
  if (phase == ContactPhase::Began && contact->GetManifold()->pointCount > 0) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    int n = contact->GetManifold()->pointCount;
    b2Vec2 p = wm.points[0];
    if (n == 2) p = 0.5f * (wm.points[0] + wm.points[1]);  // an edge contact: its middle
    r.hasPoint = true;
    r.point = {physics_units::toContent(p.x), physics_units::toContent(p.y)};
  }
  recorded_.push_back(r);
}

void ContactRecorder::BeginContact(b2Contact* contact) { record(contact, ContactPhase::Began); }

void ContactRecorder::EndContact(b2Contact* contact) { record(contact, ContactPhase::Ended); }

void ContactRecorder::PreSolve(b2Contact* contact, const b2Manifold*) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Body* a = bodyOf(fa);
  Body* b = bodyOf(fb);
  if (!a || !b) return;
  // The cheap way out for bodies without hooks, before any weak pointer is locked.
  if (!a->preCollisionHandler() && !b->preCollisionHandler()) return;
  if (a->isRemoved() || b->isRemoved()) return;
  // Held for the calls, so the hooks see live objects.
  std::shared_ptr<DisplayObject> objA = a->object();
  std::shared_ptr<DisplayObject> objB = b->object();
  if (!objA || !objB) return;
  int ea = elementOf(fa), eb = elementOf(fb);
  // Copies, so a hook that replaces itself does not destroy the function it runs in.
  if (Body::PreCollisionHandler hook = a->preCollisionHandler()) {
    PreContact pc(*contact, objA.get(), objB.get(), a, b, ea, eb);
    guard_.run([&] { hook(pc); });
  }
  // Tested again because a's hook may have removed either body. Both hooks act on the same
  // contact, so b's sees and can override what a's chose.
  if (Body::PreCollisionHandler hook = b->preCollisionHandler(); hook && !a->isRemoved() && !b->isRemoved()) {
    // Sides and elements are swapped so that self is b's object here.
    PreContact pc(*contact, objB.get(), objA.get(), b, a, eb, ea);
    guard_.run([&] { hook(pc); });
  }
}

std::vector<RecordedContact> ContactRecorder::take() {
  std::vector<RecordedContact> out;
  // Leaves the queue empty, so contacts recorded while the caller works through the result gather
  // in a fresh list.
  out.swap(recorded_);
  return out;
}

void ContactRecorder::dropRemoved() {
  // Reads both bodies of each entry, so it has to run while removed Body objects still exist.
  std::erase_if(recorded_, [](const RecordedContact& r) {
    return r.a->isRemoved() || r.b->isRemoved();
  });
}

}  // namespace qv
