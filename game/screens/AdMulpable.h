#pragma once
// `adMulpable`: the free-character offer before a run. "New Mulpable?" with Yes and No. Yes
// grants a random locked ordinary character: it becomes the only waiting character and the
// game reloads, so that the character select reveals it (and reloads once more when closed).
// No removes the offer and calls back (the game scene starts the run).
//
// When the game scene makes the offer is offerDue() below; the scene then moves the next
// offer on by adMulpableFrequency runs.

#include <functional>
#include <memory>

namespace qv {
class Group;
}

namespace quorvel {

struct App;
class Button;

class AdMulpable : public std::enable_shared_from_this<AdMulpable> {
 public:
  // Whether the offer is due at a creation of the game scene: at most maxFreeMulpables free
  // characters today, no medal unlock owed, sessionPlays at nextFreeCharacterPlay, and an
  // ordinary character still locked.
  static bool offerDue(App& app, bool medalUnlockOwed, bool hasAllCharacters);

  // Shows the offer on top of the stage and registers it as "adMulpable". onNo runs after
  // the offer has gone (No).
  static std::shared_ptr<AdMulpable> create(App& app, std::function<void()> onNo);
  // Removes the offer without an answer (the game scene's teardown, a run start). Safe twice.
  void destroy();
  bool destroyed() const { return destroyed_; }

  void yes();
  void no();

  const std::shared_ptr<qv::Group>& group() const { return group_; }
  const std::shared_ptr<Button>& yesButton() const { return yes_; }
  const std::shared_ptr<Button>& noButton() const { return no_; }

  // Use create(); public only for std::make_shared.
  AdMulpable(App& app, std::function<void()> onNo) : app_(app), onNo_(std::move(onNo)) {}

 private:
  void build();

  App& app_;
  std::function<void()> onNo_;
  std::shared_ptr<qv::Group> group_;
  std::shared_ptr<Button> yes_, no_;
  bool destroyed_ = false;
};

}  // namespace quorvel
