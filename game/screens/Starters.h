#pragma once
// `starters`: the starter pick a first-time player gets on the home menu in place of Play:
// three characters of the first series to choose from, one of six fixed trios drawn at random.
//
// Timetable from creation: the heading pops in at 1000 ms, icon i (1..3) at 1500 + 300 x i ms.
// Touching an icon chooses it (the run state's waiting list becomes that character alone) and
// shows Play. Play stores "hadXmasSpecial", names the pick in gameVars.selectingFirstCharacter
// and reloads the game scene.
//
// The hand-over: after that reload, gameVars.selectingFirstCharacter and
// gameVars.unlockCharacters both name the picked character, and "hasPickedStarter" is still
// absent. waitingStarter() answers that name; the creation that finds it opens the character
// select, which reveals and unlocks it, stores "hasPickedStarter" and selects it.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {
class DisplayObject;
class Group;
class Text;
}  // namespace qv

namespace quorvel {

struct App;
class Button;
class CharacterIcon;

class Starters {
 public:
  using Trio = std::array<int, 3>;  // roster numbers, in display order
  static constexpr double kHeadingAtMs = 1000;
  static constexpr double kIconsFromMs = 1500;
  static constexpr double kIconStepMs = 300;   // icon i shows at kIconsFromMs + i x this
  static constexpr double kIconSpacing = 90;   // content units between icon centres
  static const std::array<Trio, 6>& trios();

  // The app is not owned and outlives the pick.
  explicit Starters(App& app);
  ~Starters();
  Starters(const Starters&) = delete;
  Starters& operator=(const Starters&) = delete;

  // Builds the pick centred on the screen, everything hidden, and starts its timetable.
  // Returns its group, which the home menu inserts; registered as the screen "starters".
  std::shared_ptr<qv::Group> create();
  // Stops the timetable, destroys the three icons and removes the group. Safe to call twice.
  void destroy();

  // The character the pick hands to the character select after its reload, if one waits.
  static std::optional<std::string> waitingStarter(App& app);

  // What the home menu and tests look at.
  const std::shared_ptr<qv::Group>& group() const { return group_; }
  const std::vector<std::shared_ptr<CharacterIcon>>& icons() const { return icons_; }
  const std::shared_ptr<qv::Text>& heading() const { return heading_; }
  const std::shared_ptr<qv::DisplayObject>& marker() const { return marker_; }
  const std::shared_ptr<Button>& playButton() const { return play_; }
  const std::optional<std::string>& chosen() const { return chosen_; }
  int trioIndex() const { return trioIndex_; }  // 0..5

 private:
  void showHeading();
  void showIcon(std::size_t i);
  void choose(std::size_t i);
  void play();

  App& app_;
  std::shared_ptr<qv::Group> group_;
  std::shared_ptr<qv::Text> heading_;
  std::shared_ptr<qv::DisplayObject> marker_;
  std::vector<std::shared_ptr<CharacterIcon>> icons_;
  std::shared_ptr<Button> play_;
  std::optional<std::string> chosen_;
  int trioIndex_ = 0;
  bool destroyed_ = false;
  // Delayed work checks this token: the pick may be gone before its timetable ends.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
