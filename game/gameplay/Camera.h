#pragma once
// The camera follow: each frame the world tilts a little towards the side the character is
// on, zooms out as it does, and shifts along with it, all smoothed. The tilt and the zoom
// turn about the bottom centre of the screen (the `camera` group's position), so the blades at
// the bottom stay put while the top swings.
//
// The game scene calls update() once a frame, first in the frame, except while
// gameVars.physicsPause is set (update() also skips then). Reads app.objectInPlay; with no
// character in play (none yet, or dead) every target is 0 and the camera drifts home.

#include "engine/display/Geometry.h"
#include "game/presentation/Ease.h"

namespace quorvel {

struct App;
struct Layers;

class Camera {
 public:
  // Share of the remaining distance each eased value closes per frame.
  static constexpr double kTiltRate = 0.05;
  static constexpr double kFollowXRate = 0.05;
  static constexpr double kFollowYRate = 0.1;
  // Tilt and shift per content unit of the character's distance from the centre line.
  static constexpr double kTiltPerUnit = 0.01;
  static constexpr double kFollowXPerUnit = 0.2;
  // A character above this y (content units) lowers the playfield, by at most kMaxFollowY.
  static constexpr double kFollowYLine = 150;
  static constexpr double kMaxFollowY = 50;
  // Degrees of rotation and loss of scale per unit of eased tilt.
  static constexpr double kRotationPerTilt = -2;
  static constexpr double kZoomPerTilt = 0.1;

  struct Targets {
    double tilt = 0, followX = 0, followY = 0;
  };
  // The targets for a character at `character` (playfield units), or for none.
  static Targets targetsFor(const qv::Vec2* character, qv::Vec2 centre);

  // Starts at rest. Inert until attached.
  void attach(App& app, Layers& layers);
  void detach();

  // One frame: eases towards the targets and places moveGroup and camera.
  void update();

  double tilt() const { return tilt_.eased; }
  double followX() const { return followX_.eased; }
  double followY() const { return followY_.eased; }
  // What update() last gave the camera group: degrees, clockwise; scale on both axes.
  double rotation() const { return kRotationPerTilt * tilt_.eased; }
  double zoom() const;

 private:
  App* app_ = nullptr;
  Layers* layers_ = nullptr;
  Ease tilt_ = Ease::create(0), followX_ = Ease::create(0), followY_ = Ease::create(0);
};

}  // namespace quorvel
