#pragma once
// What a body's contact handlers receive. Began and ended events are gathered during the
// world step and delivered after it; the pre-contact hook runs inside the step.

#include "engine/display/Geometry.h"

class b2Contact;

namespace qv {

class Body;
class DisplayObject;

enum class ContactPhase { Began, Ended };

// Delivered once to each side of a contact, with "self" being the side whose handler runs.
// The pointers are not owned: they are valid for the duration of the call. A handler that
// wants to keep the other object takes other->shared_from_this(). A handler may remove
// bodies and objects, its own included.
struct ContactEvent {
  ContactPhase phase = ContactPhase::Began;
  DisplayObject* self = nullptr;
  DisplayObject* other = nullptr;
  Body* selfBody = nullptr;
  Body* otherBody = nullptr;
  int selfElement = 0;   // index of the touching shape in the body's BodyDef::shapes
  int otherElement = 0;
  bool hasPoint = false; // began contacts between solid shapes carry a point; sensors do not
  Vec2 point;            // content units, in the space the physics objects share
};

// The pre-contact hook, called inside the world step for every touching pair of solid shapes
// before it is solved. It may switch the contact off for this step or change its bounce and
// friction; it must not add or remove bodies (a removal asked here waits until the step ends).
// A contact switched off here still begins and ends: only its push is gone.
class PreContact {
 public:
  PreContact(b2Contact& contact, DisplayObject* self, DisplayObject* other, Body* selfBody,
             Body* otherBody, int selfElement, int otherElement)
      : contact_(contact), self(self), other(other), selfBody(selfBody),
        otherBody(otherBody), selfElement(selfElement), otherElement(otherElement) {}

  void setEnabled(bool on);      // off: the shapes pass through each other this step
  bool isEnabled() const;
  void setBounce(double bounce); // restitution of this contact, this step
  void setFriction(double friction);

 private:
  b2Contact& contact_;

 public:
  DisplayObject* const self;     // not owned; valid for the call
  DisplayObject* const other;    // not owned; valid for the call
  Body* const selfBody;
  Body* const otherBody;
  const int selfElement;
  const int otherElement;
};

}  // namespace qv
