#pragma once
// The services a desktop build does not have: every call does nothing, reads answer nothing,
// and no callback ever runs (the game then simply never hears a confirmation).

#include "engine/services/Analytics.h"
#include "engine/services/CloudStore.h"
#include "engine/services/Haptics.h"
#include "engine/services/Leaderboards.h"

namespace qv {

class AbsentLeaderboards final : public Leaderboards {
 public:
  void init(SignInHandler) override {}
  void requestSignIn(std::function<void(bool)>) override {}
  bool isConnected() const override { return false; }
  // The score is not kept for later, and the handler is dropped without running, so a caller must
  // not treat the return as a confirmation.
  void submitScore(const std::string&, std::int64_t, std::function<void()>) override {}
  void unlockAchievement(const std::string&, double, bool) override {}
  void showAchievements() override {}
  void showLeaderboard(const std::string&, TimeScope) override {}
  void loadScores(const ScoreQuery&, std::function<void(const ScoreAnswer&)>) override {}
  void loadAliases(const std::vector<std::string>&,
                   std::function<void(const std::map<std::string, std::string>&)>) override {}
};

class AbsentCloudStore final : public CloudStore {
 public:
  bool available() const override { return false; }
  void synchronize() override {}
  // Empty even for a key that was just set, in line with available and table.
  MaybeStoreValue get(const std::string&) const override { return std::nullopt; }
  void set(const std::string&, MaybeStoreValue) override {}
  std::map<std::string, StoreValue> table() const override { return {}; }
};

class AbsentAnalytics final : public Analytics {
 public:
  void init(const std::string&, const std::string&) override {}
  void logEvent(const std::string&, const std::string&, const std::string&, double) override {}
  // The empty string is the interface's word for nowhere, matching logEvent, which discards its
  // events.
  std::string destination() const override { return ""; }
};

class AbsentHaptics final : public Haptics {
 public:
  bool available() const override { return false; }
  void prepare() override {}
  void impact() override {}
};

}  // namespace qv
