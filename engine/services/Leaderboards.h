#pragma once
// The platform's leaderboard and achievement service (Game Center, Google Play Games): what
// the game passes to it and what comes back. Answers arrive on the game thread, between
// frames; a request that fails (not signed in, no service) never calls back.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv {

enum class PlayerScope { Global, FriendsOnly };
enum class TimeScope { AllTime, Today };

inline const char* timeScopeName(TimeScope scope) {
  return scope == TimeScope::Today ? "Today" : "AllTime";
}

struct ScoreEntry {
  std::string playerId;
  std::int64_t value = 0;
  std::int64_t rank = 0;  // 1 is the best
};

struct ScoreQuery {
  std::string boardId;
  PlayerScope playerScope = PlayerScope::Global;
  TimeScope timeScope = TimeScope::AllTime;
  bool centredOnPlayer = false;
  std::optional<std::pair<int, int>> range;  // first and last rank; none: the service's default
};

struct ScoreAnswer {
  std::optional<ScoreEntry> localPlayer;  // the player's own entry, when the service gave one
  std::vector<ScoreEntry> entries;
};

// What the sign-in reports: a request to show the service's sign-in screen, or data once the
// player is signed in.
struct SignInEvent {
  bool showSignInScreen = false;
  bool hasData = false;
  std::string playerId;
};

class Leaderboards {
 public:
  using SignInHandler = std::function<void(const SignInEvent&)>;
  virtual ~Leaderboards() = default;

  // Starts the service; `handler` hears every sign-in event from then on.
  virtual void init(SignInHandler handler) = 0;
  // Asks for a sign-in started by the player (Android); `done` hears whether it worked.
  virtual void requestSignIn(std::function<void(bool signedIn)> done) = 0;
  virtual bool isConnected() const = 0;

  // `done` runs when the service confirms the score.
  virtual void submitScore(const std::string& boardId, std::int64_t value,
                           std::function<void()> done) = 0;
  // Progress in per cent (100: complete).
  virtual void unlockAchievement(const std::string& achievementId, double percent,
                                 bool showCompletionBanner) = 0;
  virtual void showAchievements() = 0;
  virtual void showLeaderboard(const std::string& boardId, TimeScope timeScope) = 0;

  virtual void loadScores(const ScoreQuery& query, std::function<void(const ScoreAnswer&)> done) = 0;
  // Player id -> alias for the ids asked for.
  virtual void loadAliases(const std::vector<std::string>& playerIds,
                           std::function<void(const std::map<std::string, std::string>&)> done) = 0;
};

}  // namespace qv
