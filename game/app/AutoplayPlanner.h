#pragma once
// The bot's judgement, free of the scene: from a picture of the moment (the character, the
// hazards and stars on screen with the motion they show) it tries each move a finger can make
// now (wait, or tap and hold for a few frames while swiping to a sideways speed), plays each
// forward a short while on a simple model of the world, and keeps the cheapest: no contact with
// anything that hurts, clear of the mulper, a comfortable height, stars on the way.
//
// Everything is in the playfield's space (content units, y down) and counted in frames in
// which the world moves (a hit-stop freezes the character and the hazards alike, so frozen
// frames are left out on both sides). Velocities of the character are in content units per
// second of world time, as its body reports them; hazards move in content units per frame.

#include <vector>

#include "engine/display/Geometry.h"
#include "game/gameplay/Gameplay.h"

namespace quorvel {

// A round thing on screen: a blade, a rocket, a bomb, an anvil, a buffing wheel.
struct BotCircle {
  qv::Vec2 position;      // content units
  qv::Vec2 velocity;      // content units per frame
  qv::Vec2 acceleration;  // content units per frame per frame
  double radius = 0;      // content units
  bool lethal = true;     // touching it ends the life (a knock, a burn); else it only shoves
};

// A laser's sensor line: the points pivot + dir(angle) * s for s in [near, far].
struct BotBeam {
  qv::Vec2 pivot;             // the emitter, content units
  qv::Vec2 velocity;          // content units per frame
  double angle = 0;           // degrees (0 right, 90 down)
  double turn = 0;            // degrees per frame
  double nearS = 0, farS = 0; // content units along the axis from the pivot
  double halfThickness = 2;
  double burnsInFrames = 0;   // 0: burning now; a charging laser burns this many frames on
};

struct BotStar {
  qv::Vec2 position;
  double radius = 20;
  double value = 1;          // points
  double framesLeft = 1e9;   // until it vanishes
};

struct BotWorld {
  LaunchTuning tuning;
  qv::Vec2 position;          // the character, content units
  qv::Vec2 velocity;          // content units per second of world time
  double radius = 20;         // the character's, content units
  double gravity = 1140;      // content units per second squared, times the gravity scale
  double stepSeconds = Gameplay::kWorldStepSeconds;
  double width = 320, height = 480;  // the playfield (W, H)
  int launchCount = 0;        // launches so far in this life (the gravity grows with them)
  bool canTap = true;         // the tap guard has passed and the finger is up
  int framesUntilTap = 0;     // when it cannot: frames of world time until it may
  std::vector<BotCircle> circles;
  std::vector<BotBeam> beams;
  std::vector<BotStar> stars;
};

struct BotAction {
  bool tap = false;
  int holdFrames = 0;  // world frames the finger stays down after the tap; 0: a flick, up at once
  double vx = 0;       // the sideways speed the swipe gives, content units per second
};

class AutoplayPlanner {
 public:
  static constexpr int kHorizonFrames = 48;
  static constexpr int kGuardFrames = 10;     // world frames between taps in the model
  static constexpr double kWallBounce = 0.4;
  static constexpr double kMaxSwipe = 450;    // kept under the swipe's cap so both touch
                                              // points fit on a narrow screen
  // The chosen move and the cost it was judged at.
  struct Choice {
    BotAction action;
    double cost = 0;
  };
  static Choice choose(const BotWorld& world);
  // The cost of one move played out over the horizon (lower is better).
  static double evaluate(const BotWorld& world, const BotAction& action);
  // The moves tried: waiting, and taps with every hold and sideways speed.
  static std::vector<BotAction> candidates(const BotWorld& world);

  // Whether a circle of radius r at p touches the beam at frame k.
  static double beamDistance(const BotBeam& beam, qv::Vec2 p, int k);
};

}  // namespace quorvel
