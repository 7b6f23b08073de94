#pragma once
// The scene "splash": the maker's logo barks while the sounds load, then the game scene
// starts, 5000 ms after the splash was created on every platform.

#include <memory>
#include <string>

#include "engine/scene/Scene.h"

namespace qv {
class ImageSheet;
class Sprite;
}  // namespace qv

namespace quorvel {

struct App;

class SplashScene : public qv::Scene {
 public:
  static constexpr double kStillMs = 2000;     // the logo's last frame as a still picture
  static constexpr double kAndroidShiftMs = 400;
  static constexpr double kWoofDelayMs = 50;
  static constexpr double kToGameMs = 3000;

  explicit SplashScene(App& app) : app_(app) {}

  // The logo's sheet in a share folder.
  static std::string logoSheetPath(const std::string& shareDir);

 protected:
  void create(qv::Group& view) override;
  void destroy(qv::Group& view) override;

 private:
  void startBark();
  std::string logoSheetPath() const;

  App& app_;
  std::shared_ptr<const qv::ImageSheet> sheet_;
  std::shared_ptr<qv::Sprite> bark_;
};

}  // namespace quorvel
