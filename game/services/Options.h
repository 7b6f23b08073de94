#pragma once
// `options`: the settings overlay opened from the home menu. Check boxes switch sound effects,
// background music, vibration and flash effects (stored as "sfx", "music", "vibration",
// "flashes"; each toggle saves the settings store and takes effect at once); two long buttons
// open the maker's other games and the page about the game; the logo opens the maker's site
// and hides a secret: a touch that moves on it switches the all-blood mode and closes the
// screen. The version text sits in the bottom right corner. A full-screen backdrop swallows
// every touch, so nothing under the overlay reacts.
//
// A long-lived App member (app.options): create() opens the screen (registered as "options")
// and returns its group for the caller to insert; the close button, the back key or the
// all-blood swipe closes it, recomputes the runtime switches and calls the close function.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {
class DisplayObject;
class Group;
struct TouchEvent;
}  // namespace qv

namespace quorvel {

struct App;
class Button;
struct Endpoints;

class Options {
 public:
  // Layout, in content units from the top of the visible screen (list items before the rule).
  static constexpr double kTitleY = 50;
  static constexpr double kTitleSize = 40;
  static constexpr double kTitleSideRoom = 62;  // the close button's right edge and a gap
  static constexpr double kRuleThickness = 2;
  static constexpr double kFirstRowY = 115;
  static constexpr double kRowStep = 50;
  static constexpr double kLabelSize = 20;
  static constexpr double kRowInset = 40;     // label from the left edge, box from the right
  static constexpr double kFirstLinkGap = 75; // below the last row
  static constexpr double kLinkStep = 60;
  static constexpr double kLogoUp = 55;       // the logo above the bottom edge
  static constexpr double kVersionSize = 10;
  static constexpr double kPressDepth = 4;    // a held box sinks this far
  // The layout rule: the list shrinks when the last link would sit this close to the bottom.
  static constexpr double kFitRoom = 100;
  static constexpr double kFitScale = 0.75, kFitLift = 30;
  static constexpr double kListPivotY = 225;  // the middle of the items, from the top

  // One toggle row: the label shown, the stored key, the decorative line frame.
  struct Row {
    std::string label, key, line;
  };
  static const std::vector<Row>& rows();

  // Neither is owned; the app outlives this module.
  explicit Options(App& app);
  ~Options();
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;

  // Opens the screen; onClose runs after it has closed (the home menu re-installs its back
  // key there). Opening it while it is open closes the old one first, without its callback.
  std::shared_ptr<qv::Group> create(std::function<void()> onClose);
  // Closes the screen: switches recomputed, screen removed, back key withdrawn, onClose called.
  void destroy();
  bool isOpen() const;

  // Whether a stored option is on: "sfx", "music", "vibration" need 1; "flashes" is on unless
  // it holds 0 (on by default, as before it could be switched).
  bool isOn(const std::string& key) const;
  // Flips a stored option (1 becomes 0; 0 or absent becomes 1; "flashes" absent becomes 0),
  // saves, recomputes the switches and starts or stops what the option governs.
  void toggle(const std::string& key);
  // The runtime switches from the store. With the development overrides (disableAudio,
  // disableSFX) as the screen closes; without them right after a toggle.
  void applySwitches(bool honourDevelopmentSwitches);
  // Start-up: the stored flash option in force before anything flashes.
  void applyStoredFlashes();

  // What tests and the runner look at.
  const std::shared_ptr<qv::Group>& group() const { return group_; }
  const std::shared_ptr<qv::Group>& list() const { return list_; }
  std::shared_ptr<qv::DisplayObject> box(const std::string& key) const;
  const std::shared_ptr<qv::DisplayObject>& logo() const { return logo_; }
  const std::shared_ptr<qv::DisplayObject>& versionText() const { return version_; }
  const std::vector<std::shared_ptr<qv::DisplayObject>>& lines() const { return lines_; }
  const std::shared_ptr<Button>& closeButton() const { return close_; }
  const std::shared_ptr<Button>& otherGamesButton() const { return otherGames_; }
  const std::shared_ptr<Button>& aboutButton() const { return about_; }
  bool fitted() const { return fitted_; }
  std::string versionLine() const;
  nlohmann::json state() const;

 private:
  void buildTitle();
  void buildRow(const Row& row, double y);
  void buildLinks(double y);
  void buildLogo();
  void buildVersion();
  void fitLayout(double aboutY);
  bool onBoxTouch(const std::string& key, qv::TouchEvent& e);
  bool onLogoTouch(qv::TouchEvent& e);
  void showBox(const std::string& key);
  void openAddress(const std::string& address, const char* what);
  void toggleAllBlood();
  void playSwitch(const char* base);
  void remove();

  App& app_;
  std::function<void()> onClose_;
  std::shared_ptr<qv::Group> group_, list_, items_;
  std::shared_ptr<qv::DisplayObject> logo_, version_;
  std::vector<std::pair<std::string, std::shared_ptr<qv::DisplayObject>>> boxes_;
  std::vector<std::shared_ptr<qv::DisplayObject>> lines_;
  std::shared_ptr<Button> close_, otherGames_, about_;
  std::string heldKey_;    // the box that holds the touch focus, "" when none
  double heldBaseY_ = 0;   // its place before it sank
  int logoTouch_ = -1;     // the finger that went down on the logo, -1 when none
  bool fitted_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for button actions
};

}  // namespace quorvel
