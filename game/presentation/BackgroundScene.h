#pragma once
// `backgroundScene`: the calm sky behind the play field. One full-screen gradient per level of
// the colour scheme's sky (prebuilt, so a level change is only a fade), the clouds, the two
// contrails and, for a Christmas character, the snow. The game scene steps the level up as a
// run goes on; each step fades the new gradient in over the old one and blends the clouds and
// contrails to the new level's cloud colour.
//
// Built for one creation of the game scene and destroyed with it. The gradients go into the
// sky-colour layer (behind the camera), the contrails straight into the background layer; the
// group that create() answers (clouds and snow) is placed in the background layer by the caller.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "game/presentation/CloudManager.h"
#include "game/presentation/Plane.h"
#include "game/presentation/Snow.h"

namespace qv {
class RectShape;
}

namespace quorvel {

struct App;
class ColorSchemes;

class BackgroundScene {
 public:
  // Does not take ownership of app, which must outlive this.
  explicit BackgroundScene(App& app);
  ~BackgroundScene();
  BackgroundScene(const BackgroundScene&) = delete;
  BackgroundScene& operator=(const BackgroundScene&) = delete;

  // Builds the sky at level 1. colorLayer gets the gradients and backgroundLayer the
  // contrails; neither is owned. Answers the scene's own group, for the caller to place.
  std::shared_ptr<qv::Group> create(qv::Group& colorLayer, qv::Group& backgroundLayer);
  // Shows that level (clamped to 1 .. levelCount()); nothing when it is already shown. With
  // animate the new gradient fades in over `colorChangeTime` ms and the old one fades out
  // after it, otherwise they swap at once.
  void showCorrectBG(int level, bool animate);
  // Destroys the snow, the contrails and the clouds, and removes the gradients and the group.
  void destroy();

  int level() const { return level_; }
  int levelCount() const { return static_cast<int>(levels_.size()); }
  const std::shared_ptr<qv::Group>& group() const { return group_; }
  // The gradient of a level (1-based); null outside 1 .. levelCount().
  std::shared_ptr<qv::RectShape> gradient(int level) const;
  CloudManager& clouds() { return clouds_; }
  Plane& plane(int number) { return number == 1 ? plane1_ : plane2_; }
  // The snow, while the Christmas switch was on at create(); null otherwise.
  Snow* snow() { return snow_ ? &*snow_ : nullptr; }

  // The names of a level's entries in the colour scheme.
  static std::string bottomEntry(int level);  // "grad_0L_01"
  static std::string topEntry(int level);     // "grad_0L_02"
  static std::string cloudEntry(int level);   // "clouds0L"

 private:
  ColorSchemes& schemes();
  qv::Color color(const std::string& entry);
  void settleFades();

  App& app_;
  std::shared_ptr<qv::Group> group_;
  std::vector<std::shared_ptr<qv::RectShape>> levels_;  // index 0 is level 1
  int level_ = 1;
  CloudManager clouds_;
  Plane plane1_, plane2_;
  std::optional<Snow> snow_;
};

}  // namespace quorvel
