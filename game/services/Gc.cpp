/*
 * Connects the game to the platform's leaderboard service: sign-in, score and achievement reports,
 * and the ranks and scores that come back. A successful sign-in starts a staggered series of
 * requests, whose answers raise the stored scores and fill friendsData_. Boards and achievements
 * go by the game's own names and are translated just before a request; on Android that needs
 * setAndroidIds() to have run first. Answers arrive in callbacks that check alive_ before touching
 * this object.
 */
#include "game/services/Gc.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/services/AbsentServices.h"
#include "engine/services/AppEvents.h"
#include "game/app/App.h"
#include "game/screens/ScoreBoard.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"

namespace quorvel {

namespace {

constexpr const char* kTopScore = "topScore";
constexpr const char* kMegaScore = "megaScore";
constexpr std::size_t kSentScoresKept = 10;

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const std::vector<std::string>& Gc::boardNames() {
  static const std::vector<std::string> names{"topScore", "megaScore", "mystery"};
  return names;
}

const std::vector<std::string>& Gc::achievementNames() {
  static const std::vector<std::string> names{"bronze", "silver",       "gold",   "platinum", "unlock",
                                              "unlockSecret", "score0", "score100", "score300", "score500"};
  return names;
}

// The absent service exists from the start, so service() has something to return on desktop or
// when the platform offers none.
Gc::Gc(App& app) : app_(app), absent_(std::make_unique<qv::AbsentLeaderboards>()) {}

Gc::~Gc() {
  *alive_ = false;
  if (startListener_) app_.engine.appEvents().remove(startListener_);
}

// Replaces the whole table. "topScore=x1,unlock=x2" gives two entries; empty pieces, as after a
// trailing comma, are skipped, and a piece without "=" or with an unknown name is printed and
// ignored. When a name occurs twice, the last id wins.
void Gc::setAndroidIds(const std::string& pairs) {
  androidIds_.clear();
  std::size_t start = 0;
  while (start <= pairs.size()) {
    std::size_t end = pairs.find(',', start);
    if (end == std::string::npos) end = pairs.size();
    const std::string pair = pairs.substr(start, end - start);
    // At the last piece end equals the size, so start goes one past it and ends the loop.
    start = end + 1;
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    const std::string name = eq == std::string::npos ? pair : pair.substr(0, eq);
    if (eq == std::string::npos || (!contains(boardNames(), name) && !contains(achievementNames(), name))) {
      app_.print("Leaderboard id ignored: " + pair);
      continue;
    }
    // The split is at the first "=", so an id may itself contain that sign.
    androidIds_[name] = pair.substr(eq + 1);
  }
}

// Looked up at each call instead of being kept, so a change in the app's services takes effect at
// once.
qv::Leaderboards* Gc::service() const {
  if (app_.env.Platform.desktop) return absent_.get();
  qv::Leaderboards* lb = app_.services().leaderboards.get();
  return lb ? lb : absent_.get();
}

bool Gc::onAndroid() const { return app_.env.Platform.android; }

void Gc::after(double ms, std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  app_.engine.timers().after(ms, [alive, fn = std::move(fn)] {
    if (auto a = alive.lock(); a && *a) fn();
  });
}

// --- sign-in ---

void Gc::init(bool userInitiated) {
  if (app_.env.Platform.desktop) return;
  if (onAndroid()) {
    // On Android an automatic sign-in needs the stored gcAutoLogIn to be 1, which saveLoggedIn()
    // writes. Without it only a request by the user gets past here, and the Start listener is not
    // added either.
    const bool autoLogIn = app_.playerData.ready() && app_.playerData.settings().getNumber("gcAutoLogIn") == 1;
    if (!autoLogIn && !userInitiated) return;
  }
  signIn();
  if (onAndroid() && userInitiated) requestUserSignIn(false);
  // Added once however often init() runs; from then on each Start event of the app signs in again.
  if (!startListener_) {
    std::weak_ptr<bool> alive = alive_;
    startListener_ = app_.engine.appEvents().add([this, alive](const qv::AppEvent& e) {
      if (auto a = alive.lock(); a && *a && e.type == qv::AppEventType::Start) signIn();
    });
  }
}

void Gc::signIn() {
  std::weak_ptr<bool> alive = alive_;
  service()->init([this, alive](const qv::SignInEvent& e) {
    if (auto a = alive.lock(); a && *a) onSignInEvent(e);
  });
  if (onAndroid()) requestUserSignIn(false);
}

void Gc::onSignInEvent(const qv::SignInEvent& event) {
  // An answer that asks for the sign-in screen, or carries no data, does not count as signed in.
  if (!event.showSignInScreen && event.hasData) {
    loggedIntoGC = true;
    if (!event.playerId.empty()) localPlayerId_ = event.playerId;
    afterSignIn();
  }
  if (onAndroid()) requestUserSignIn(true);
}

void Gc::afterSignIn() {
  // One request a step, so they never go out in the same frame.
  const std::string top = getLeaderBoardId(kTopScore);
  savePositions();
  // savePositions() uses the steps 1 to 3, so the player's own scores follow at 4 and 5.
  after(4 * kStaggerMs, [this] { getLeaderBoardScore(kTopScore, qv::TimeScope::AllTime); });
  after(5 * kStaggerMs, [this] { getLeaderBoardScore(kMegaScore, qv::TimeScope::AllTime); });
}

void Gc::requestUserSignIn(bool withPositions) {
  std::weak_ptr<bool> alive = alive_;
  service()->requestSignIn([this, alive, withPositions](bool signedIn) {
    auto a = alive.lock();
    // A refused sign-in leaves loggedIntoGC as it was.
    if (!a || !*a || !signedIn) return;
    loggedIntoGC = true;
    if (!withPositions) return;
    savePositions();
  });
}

void Gc::savePositions() {
  // The friends' ranks on the top-score board: all time, today, and the default scope.
  const std::string top = getLeaderBoardId(kTopScore);
  after(1 * kStaggerMs, [this, top] { savePosition(top, qv::PlayerScope::FriendsOnly, qv::TimeScope::AllTime); });
  after(2 * kStaggerMs, [this, top] { savePosition(top, qv::PlayerScope::FriendsOnly, qv::TimeScope::Today); });
  after(3 * kStaggerMs, [this, top] { savePosition(top, qv::PlayerScope::FriendsOnly); });
}

// Asks the service itself; loggedIntoGC only remembers that a sign-in once succeeded.
bool Gc::isLoggedIn() const { return service()->isConnected(); }

void Gc::saveLoggedIn() {
  if (!app_.playerData.ready()) return;
  app_.playerData.settings().set("gcAutoLogIn", isLoggedIn() ? 1.0 : 0.0);
  app_.playerData.settings().save();
}

// --- the service's screens ---

void Gc::openAchievments() { service()->showAchievements(); }

void Gc::openLeaderboard(const std::string& board) {
  const std::string id = getLeaderBoardId(board);
  if (id.empty()) return;
  service()->showLeaderboard(id, qv::TimeScope::Today);
}

// --- reports ---

void Gc::submitScore(const std::string& board, std::int64_t value, std::function<void()> done) {
  const std::string id = getLeaderBoardId(board);
  if (id.empty()) {
    app_.print("No leaderboard " + board);
    return;
  }
  // Noted before the service answers, so the list holds attempts, not confirmed scores. One is
  // added per call, so removing one is enough to keep it at ten.
  sentScores_.push_back(board + " " + std::to_string(value));
  if (sentScores_.size() > kSentScoresKept) sentScores_.pop_front();
  std::weak_ptr<bool> alive = alive_;
  service()->submitScore(id, value, [this, alive, board, value, done = std::move(done)] {
    auto a = alive.lock();
    if (!a || !*a) return;
    app_.print("Sent score " + board + " " + std::to_string(value));
    if (done) after(kCompletionDelayMs, done);
    // A new top score may change the order among the friends, so their ranks are fetched again
    // once the service has taken it.
    if (board == kTopScore) savePosition(getLeaderBoardId(kTopScore), qv::PlayerScope::FriendsOnly);
  });
}

void Gc::unlock(const std::string& achievement, double percent) {
  // The achievements store is what prevents repeated reports, so nothing is sent before the player
  // data is ready. A percent that is not finite is refused because it could not be compared with
  // kComplete.
  if (!app_.playerData.ready() || !std::isfinite(percent)) return;
  if (!contains(achievementNames(), achievement)) {
    app_.print("No achievement " + achievement);
    return;
  }
  qv::KeyValueStore& store = app_.playerData.achievements();
  if (store.has(achievement)) return;  // reported complete before
  const bool complete = percent >= kComplete;
  const std::string id = achievementId(achievement);
  // Partial progress is sent only off Android; Android hears of an achievement when it is
  // complete.
  if (!id.empty() && (!onAndroid() || complete)) {
    service()->unlockAchievement(id, percent, true);
    reported_.push_back(achievement);
  }
  // Partial progress is not stored, so a later call with a higher percent still gets past the
  // check above. Only completion closes the achievement.
  if (complete) {
    store.set(achievement, true);
    store.save();
  }
}

// --- ranks, own scores, friends ---

void Gc::getLocalPosition(qv::PlayerScope scope, const std::string& boardId, RankCallback rank,
                          qv::TimeScope timeScope) {
  if (boardId.empty()) return;
  qv::ScoreQuery query;
  query.boardId = boardId;
  query.playerScope = scope;
  query.timeScope = timeScope;
  query.centredOnPlayer = true;
  // The friends' query off Android carries no range; the others ask for places 1 to 5.
  if (onAndroid() || scope != qv::PlayerScope::FriendsOnly) query.range = std::make_pair(1, 5);
  std::weak_ptr<bool> alive = alive_;
  service()->loadScores(query, [this, alive, scope, boardId, timeScope, rank](const qv::ScoreAnswer& answer) {
    if (auto a = alive.lock(); a && *a) handlePositionAnswer(answer, scope, boardId, timeScope, rank);
  });
  if (!onAndroid()) return;
  // On Android a second, later query for a single entry centred on the player supplies the rank.
  // The first answer may have called rank already, so the callback must cope with being called
  // twice.
  after(kSecondRankRequestMs, [this, query, rank]() mutable {
    query.range = std::make_pair(1, 1);
    std::weak_ptr<bool> alive = alive_;
    service()->loadScores(query, [this, alive, rank](const qv::ScoreAnswer& answer) {
      auto a = alive.lock();
      if (!a || !*a || answer.entries.empty()) return;
      const qv::ScoreEntry& first = answer.entries.front();
      app_.print("MY RANK: " + std::to_string(first.rank));
      if (!first.playerId.empty()) localPlayerId_ = first.playerId;
      if (rank) rank(first.rank);
    });
  });
}

void Gc::handlePositionAnswer(const qv::ScoreAnswer& answer, qv::PlayerScope scope, const std::string& boardId,
                              qv::TimeScope timeScope, const RankCallback& rank) {
  const bool friendsOfTop = scope == qv::PlayerScope::FriendsOnly && boardId == getLeaderBoardId(kTopScore);
  if (answer.localPlayer) {
    const qv::ScoreEntry& me = *answer.localPlayer;
    if (boardId == getLeaderBoardId(kTopScore) && timeScope == qv::TimeScope::AllTime) raiseStored("score", me.value);
    // The player's id has to be known before collectFriends() runs, since that is how it leaves
    // the player out of the friends.
    if (!me.playerId.empty()) localPlayerId_ = me.playerId;
    if (friendsOfTop) collectFriends(answer.entries, timeScope);
    if (rank) rank(me.rank);
    return;
  }
  // Without a record of the local player only Android goes on. An empty answer reports kNoRank; a
  // filled one leaves the rank to the second query in getLocalPosition().
  if (!onAndroid()) return;
  if (answer.entries.empty()) {
    if (rank) rank(kNoRank);
    return;
  }
  if (!answer.entries.front().playerId.empty()) localPlayerId_ = answer.entries.front().playerId;
  if (friendsOfTop) collectFriends(answer.entries, timeScope);
}

void Gc::collectFriends(const std::vector<qv::ScoreEntry>& entries, qv::TimeScope timeScope) {
  lastFriendScores_.clear();
  for (const qv::ScoreEntry& e : entries) {
    if (e.playerId.empty() || e.playerId == localPlayerId_) continue;
    lastFriendScores_[e.playerId] = e.value;
  }
  if (lastFriendScores_.empty()) return;  // what the scope showed before stays
  std::vector<std::string> ids;
  for (const auto& [id, score] : lastFriendScores_) ids.push_back(id);
  // The names arrive later, and a request for another scope may have refilled lastFriendScores_ by
  // then, so the callback works on its own copy. With scores {p1: 120, p2: 80} and a name for p1
  // alone, one friend with 120 is listed.
  std::map<std::string, std::int64_t> scores = lastFriendScores_;
  std::weak_ptr<bool> alive = alive_;
  service()->loadAliases(ids, [this, alive, scores, timeScope](const std::map<std::string, std::string>& names) {
    auto a = alive.lock();
    if (!a || !*a) return;
    FriendsEntry entry;
    for (const auto& [id, score] : scores) {
      auto it = names.find(id);
      if (it == names.end() || it->second.empty()) continue;  // no name from the service: not shown
      aliases_[id] = it->second;
      entry.friends.push_back({it->second, static_cast<long>(score)});
    }
    // Without a single named friend the scope's previous entry stays.
    if (entry.friends.empty()) return;
    if (app_.playerData.ready()) {
      // Today's list is compared with the player's best of the day, the other scopes with the
      // overall best.
      const char* key = timeScope == qv::TimeScope::Today ? "dailyHighScore" : "score";
      entry.myOld = static_cast<long>(app_.playerData.settings().getNumber(key));
    }
    entry.myNew = app_.gameVars.score;
    friendsData_[qv::timeScopeName(timeScope)] = std::move(entry);
  });
}

void Gc::getLeaderBoardScore(const std::string& board, qv::TimeScope timeScope) {
  const std::string id = getLeaderBoardId(board);
  if (id.empty()) return;
  qv::ScoreQuery query;
  query.boardId = id;
  query.timeScope = timeScope;
  query.range = std::make_pair(1, 1);
  // On Android the single entry centred on the player is read as the player's own; elsewhere the
  // answer's localPlayer is used.
  query.centredOnPlayer = onAndroid();
  std::weak_ptr<bool> alive = alive_;
  service()->loadScores(query, [this, alive, board, timeScope](const qv::ScoreAnswer& answer) {
    auto a = alive.lock();
    if (!a || !*a) return;
    std::optional<qv::ScoreEntry> mine = answer.localPlayer;
    if (onAndroid()) mine = answer.entries.empty() ? std::nullopt : std::optional(answer.entries.front());
    if (!mine) return;
    // A score fetched for today does not count as the overall record. The megaScore board feeds a
    // different setting, totalScore.
    if (board == kTopScore && timeScope != qv::TimeScope::Today) raiseStored("score", mine->value);
    if (board == kMegaScore) raiseStored("totalScore", mine->value);
  });
}

// Asks for a position only for its side effects, the stored score, player id and friends. The rank
// is dropped, and done runs whenever one is reported.
void Gc::savePosition(const std::string& boardId, qv::PlayerScope scope, qv::TimeScope timeScope,
                      std::function<void()> done) {
  getLocalPosition(
      scope, boardId, [done](std::int64_t) { if (done) done(); }, timeScope);
}

void Gc::raiseStored(const char* key, std::int64_t value) {
  // Only ever raised: a lower (or garbled negative) value from the service changes nothing.
  if (!app_.playerData.ready() || value <= 0) return;
  qv::KeyValueStore& settings = app_.playerData.settings();
  // Written to disk only when the value really rose: with 300 stored, 250 changes nothing and 420
  // is set and saved.
  if (settings.setIfHigher(key, static_cast<double>(value))) settings.save();
}

// --- ids and state ---

std::string Gc::getLeaderBoardId(const std::string& board) const {
  // An unknown board, or one without an id on Android, gives an empty string, which the callers
  // take as a reason to send nothing.
  if (!contains(boardNames(), board)) return {};
  if (!onAndroid()) return board;
  auto it = androidIds_.find(board);
  return it == androidIds_.end() ? std::string() : it->second;
}

std::string Gc::achievementId(const std::string& achievement) const {
  if (!contains(achievementNames(), achievement)) return {};
  if (!onAndroid()) return ScoreBoard::achievementId(achievement);
  auto it = androidIds_.find(achievement);
  return it == androidIds_.end() ? std::string() : it->second;
}

// The pointer leads into friendsData_, where a later answer for the same scope overwrites the
// entry; copy whatever must outlast that.
const FriendsEntry* Gc::friendsData(const std::string& timeScope) const {
  auto it = friendsData_.find(timeScope);
  return it == friendsData_.end() ? nullptr : &it->second;
}

nlohmann::json Gc::state() const {
  nlohmann::json s;
  s["loggedIntoGC"] = loggedIntoGC;
  s["playerId"] = localPlayerId_;
  s["reported"] = reported_;
  s["sentScores"] = nlohmann::json(std::vector<std::string>(sentScores_.begin(), sentScores_.end()));
  // Created as an object explicitly, because a default json value is null and would show up as
  // null when there are no friends yet.
  nlohmann::json friends = nlohmann::json::object();
  for (const auto& [scope, entry] : friendsData_) {
    nlohmann::json list = nlohmann::json::array();
    for (const FriendScore& f : entry.friends) list.push_back({{"name", f.name}, {"score", f.score}});
    friends[scope] = {{"myOld", entry.myOld}, {"myNew", entry.myNew}, {"friends", list}};
  }
  s["friendsData"] = friends;
  return s;
}

}  // namespace quorvel
