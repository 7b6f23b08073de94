/*
 * Forwards four leaderboard calls to app.gc through an adapter that holds no state beyond the app
 * reference, so callers depend only on the abstract interface. A separate static function maps
 * achievement names to ids.
 */
#include "game/screens/ScoreBoard.h"

#include "game/app/App.h"
#include "game/services/Gc.h"

namespace quorvel {

namespace {

class PlatformScoreBoard : public ScoreBoard {
 public:
  explicit PlatformScoreBoard(App& app) : app_(app) {}

  // The leaderboard module does the work: achievements once each, scores, friends' scores.
  void unlock(const std::string& achievement, double percent) override { app_.gc.unlock(achievement, percent); }
  void submitScore(const std::string& board, long value) override { app_.gc.submitScore(board, value); }
  void openLeaderboard(const std::string& board) override { app_.gc.openLeaderboard(board); }
  const FriendsEntry* friendsData(const std::string& timeScope) const override { return app_.gc.friendsData(timeScope); }

 private:
  App& app_;
};

}  // namespace

std::unique_ptr<ScoreBoard> ScoreBoard::platform(App& app) { return std::make_unique<PlatformScoreBoard>(app); }

// Three names gain an "a", so "score300" gives "score300a", while "score0" or an unknown name
// comes back unchanged.
std::string ScoreBoard::achievementId(const std::string& name) {
  if (name == "score100" || name == "score300" || name == "score500") return name + "a";
  return name;
}

}  // namespace quorvel
