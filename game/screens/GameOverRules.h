#pragma once
// The game-over panel's rules that need no screen: booking a run into the stores, the tip
// decision, today's challenge and the medal hint. The panel (GameOver) applies them in order.

#include <optional>
#include <string>
#include <vector>

namespace qv {
class KeyValueStore;
class Random;
}  // namespace qv

namespace quorvel {

struct GameVars;

// What the stores held before the run was booked, and what booking it changed.
struct Booking {
  long score = 0;
  long previousBest = 0;       // "score" before
  long previousDailyBest = 0;  // "dailyHighScore" before
  long previousTotal = 0;      // "totalScore" before
  bool newDailyBest = false;
  bool newBest = false;
  std::vector<std::string> achievements;  // earned by this score, in the order they are reported
};

// Captures the bests and the total, raises "dailyHighScore" then "score" to the run score,
// adds the score to "totalScore" and lists the score achievements. Not saved.
Booking bookRun(qv::KeyValueStore& settings, long score);

// The score achievements of a run score: "score0" at 0, then "score100", "score300",
// "score500" for each bound reached.
std::vector<std::string> scoreAchievements(long score);

// A tip first when the run scored below 20 or the player has started fewer than
// showTipsFor runs.
constexpr long kTipBelowScore = 20;
bool showsTip(long score, double totalPlays, double showTipsFor);

// The six counter challenges in their numbered order (1..6).
struct ChallengeSlot {
  const char* type;        // challenge type of the medal row
  const char* storedKey;   // today's counter in the settings store
  int GameVars::*counter;  // this run's counter
};
const std::vector<ChallengeSlot>& challengeSlots();
// This run's count for a slot (skimming is booked within 0..99).
long runCount(const ChallengeSlot& slot, const GameVars& vars);

// Today's challenge number (1..6), stored in "chalengeNum": drawn when absent and on a new
// day, the laser one (6) the very first time, and a stored value out of range brought back
// into 1..6.
int chooseChallenge(qv::KeyValueStore& settings, std::optional<bool> sameDay, qv::Random& random);

// The medal hint's frame: 1 bronze, 2 gold, 3 platinum still to win today; 0 when all are won.
int medalHintFrame(const qv::KeyValueStore& settings);

// The photo flourish on every fifth run since the app started.
inline bool photoFlourishRun(int sessionPlays) { return sessionPlays > 0 && sessionPlays % 5 == 0; }

}  // namespace quorvel
