#pragma once
// `notice`: a small message over every scene, for what the player must know although nothing
// can be done about it on the spot: progress that could not be saved (a read-only or full
// data folder, a store at its limit) and characters that could not be loaded. The text comes
// through `languages`; the notice shows for kShowMs at the top of the screen and goes.
//
// Once, not every frame: a save that fails is told the first time; the saves that fail after
// it stay silent until one succeeds again (then a later failure is told anew). A refused pack
// is told once a launch.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Timers.h"

namespace qv {
class Group;
}

namespace quorvel {

struct App;

class Notice {
 public:
  static constexpr double kShowMs = 4000;
  // Phrases of the table (languages.get("Your progress could not be saved"),
  // languages.get("Some characters could not be loaded")).
  static constexpr const char* kSaveFailed = "Your progress could not be saved";
  static constexpr const char* kPackRefused = "Some characters could not be loaded";

  explicit Notice(App& app);
  ~Notice();  // removes the notice and its timers: the engine may outlive the App
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;

  // Shows the phrase (translated) with an optional second line as it is, replacing a notice
  // on screen.
  void show(const std::string& phrase, const std::string& detail = "");
  // A save of `store` failed for `why` (already logged by the store).
  void saveFailed(const std::string& store, const std::string& why);
  void saveSucceeded();
  // A character pack (by its title) was refused.
  void packRefused(const std::string& title);

  bool visible() const;
  const std::string& text() const { return text_; }
  // For the runner's state dump: what is on screen, every notice of this launch, and the
  // saves that failed since the last good one with the last reason.
  nlohmann::json state() const;

 private:
  void hide();

  App& app_;
  std::shared_ptr<qv::Group> group_;
  qv::Timers::Id hideTimer_ = 0, frontTimer_ = 0;
  std::string text_;
  std::vector<std::string> shown_;
  bool saveTold_ = false;  // the failing saves have been told; reset by a good save
  int failedSaves_ = 0;
  std::string lastSaveError_;
};

}  // namespace quorvel
