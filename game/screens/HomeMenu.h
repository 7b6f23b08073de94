#pragma once
// `homeMenu`: the overlay the game scene shows before a run when the app has just started, when
// the player left a run with the close button, or when a character unlock is waiting. The
// game's logo, Play, the character button wearing the menu face, the options button and, on
// Android, the leaderboard and achievement buttons. A player who has not picked a first
// character yet gets the starter pick in place of Play and the character button.
//
// The game scene owns one per creation: create() with its run start, insert the returned group
// into the interface layer, destroy() when the run starts (and at teardown). While the menu is
// up the back key exits the app.

#include <functional>
#include <memory>
#include <string>

namespace qv {
class DisplayObject;
class Group;
}  // namespace qv

namespace quorvel {

struct App;
class Button;
class Face;
class Starters;

// Where the menu's buttons lead. Each screen's owner fills in its entry as it arrives; a
// button whose entry is empty logs that its screen is not available and stays on the menu.
struct HomeMenuLinks {
  std::function<void()> openCharacterSelect;                   // with no close callback
  std::function<void(std::function<void()> onClose)> openOptions;
  // Android. Empty: straight to the platform's leaderboard service.
  std::function<void(const std::string& board)> openLeaderboard;
  std::function<void()> openAchievements;
};

class HomeMenu {
 public:
  static constexpr double kPickLogoLift = 40;  // the logo moves up this far over the pick

  // The app is not owned and outlives the menu.
  explicit HomeMenu(App& app, HomeMenuLinks links = {});
  ~HomeMenu();
  HomeMenu(const HomeMenu&) = delete;
  HomeMenu& operator=(const HomeMenu&) = delete;

  // Builds the menu and returns its group (registered as the screen "homeMenu"). onPlay runs
  // when Play is released; it may destroy the menu.
  std::shared_ptr<qv::Group> create(std::function<void()> onPlay);
  // Destroys the starter pick if shown and the menu face, and removes the menu. Safe to call
  // twice.
  void destroy();

  // Whether the menu shows the starter pick: no starter picked yet (neither the settings store
  // nor the cloud mirror holds "hasPickedStarter") and none waiting in the run state, or the
  // store lacks "hadXmasSpecial".
  static bool showsStarterPick(App& app);

  // What the game scene and tests look at.
  const std::shared_ptr<qv::Group>& group() const { return group_; }
  const std::shared_ptr<qv::DisplayObject>& logo() const { return logo_; }
  const std::shared_ptr<Button>& playButton() const { return play_; }
  const std::shared_ptr<Button>& characterButton() const { return character_; }
  const std::shared_ptr<Button>& optionsButton() const { return options_; }
  const std::shared_ptr<Button>& leaderboardButton() const { return leaderboard_; }    // Android
  const std::shared_ptr<Button>& achievementsButton() const { return achievements_; }  // Android
  const std::shared_ptr<Face>& face() const { return face_; }
  Starters* starters() const { return starters_.get(); }
  bool destroyed() const { return destroyed_; }

 private:
  void buildLogo();
  void buildButtons();
  void buildAndroidButtons();
  void showStarterPick();
  void fitLogoOverPick();
  void installBackToExit();
  std::shared_ptr<Button> addButton(const std::string& frame, double x, double y,
                                    std::function<void()> onRelease);

  App& app_;
  HomeMenuLinks links_;
  std::function<void()> onPlay_;
  std::shared_ptr<qv::Group> group_;
  std::shared_ptr<qv::DisplayObject> logo_;
  std::shared_ptr<Button> play_, character_, options_, leaderboard_, achievements_;
  std::shared_ptr<Face> face_;
  std::unique_ptr<Starters> starters_;
  bool destroyed_ = false;
  // Button actions check this token: the menu may be gone while a press is held.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
