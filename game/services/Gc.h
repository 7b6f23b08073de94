#pragma once
// `gc`: the game's side of the platform's leaderboard and achievement service (Game Center on
// iOS, Google Play Games on Android). It signs the player in at start-up and then, in 100 ms
// steps, asks for the player's ranks and own scores; reports run totals and the mystery count;
// reports ten achievements, each recorded in the achievements store once complete so it is
// never reported twice; opens the service's own screens; raises the locally stored bests when
// the service holds higher ones (never lowers them); and keeps the friends' scores that the
// game-over panel's scales show.
//
// Every answer may never come (not signed in, no service, the desktop): nothing in the game
// waits for one. Delayed work holds a token and does nothing once this module is gone.
// A long-lived App member (app.gc); the screens reach it through the ScoreBoard interface.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/services/Leaderboards.h"
#include "game/screens/ScoreBoard.h"

namespace quorvel {

struct App;

class Gc {
 public:
  static constexpr double kStaggerMs = 100;           // between the requests after sign-in
  static constexpr double kCompletionDelayMs = 300;   // a confirmed score's completion function
  static constexpr double kSecondRankRequestMs = 60;  // Android's follow-up rank request
  static constexpr std::int64_t kNoRank = 9999999;    // Android, an empty score list
  static constexpr double kComplete = 100;            // per cent

  // The game's names of the boards and achievements.
  static const std::vector<std::string>& boardNames();        // topScore, megaScore, mystery
  static const std::vector<std::string>& achievementNames();  // bronze ... score500

  // The app is not owned and outlives this module.
  explicit Gc(App& app);
  ~Gc();
  Gc(const Gc&) = delete;
  Gc& operator=(const Gc&) = delete;

  // Service ids on Android, "name=id" pairs separated by ',' (a build setting). An unknown
  // name or a pair without '=' is logged and left out; a name without an id reports nothing.
  void setAndroidIds(const std::string& pairs);

  // Starts the sign-in (start-up calls it without the flag) and again at every application
  // start event. On Android only when "gcAutoLogIn" is 1 or the player asked.
  void init(bool userInitiated = false);
  bool isLoggedIn() const;
  // Stores "gcAutoLogIn" as 1 when connected, else 0, and saves the settings store.
  void saveLoggedIn();

  void openAchievments();
  // The board's screen, time scope today.
  void openLeaderboard(const std::string& board);

  // Reports a value to a board by name. Once the service confirms: "Sent score " in the log,
  // `done` 300 ms later, and for topScore the friends-only rank is fetched again.
  void submitScore(const std::string& board, std::int64_t value, std::function<void()> done = {});
  // Reports progress on an achievement by name; once complete it is recorded and never
  // reported again. Android only takes complete ones.
  void unlock(const std::string& achievement, double percent = kComplete);

  using RankCallback = std::function<void(std::int64_t rank)>;
  // Scores around the player: raises the stored best from it, collects the friends for the
  // friends-only scope of topScore and reports the player's rank.
  void getLocalPosition(qv::PlayerScope scope, const std::string& boardId, RankCallback rank,
                        qv::TimeScope timeScope = qv::TimeScope::AllTime);
  // The player's own entry of a board: raises the stored "score" or "totalScore".
  void getLeaderBoardScore(const std::string& board, qv::TimeScope timeScope);
  void savePosition(const std::string& boardId, qv::PlayerScope scope,
                    qv::TimeScope timeScope = qv::TimeScope::AllTime, std::function<void()> done = {});
  // The three friends-only ranks of the top-score board, 100 ms apart.
  void savePositions();

  // The board or achievement id of a name on this platform; "" for an unknown name.
  std::string getLeaderBoardId(const std::string& board) const;
  std::string achievementId(const std::string& achievement) const;

  // The friends' scores of a time scope ("Today", "AllTime"); null until some arrived.
  const FriendsEntry* friendsData(const std::string& timeScope) const;

  // What the runner's state shows: sign-in, the player's id, the achievements reported this
  // session (in order), the scores sent and the friends known per time scope.
  nlohmann::json state() const;

  bool loggedIntoGC = false;

 private:
  qv::Leaderboards* service() const;
  bool onAndroid() const;
  void signIn();
  void onSignInEvent(const qv::SignInEvent& event);
  void afterSignIn();
  void requestUserSignIn(bool withPositions);
  void after(double ms, std::function<void()> fn);
  void handlePositionAnswer(const qv::ScoreAnswer& answer, qv::PlayerScope scope, const std::string& boardId,
                            qv::TimeScope timeScope, const RankCallback& rank);
  void collectFriends(const std::vector<qv::ScoreEntry>& entries, qv::TimeScope timeScope);
  void raiseStored(const char* key, std::int64_t value);

  App& app_;
  std::map<std::string, std::string> androidIds_;
  std::string localPlayerId_;
  std::map<std::string, std::string> aliases_;             // player id -> alias
  std::map<std::string, std::int64_t> lastFriendScores_;   // player id -> score, last answer
  std::map<std::string, FriendsEntry> friendsData_;        // by time scope
  std::vector<std::string> reported_;                      // achievements sent this session
  std::deque<std::string> sentScores_;                     // "board value", the latest few
  // The desktop has no leaderboard service: this one does nothing and never answers.
  std::unique_ptr<qv::Leaderboards> absent_;
  std::uint64_t startListener_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
