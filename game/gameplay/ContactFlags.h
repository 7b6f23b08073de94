#pragma once
// What the character's contact handlers read off the other body. Every game object that
// carries a physics body the character can touch (blades, lasers, rockets, anvils, bombs,
// walls, stars, power-up bubbles) derives from ContactFlags next to its display class, and the
// body is attached to that very object, so a handler finds the flags of a contact's other side
// with contactFlagsOf(event.other). Owners set and clear the flags; nothing else stores them.

#include <functional>

#include "engine/display/DisplayObject.h"

namespace quorvel {

struct ContactFlags {
  virtual ~ContactFlags() = default;

  // Blades (sequence blades, buffing wheels, rockets, the main pair).
  bool isBlade = false;
  bool kills = false;     // lethal: the character dies rather than being shredded
  bool isMain = false;    // one of the two main blades at the bottom (the mulper)
  bool isRag = false;     // a buffing wheel: touches, never hurts
  bool isRocket = false;  // a rocket: never counts as a near miss
  // Lasers: charging (survived once) and firing (burns).
  bool laserSurvive = false;
  bool laserKill = false;
  bool actualLaser = false;
  // Falling and flying hazards.
  bool explode = false;      // a launched bomb or a rocket that bursts on contact
  bool virginAnvil = false;  // an anvil not yet touched
  // The side walls that keep the character within the screen's width.
  bool isWall = false;
  // Pickups (stars): points, and what runs when collected.
  long score = 0;            // 0: not a pickup
  bool isPowerUp = false;    // a power-up bubble
  std::function<void()> got; // collected: empty once it has run or when there is none
};

// The flags of a display object, or null when it carries none.
inline ContactFlags* contactFlagsOf(qv::DisplayObject* object) {
  return object ? dynamic_cast<ContactFlags*>(object) : nullptr;
}

}  // namespace quorvel
