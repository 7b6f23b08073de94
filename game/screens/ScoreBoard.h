#pragma once
// What the screens between runs ask of the leaderboard service: achievements, score reports,
// the service's board screen and the friends' scores it fetched after sign-in. The game-over
// panel and the high-score scale talk to this interface only, so the leaderboard module can
// take it over and tests can hand in a fake (App::scoreBoard).
//
// The default (platform()) hands every call to the leaderboard module, app.gc, which reports
// achievements once each (the achievements store remembers those reported complete), forwards
// scores and the board screen, and keeps the friends' scores fetched after sign-in.

#include <memory>
#include <string>
#include <vector>

namespace quorvel {

struct App;

struct FriendScore {
  std::string name;  // the friend's alias
  long score = 0;
};

// The friends' scores of one time scope ("Today" or "AllTime").
struct FriendsEntry {
  long myOld = 0;  // the player's stored best of that scope when fetched
  long myNew = 0;  // the run score when fetched
  std::vector<FriendScore> friends;  // in no fixed order
};

class ScoreBoard {
 public:
  virtual ~ScoreBoard() = default;
  // Reports an achievement by the game's name ("score0", "bronze" ...), percent 100: complete.
  virtual void unlock(const std::string& achievement, double percent = 100) = 0;
  // Reports a value to a board by the game's name ("megaScore", "topScore", "mystery").
  virtual void submitScore(const std::string& board, long value) = 0;
  // Shows the service's own screen for a board, time scope today.
  virtual void openLeaderboard(const std::string& board) = 0;
  // The friends' scores of a time scope ("Today", "AllTime"); null when none were fetched.
  virtual const FriendsEntry* friendsData(const std::string& timeScope) const = 0;

  // The stand-in over app.services(); the app is not owned and outlives it.
  static std::unique_ptr<ScoreBoard> platform(App& app);
  // The service's id of an achievement ("score100" -> "score100a"; others keep their name).
  static std::string achievementId(const std::string& name);
};

}  // namespace quorvel
