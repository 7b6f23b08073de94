#pragma once
// `groups`: the fixed stack of display layers of one creation of the game scene, into which
// every module draws, with the camera and shake groups above the playfield and the hit effects
// that draw into it. Back to front:
//
//   root (on the stage itself, not in the scene's view)
//     masterGroup
//       backgroundColor            the sky's colour: behind the camera, never moved
//       camera                     at (C.x, H): tilt and zoom turn about the bottom centre
//         cameraInside             at (-C.x, -H): screen coordinates again
//           shakeGroup             offset by shake() and frameShake()
//             moveGroup            offset by the camera's follow motion
//               background, gameplay, foreground, flies
//               splodgeSnapshot  > splodges     lower juice splats
//               splodge3Snapshot > splodges3    upper juice splats
//               gameOverSnapshot > gameOverSplodges   (createGameOverGroup)
//               eye pops, each added on top when it starts
//     gui                          score, meter, spotlight, menus, panels: never shaken
//
// Everything from background to the splats shares one coordinate system, the playfield's
// (content units, y down, the screen's when the camera rests), which is also the physics
// world's. The touch layer, the quick-restart close button, the free-character offer and the
// character select belong directly on the stage above the root, not in this tree.
//
// The game scene calls:
//   creation step 17   layers_.init(app_);
//   every placement    layers_.effects().setJuiceColor(record.blood1); layers_.effects().newLife();
//   every frame        layers_.cameraFollow().update();   (first in the frame, skipped while
//                      gameVars.physicsPause is set; the camera also checks it itself)
//   a continue         layers_.clearSplodges();
//   teardown           layers_.destroy();   (also removes every overlay inside `gui`)
// Other modules draw into the groups and call the effects through the scene's layers():
//   scene.layers().foreground->insert(x);  scene.layers().effects().shake();
// Every operation does nothing before init and after destroy, so late timers are harmless.

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/FrameListeners.h"
#include "engine/display/Group.h"

namespace qv {
class Snapshot;
}

namespace quorvel {

struct App;
class Camera;
class HitEffects;

struct Layers {
  // The game-over layer: (W + 100) x (H + 100) content units around the screen's centre.
  static constexpr double kGameOverMargin = 100;
  static constexpr double kGameOverAlpha = 0.5;
  // The splat layers draw their animating splats at this fraction of the resolution while
  // they would fill the screen more than this many times over.
  static constexpr double kReducedLiveScale = 1.0 / 3;
  static constexpr double kReducedLiveScreens = 1.5;

  Layers();
  ~Layers();
  Layers(const Layers&) = delete;
  Layers& operator=(const Layers&) = delete;

  std::shared_ptr<qv::Group> root, masterGroup, backgroundColor, camera, cameraInside,
      shakeGroup, moveGroup;
  std::shared_ptr<qv::Group> background, gameplay, foreground, flies;
  std::shared_ptr<qv::Snapshot> splodgeSnapshot, splodge3Snapshot;
  std::shared_ptr<qv::Group> splodges, splodges3;
  // Null until createGameOverGroup().
  std::shared_ptr<qv::Snapshot> gameOverSnapshot;
  std::shared_ptr<qv::Group> gameOverSplodges;
  std::shared_ptr<qv::Group> gui;
  // While set, the game-over layer's picture is redrawn every frame; the game-over panel
  // clears it once its curtain of drips has run down, and the picture stays as it was.
  bool invalidateGameOver = false;

  // Builds the tree on the app's stage and starts the per-frame upkeep (the game-over
  // redraw). Does not take ownership of app,
  // which must outlive this. A second init without destroy rebuilds from scratch.
  void init(App& app);
  // Removes the game-over layer, both splat layers and the root with everything inside it
  // (overlays included), and stops the per-frame upkeep. Safe to repeat.
  void destroy();
  bool built() const { return root != nullptr; }

  // Removes both splat layers with all their splats and puts fresh empty ones in their place
  // (a continue). Particles, eyes and flies stay.
  void clearSplodges();
  // Adds the game-over layer at the front of moveGroup (once) and sets invalidateGameOver.
  void createGameOverGroup();
  // The runner's view: camera pose, shake offset, splat counts, the game-over layer.
  nlohmann::json state() const;

  // The creation's hit effects and camera motion. Valid for the Layers' whole life; inert
  // before init and after destroy.
  HitEffects& effects() const { return *effects_; }
  // (`camera` the group above is the pivot; cameraFollow() the motion that drives it.)
  Camera& cameraFollow() const { return *camera_; }

 private:
  void frame(double nowMs);
  std::shared_ptr<qv::Snapshot> makeSplatLayer(const char* name, std::shared_ptr<qv::Group>& layer);

  App* app_ = nullptr;
  qv::FrameListeners::Id frameListener_ = 0;
  std::unique_ptr<HitEffects> effects_;
  std::unique_ptr<Camera> camera_;
};

}  // namespace quorvel
