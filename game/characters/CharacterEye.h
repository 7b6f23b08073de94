#pragma once
// One eye of a character's face: the eye white (a frame set "eye", "eyeBlink", "eyeShut",
// "eyeDead") and a pupil that looks along an eased angle at an eased distance. Frames are
// counted from 1 in that order.

#include <memory>
#include <optional>

#include "engine/display/Group.h"
#include "game/presentation/Ease.h"

namespace qv {
class Sprite;
}

namespace quorvel {

struct App;

class CharacterEye : public qv::Group {
 public:
  static constexpr int kOpen = 1, kBlink = 2, kShut = 3, kDeadFrame = 4;
  static constexpr double kLookDistance = 5;  // content units of the face, pupil off centre
  static constexpr double kAngleRate = 0.5, kDistanceRate = 0.1;
  static constexpr double kBlinkMs = 50;

  // Does not take ownership of the app, which outlives the eye.
  static std::shared_ptr<CharacterEye> create(App& app);

  // Look towards angle (degrees) at pupil distance 5, or to the centre without one; one eased
  // step per call (call once a frame).
  void setLookingAngle(std::optional<double> angleDegrees);
  // The same without easing.
  void setLookingAngleInstant(std::optional<double> angleDegrees);
  // Shut for 50 ms, unless dead.
  void blink();
  // Dead for good: pupil hidden, shut.
  void dead();
  // Shut (turned over when flip), unless dead.
  void shut(bool flip = false);
  // Pupils only: the white all but invisible.
  void noBack();
  void destroy();

  bool isDead() const { return dead_; }
  int frame() const;  // 1..4
  const std::shared_ptr<qv::DisplayObject>& white() const { return white_; }
  const std::shared_ptr<qv::DisplayObject>& pupil() const { return pupil_; }
  double lookAngle() const { return angle_.eased; }
  double pupilDistance() const { return distance_.eased; }

 private:
  explicit CharacterEye(App& app) : app_(app) {}
  void setFrame(int frame);
  void placePupil();

  App& app_;
  std::shared_ptr<qv::DisplayObject> white_;
  std::shared_ptr<qv::Sprite> whiteFrames_;  // null when the frames are missing
  std::shared_ptr<qv::DisplayObject> pupil_;
  Ease angle_ = Ease::create(0.0, true);
  Ease distance_ = Ease::create(0.0);
  bool dead_ = false;
};

}  // namespace quorvel
