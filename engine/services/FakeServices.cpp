/*
 * Stands in for the platform services by recording requests in public members that a test can
 * read. A leaderboard request that carries a callback also joins a private queue of its kind,
 * where it waits until the test calls the matching answer method. That method takes the oldest
 * entry off the queue and only then runs it. Sign-in events go to the handler from init instead,
 * which stays in place for further events.
 */
#include "engine/services/FakeServices.h"

namespace qv {
namespace {

// Takes the oldest waiting callback, so a callback that queues another is safe.
template <class F>
bool takeOldest(std::deque<F>& queue, F& out) {
  if (queue.empty()) return false;
  // The callback leaves the queue before it runs. If it makes the same request again, the new one
  // joins the back and waits for the next answer.
  out = std::move(queue.front());
  queue.pop_front();
  return true;
}

}  // namespace

void FakeLeaderboards::init(SignInHandler handler) {
  ++inits;
  handler_ = std::move(handler);
}

void FakeLeaderboards::requestSignIn(std::function<void(bool)> done) {
  ++signInRequests;
  // An empty callback is queued too, so each request uses up exactly one answer.
  signIns_.push_back(std::move(done));
}

void FakeLeaderboards::submitScore(const std::string& boardId, std::int64_t value,
                                   std::function<void()> done) {
  scores.push_back({boardId, value});
  confirmations_.push_back(std::move(done));
}

void FakeLeaderboards::unlockAchievement(const std::string& id, double percent, bool banner) {
  achievements.push_back({id, percent, banner});
}

void FakeLeaderboards::showLeaderboard(const std::string& boardId, TimeScope timeScope) {
  leaderboardScreens.emplace_back(boardId, timeScope);
}

void FakeLeaderboards::loadScores(const ScoreQuery& query,
                                  std::function<void(const ScoreAnswer&)> done) {
  scoreQueries.push_back(query);
  scoreAnswers_.push_back({query, std::move(done)});
}

void FakeLeaderboards::loadAliases(
    const std::vector<std::string>& ids,
    std::function<void(const std::map<std::string, std::string>&)> done) {
  aliasQueries.push_back(ids);
  aliasAnswers_.push_back(std::move(done));
}

bool FakeLeaderboards::sendSignInEvent(const SignInEvent& event) {
  if (!handler_) return false;
  // Set before the handler runs, so a handler that asks isConnected() already gets true. An event
  // without data leaves the flag as it was.
  if (event.hasData) connected = true;
  SignInHandler handler = handler_;  // the handler may re-initialise
  handler(event);
  return true;
}

bool FakeLeaderboards::answerSignIn(bool signedIn) {
  std::function<void(bool)> done;
  if (!takeOldest(signIns_, done)) return false;
  // A refused sign-in doesn't clear an earlier connection; a test that wants that sets the public
  // flag itself.
  if (signedIn) connected = true;
  if (done) done(signedIn);
  // True means a request was waiting, even if its callback was empty.
  return true;
}

bool FakeLeaderboards::confirmScore() {
  std::function<void()> done;
  if (!takeOldest(confirmations_, done)) return false;
  if (done) done();
  return true;
}

bool FakeLeaderboards::answerScores(const ScoreAnswer& answer) {
  PendingScores pending;
  if (!takeOldest(scoreAnswers_, pending)) return false;
  if (pending.done) pending.done(answer);
  return true;
}

bool FakeLeaderboards::answerAliases(const std::map<std::string, std::string>& aliases) {
  std::function<void(const std::map<std::string, std::string>&)> done;
  if (!takeOldest(aliasAnswers_, done)) return false;
  if (done) done(aliases);
  return true;
}

MaybeStoreValue FakeCloudStore::get(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

void FakeCloudStore::set(const std::string& key, MaybeStoreValue value) {
  // Counts removals as well as stored values, since both come through here.
  ++writes;
  if (value)
    values.insert_or_assign(key, *value);
  else
    values.erase(key);
}

bool FakeUrlOpener::open(const std::string& address) {
  if (!isAddress(address)) {
    refused.push_back(address);
    return false;
  }
  opened.push_back(address);
  return true;
}

}  // namespace qv
