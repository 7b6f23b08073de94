#pragma once
// `button`: every tappable button of the game. A display group holding, back to front, an
// optional flashing backdrop, the button sprite (frame 1 up, frame 2 down) and the inner group
// `insideGroup` for content (a label, the menu face ...), which moves down with the press.
//
// A press shows the down frame, pushes the content down 4 units, clicks and gives a haptic
// pulse; lifting the finger restores it, clicks again and runs the release action wherever the
// finger is lifted, as long as the touch began on the button. While held, every move farther
// than 150 units from where the touch began reports a rub. A disabled button ignores touches,
// which then reach whatever lies below it. A touch the platform cancels restores the button
// without running the release action.

#include <functional>
#include <memory>
#include <string>

#include "engine/display/Group.h"
#include "engine/display/Geometry.h"
#include "engine/input/TouchEvent.h"

namespace quorvel {

struct App;

struct ButtonOptions {
  std::string frameUp{};        // sprite frame names (spriteManager)
  std::string frameDown{};
  std::string frameUpFlash{};   // optional: alternates with frameUp in a backdrop behind it
  std::function<void()> onPress{};    // optional, each may be empty
  std::function<void()> onRelease{};
  std::function<void()> onRub{};
  std::string text{};           // optional label, already localised by the caller
};

class Button : public qv::Group {
 public:
  static constexpr double kPressDepth = 4.0;      // content units the inner group moves down
  static constexpr double kRubDistance = 150.0;   // content units from the touch's start
  static constexpr double kFlashCycleMs = 1000.0; // one pass of the backdrop's two frames
  static constexpr double kLabelSize = 20.0;

  // Builds the button at the origin; the caller places it and inserts it into its screen.
  // The app is not owned and outlives every button.
  static std::shared_ptr<Button> create(App& app, ButtonOptions options);

  // A disabled button ignores touches. Disabling one that is held lets go of the press
  // (up frame, content back, focus released) without running the release action.
  void enable(bool on);
  bool enabled() const { return enabled_; }
  // Shows the up (1) or the down (2) frame without a touch.
  void setFrame(int frame);
  int frame() const;
  // True while the button owns the current touch.
  bool focused() const { return focused_; }

  // The inner group; insert content here (it moves with the press).
  const std::shared_ptr<qv::Group>& insideGroup() const { return insideGroup_; }
  // The button sprite (the touch target), and the backdrop (null without frameUpFlash).
  const std::shared_ptr<qv::DisplayObject>& sprite() const { return sprite_; }
  const std::shared_ptr<qv::DisplayObject>& flash() const { return flash_; }
  // The label (null without text).
  const std::shared_ptr<qv::DisplayObject>& label() const { return label_; }

  // Replace an action after creation (screens that build the button before its target).
  void setOnPress(std::function<void()> fn) { options_.onPress = std::move(fn); }
  void setOnRelease(std::function<void()> fn) { options_.onRelease = std::move(fn); }
  void setOnRub(std::function<void()> fn) { options_.onRub = std::move(fn); }

  // Use create(); public only for std::make_shared.
  Button(App& app, ButtonOptions options);

 private:
  bool onTouch(qv::TouchEvent& e);
  void press(const qv::TouchEvent& e);
  void letGo(bool runRelease);
  void playClick(const char* base);

  App& app_;
  ButtonOptions options_;
  std::shared_ptr<qv::DisplayObject> flash_;
  std::shared_ptr<qv::DisplayObject> sprite_;
  std::shared_ptr<qv::Group> insideGroup_;
  std::shared_ptr<qv::DisplayObject> label_;
  bool enabled_ = true;
  bool focused_ = false;
  int touchId_ = 0;
  qv::Vec2 touchStart_{};  // content units
  int placeholderFrame_ = 1;  // the frame asked for when the sprite is a placeholder
};

}  // namespace quorvel
