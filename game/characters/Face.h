#pragma once
// `face`: the small stand-alone face the menu buttons wear. Two eyes and a mouth that idle
// (look about, blink) once a second until the button is pressed; pressed it looks shocked,
// released it smiles.
//
//   auto f = Face::create(app);  button->insert(f);  f->onPress(); f->onRelease(); f->destroy();
// The face runs its own timer and per-frame update, both tied to it: removing it stops them.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/FrameListeners.h"
#include "engine/core/Timers.h"
#include "engine/display/Group.h"

namespace qv {
class Sprite;
}

namespace quorvel {

struct App;
class CharacterEye;

class Face : public qv::Group {
 public:
  static constexpr double kIdleMs = 1000;
  static constexpr double kSecondBlinkMs = 150;

  // Mouth frames, from 1.
  static constexpr int kClosed = 1, kHappy = 2, kSad = 3, kShocked = 4;

  // Does not take ownership of the app, which outlives the face.
  static std::shared_ptr<Face> create(App& app);

  void onPress();
  void onRelease();
  void destroy();

  bool idle() const { return idle_; }
  int mouthFrame() const;
  CharacterEye* leftEye() const { return leftEye_.get(); }
  CharacterEye* rightEye() const { return rightEye_.get(); }
  // The angle the eyes ease towards; none for straight ahead.
  const std::optional<double>& lookTarget() const { return lookTarget_; }

 private:
  explicit Face(App& app) : app_(app) {}
  void build();
  void idleLife();
  void blinkBoth();
  void setMouth(int frame);
  std::shared_ptr<Face> self();

  App& app_;
  std::shared_ptr<CharacterEye> leftEye_, rightEye_;
  std::shared_ptr<qv::Sprite> mouth_;
  std::optional<double> lookTarget_;
  bool idle_ = true;
  qv::Timers::Id idleTimer_ = 0;
  qv::FrameListeners::Id frameListener_ = 0;
};

}  // namespace quorvel
