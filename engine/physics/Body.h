#pragma once
// A Box2D body attached to a display object. Made and owned by Physics (addBody); the game
// keeps a Body* that stays valid until the body is removed and the next step has run (inside
// a contact handler it stays valid for the rest of the delivery). Positions are the object's
// position in its parent's space, in content units; speeds in content units per second;
// angles in degrees, clockwise on screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/physics/BodyDef.h"
#include "engine/physics/ContactEvent.h"

class b2Body;

namespace qv {

class DisplayObject;
class Log;

class Body {
 public:
  using CollisionHandler = std::function<void(const ContactEvent&)>;
  using PreCollisionHandler = std::function<void(PreContact&)>;

  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  BodyType type() const { return type_; }
  // The object this body moves; null once the object has been released by everyone else.
  std::shared_ptr<DisplayObject> object() const { return object_.lock(); }
  // Removed by the game, by its object's removal or by a stop of the world.
  bool isRemoved() const { return removed_; }

  // The body's own pose, content units and degrees (the object follows it after each step).
  Vec2 position() const;
  double angle() const;

  // Content units per second. Box2D moves a body at most 2 m (60 units) a step, so faster
  // bodies are slowed to that: 3,600 units/s at a step of 1/60 s, about 2,050 at 0.0292 s.
  void setLinearVelocity(double vx, double vy);
  Vec2 linearVelocity() const;
  // Degrees per second, clockwise positive. Box2D turns a body at most 90 degrees a step, so
  // faster spins are slowed to that: 5,400 deg/s at a step of 1/60 s, about 3,090 at 0.0292 s.
  void setAngularVelocity(double degPerSecond);
  double angularVelocity() const;
  // Adds impulse / mass to the velocity: impulse in kg * content units per second.
  void applyLinearImpulse(double ix, double iy);
  double mass() const;  // kg; static and kinematic bodies answer 0

  void setGravityScale(double scale);
  double gravityScale() const;
  // Every shape of the body at once; a sensor reports contacts and pushes nothing. Off gives
  // each shape back its own flag from the def.
  void setSensor(bool on);
  bool isSensor() const;  // every shape is a sensor
  void setAwake(bool on);
  bool isAwake() const;
  void setFixedRotation(bool on);
  bool isFixedRotation() const;

  // Replaces every shape, keeping pose, velocities, handlers and flags (a character that
  // shrinks swaps its outline). Not allowed inside the step (the pre-contact hook). Shapes
  // that cannot be built are skipped and logged; with none left the body keeps a small circle.
  void setShapes(const std::vector<ShapeDef>& shapes);
  std::size_t shapeCount() const;  // shapes actually built

  // Called for the beginning and the end of every contact, after the step.
  void setCollisionHandler(CollisionHandler h) { onCollision_ = std::move(h); }
  // Called inside the step for touching solid contacts; see PreContact.
  void setPreCollisionHandler(PreCollisionHandler h) { onPreCollision_ = std::move(h); }
  const CollisionHandler& collisionHandler() const { return onCollision_; }
  const PreCollisionHandler& preCollisionHandler() const { return onPreCollision_; }

 private:
  friend class Physics;
  friend class ContactRecorder;
  Body(std::shared_ptr<DisplayObject> object, BodyType type, Log& log);

  // Builds the shapes onto body_; returns how many were built.
  std::size_t buildShapes(const std::vector<ShapeDef>& shapes, bool allSensors);
  void destroyShapes();

  std::weak_ptr<DisplayObject> object_;
  const DisplayObject* key_ = nullptr;  // identity of the object, never dereferenced
  BodyType type_;
  Log& log_;
  b2Body* body_ = nullptr;  // owned by the world; null once removed
  bool removed_ = false;
  bool removalPending_ = false;  // asked for inside the step
  bool allSensors_ = false;
  std::vector<bool> shapeSensors_;  // each shape's own sensor flag, by element index
  bool muted_ = false;  // its shapes are being destroyed: the endings are not events
  std::uint64_t syncedVersion_ = 0;  // the object's transformVersion() the body last matched
  CollisionHandler onCollision_;
  PreCollisionHandler onPreCollision_;
};

}  // namespace qv
