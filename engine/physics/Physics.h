#pragma once
// The physics world: one b2World, the bodies on display objects, the fixed step and the
// contact events. Owned by the engine; the game scene starts it for each run and stops it at
// teardown. Gravity is in metres per second squared (30 content units a metre); everything
// else is in content units, seconds and degrees.
//
// One frame, while running: step(), then dispatchContacts(). The step drops the bodies of
// removed objects, carries bodies along with objects moved by code or transitions (a
// teleport, velocity kept), advances the world by the fixed step and writes the moving
// bodies' poses back to their objects.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/physics/Body.h"
#include "engine/physics/BodyDef.h"

class b2World;

namespace qv {

class ContactRecorder;
class DisplayObject;
class ErrorGuard;
class Log;

class Physics {
 public:
  static constexpr double kDefaultTimeStep = 1.0 / 60.0;  // seconds
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  // Neither is owned; both must outlive the world. Handler errors go to the guard.
  Physics(Log& log, ErrorGuard& guard);
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // start: the world advances on step(). pause: it keeps every body and stands still; resume
  // (or start) continues. stop: removes every body and begins a fresh, stopped world;
  // gravity and time step are kept.
  void start();
  void pause();
  void resume() { start(); }
  void stop();
  bool isRunning() const { return running_; }

  void setGravity(double mx, double my);  // metres per second squared, y down
  Vec2 gravity() const;                   // metres per second squared
  void setTimeStep(double seconds);       // advanced on every step(); must be positive
  double timeStep() const { return timeStep_; }

  // Gives the object a body at its current position and rotation in its parent's space. The
  // object is held weakly. An object that already has a body gets the new one instead. Shapes
  // that cannot be built are skipped and logged (a body with none keeps a small circle so the
  // game's flags and handlers still have somewhere to live). Not allowed inside the step.
  Body* addBody(const std::shared_ptr<DisplayObject>& object, const BodyDef& def);
  // The body goes at once (inside the step: when the step ends); no further events reach it.
  // Answers whether there was a body.
  bool removeBody(const DisplayObject& object);
  void removeBody(Body* body);
  Body* bodyOf(const DisplayObject& object) const;  // null when it has none
  std::size_t bodyCount() const { return byObject_.size(); }

  void step();
  // Delivers the contacts gathered by the steps since the last call to both sides' handlers,
  // skipping any side that was removed meanwhile.
  void dispatchContacts();
  std::size_t pendingContacts() const;

 private:
  void dropRemovedObjects();
  void carryMovedObjects();
  void advanceWorld();
  void finishPendingRemovals();
  void writePosesBack();
  void destroyBody(Body& body);
  void releaseRetiredBodies();
  void wakeBodiesOverlapping(b2Body* mover);
  void deliver(const ContactEvent& event, Body& self);

  Log& log_;
  ErrorGuard& guard_;
  std::unique_ptr<ContactRecorder> recorder_;
  std::unique_ptr<b2World> world_;
  std::vector<std::unique_ptr<Body>> bodies_;  // live ones and removed ones not yet released
  std::unordered_map<const DisplayObject*, Body*> byObject_;  // live bodies only
  double gravityX_ = 0.0, gravityY_ = 9.8;  // metres per second squared
  double timeStep_ = kDefaultTimeStep;
  bool running_ = false;
  int dispatchDepth_ = 0;
};

}  // namespace qv
