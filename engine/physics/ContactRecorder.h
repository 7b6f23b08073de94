#pragma once
// The world's contact listener. Inside the step it only records began and ended contacts
// (their delivery waits until the step is over) and runs the pre-contact hooks, which may only
// change the contact itself.

#include <vector>

#include <box2d/b2_world_callbacks.h>

#include "engine/display/Geometry.h"
#include "engine/physics/ContactEvent.h"

namespace qv {

class Body;
class ErrorGuard;

struct RecordedContact {
  ContactPhase phase = ContactPhase::Began;
  Body* a = nullptr;
  Body* b = nullptr;
  int elementA = 0;
  int elementB = 0;
  bool hasPoint = false;
  Vec2 point;  // content units
};

class ContactRecorder : public b2ContactListener {
 public:
  explicit ContactRecorder(const ErrorGuard& guard) : guard_(guard) {}
  ContactRecorder(const ContactRecorder&) = delete;
  ContactRecorder& operator=(const ContactRecorder&) = delete;

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

  // Hands over everything recorded so far, oldest first.
  std::vector<RecordedContact> take();
  // Forgets recorded contacts that name a removed body.
  void dropRemoved();
  void clear() { recorded_.clear(); }
  std::size_t size() const { return recorded_.size(); }

 private:
  void record(b2Contact* contact, ContactPhase phase);

  const ErrorGuard& guard_;
  std::vector<RecordedContact> recorded_;
};

}  // namespace qv
