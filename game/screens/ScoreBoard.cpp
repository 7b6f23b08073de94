#include "game/screens/ScoreBoard.h"

#include "game/app/App.h"

namespace quorvel {

namespace {

class PlatformScoreBoard : public ScoreBoard {
 public:
  explicit PlatformScoreBoard(App& app) : app_(app) {}

  void unlock(const std::string& achievement, double percent) override {
    if (!app_.playerData.ready()) return;
    auto& store = app_.playerData.achievements();
    if (store.has(achievement)) return;  // reported complete before
    if (auto* lb = app_.services().leaderboards.get()) {
      // Android only takes complete achievements.
      if (!app_.env.Platform.android || percent >= 100) lb->unlockAchievement(achievementId(achievement), percent, true);
    }
    if (percent >= 100) {
      store.set(achievement, true);
      store.save();
    }
  }

  void submitScore(const std::string& board, long value) override {
    if (auto* lb = app_.services().leaderboards.get())
      lb->submitScore(board, value, [this, board, value] {
        app_.print("Sent score " + board + " " + std::to_string(value));
      });
  }

  void openLeaderboard(const std::string& board) override {
    if (auto* lb = app_.services().leaderboards.get()) lb->showLeaderboard(board, qv::TimeScope::Today);
  }

  const FriendsEntry* friendsData(const std::string&) const override { return nullptr; }

 private:
  App& app_;
};

}  // namespace

std::unique_ptr<ScoreBoard> ScoreBoard::platform(App& app) { return std::make_unique<PlatformScoreBoard>(app); }

std::string ScoreBoard::achievementId(const std::string& name) {
  if (name == "score100" || name == "score300" || name == "score500") return name + "a";
  return name;
}

}  // namespace quorvel
