#pragma once
// Test stand-ins for the platform services. Each records what the game asked for; the
// leaderboard fake holds the callbacks so a test can answer them when it chooses, on its own
// thread, as the platform would between frames.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"
#include "engine/services/CloudStore.h"
#include "engine/services/Haptics.h"
#include "engine/services/Leaderboards.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/UrlOpener.h"

namespace qv {

class FakeLeaderboards final : public Leaderboards {
 public:
  struct Score {
    std::string boardId;
    std::int64_t value;
  };
  struct Achievement {
    std::string id;
    double percent;
    bool banner;
  };
  struct PendingScores {
    ScoreQuery query;
    std::function<void(const ScoreAnswer&)> done;
  };

  void init(SignInHandler handler) override;
  void requestSignIn(std::function<void(bool)> done) override;
  bool isConnected() const override { return connected; }
  void submitScore(const std::string& boardId, std::int64_t value, std::function<void()> done) override;
  void unlockAchievement(const std::string& id, double percent, bool banner) override;
  void showAchievements() override { ++achievementScreens; }
  void showLeaderboard(const std::string& boardId, TimeScope timeScope) override;
  void loadScores(const ScoreQuery& query, std::function<void(const ScoreAnswer&)> done) override;
  void loadAliases(const std::vector<std::string>& ids,
                   std::function<void(const std::map<std::string, std::string>&)> done) override;

  // Answers, as the service would. Each returns false when nothing was waiting.
  bool sendSignInEvent(const SignInEvent& event);  // to the handler given to init
  bool answerSignIn(bool signedIn);                // the oldest requestSignIn
  bool confirmScore();                             // the oldest submitScore
  bool answerScores(const ScoreAnswer& answer);    // the oldest loadScores
  bool answerAliases(const std::map<std::string, std::string>& aliases);

  bool connected = false;
  int inits = 0, signInRequests = 0, achievementScreens = 0;
  std::vector<Score> scores;
  std::vector<Achievement> achievements;
  std::vector<std::pair<std::string, TimeScope>> leaderboardScreens;
  std::vector<ScoreQuery> scoreQueries;
  std::vector<std::vector<std::string>> aliasQueries;

 private:
  SignInHandler handler_;
  std::deque<std::function<void(bool)>> signIns_;
  std::deque<std::function<void()>> confirmations_;
  std::deque<PendingScores> scoreAnswers_;
  std::deque<std::function<void(const std::map<std::string, std::string>&)>> aliasAnswers_;
};

// A cloud store that is there: values in memory, synchronisations counted.
class FakeCloudStore final : public CloudStore {
 public:
  bool available() const override { return true; }
  void synchronize() override { ++syncs; }
  MaybeStoreValue get(const std::string& key) const override;
  void set(const std::string& key, MaybeStoreValue value) override;
  std::map<std::string, StoreValue> table() const override { return values; }

  std::map<std::string, StoreValue> values;
  int syncs = 0, writes = 0;
};

class FakeShareSheet final : public ShareSheet {
 public:
  void share(const ShareItems& items) override { shared.push_back(items); }
  std::vector<ShareItems> shared;
};

class FakeAnalytics final : public Analytics {
 public:
  struct Event {
    std::string category, action, label;
    double value;
  };
  void init(const std::string& appName, const std::string& trackingId) override {
    initialised.emplace_back(appName, trackingId);
  }
  void logEvent(const std::string& category, const std::string& action, const std::string& label,
                double value) override {
    events.push_back({category, action, label, value});
  }
  std::string destination() const override { return "the test's recorder"; }
  std::vector<std::pair<std::string, std::string>> initialised;
  std::vector<Event> events;
};

class FakeHaptics final : public Haptics {
 public:
  bool available() const override { return hasEngine; }
  void prepare() override { ++prepares; }
  void impact() override { ++impacts; }
  bool hasEngine = true;
  int prepares = 0, impacts = 0;
};

// Records addresses; refuses what a phone's opener refuses (anything that is not an address).
class FakeUrlOpener final : public UrlOpener {
 public:
  bool open(const std::string& address) override;
  std::vector<std::string> opened, refused;
};

}  // namespace qv
