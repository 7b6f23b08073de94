/*
 * Turns a finished run's score into stored records and into the choices the panel makes from them.
 * Lasting state sits in the key-value store passed in, so repeated calls matter: bookRun adds the
 * score to the total each time it runs. The challenge table ties a number to a counter of the run
 * through a member pointer, so one entry gives both the row's type and its count.
 */
#include "game/screens/GameOverRules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/storage/KeyValueStore.h"
#include "game/state/GameVars.h"

namespace quorvel {

// The bounds add up rather than exclude each other: 350 gives "score100" and "score300", while 1
// to 99 gives nothing.
std::vector<std::string> scoreAchievements(long score) {
  std::vector<std::string> out;
  if (score == 0) out.push_back("score0");
  if (score >= 100) out.push_back("score100");
  if (score >= 300) out.push_back("score300");
  if (score >= 500) out.push_back("score500");
  return out;
}

// The old values are read before the store is raised, because both flags compare against them;
// read afterwards, a new best would look like a tie. The comparison is strict: with a best of 120,
// a run of 120 sets no flag and 121 does.
Booking bookRun(qv::KeyValueStore& s, long score) {
  Booking b;
  b.score = score;
  b.previousBest = static_cast<long>(s.getNumber("score"));
  b.previousDailyBest = static_cast<long>(s.getNumber("dailyHighScore"));
  b.previousTotal = static_cast<long>(s.getNumber("totalScore"));
  b.newDailyBest = b.previousDailyBest < score;
  b.newBest = b.previousBest < score;
  s.setIfHigher("dailyHighScore", static_cast<double>(score));
  s.setIfHigher("score", static_cast<double>(score));
  b.achievements = scoreAchievements(score);
  s.increment("totalScore", static_cast<double>(score));
  return b;
}

bool showsTip(long score, double totalPlays, double showTipsFor) {
  return score < kTipBelowScore || totalPlays < showTipsFor;
}

const std::vector<ChallengeSlot>& challengeSlots() {
  // The laser entry must stay last, since chooseChallenge stores the table's size to select it.
  static const std::vector<ChallengeSlot> slots = {
      {"skimBlades", "skimBlades", &GameVars::skimBlades},
      {"dodgeRockets", "dodgeRockets", &GameVars::dodgeRockets},
      {"dodgeAnvils", "dodgeAnvils", &GameVars::dodgeAnvils},
      {"dodgeBombs", "dodgeBombs", &GameVars::dodgeBombs},
      {"goldStars", "goldStars", &GameVars::goldStars},
      {"surviveLasers", "lasersSurvived", &GameVars::lasersSurvived},
  };
  return slots;
}

long runCount(const ChallengeSlot& slot, const GameVars& vars) {
  const long n = vars.*(slot.counter);
  if (slot.counter == &GameVars::skimBlades) return std::clamp(n, 0L, 99L);
  return n;
}

int chooseChallenge(qv::KeyValueStore& s, std::optional<bool> sameDay, qv::Random& random) {
  const int count = static_cast<int>(challengeSlots().size());
  if (!s.has("chalengeNum")) s.set("chalengeNum", random.between(1, count));
  // An empty sameDay does not count as a new day, so the stored number is kept.
  if (sameDay.has_value() && !*sameDay) s.set("chalengeNum", random.between(1, count));
  if (!s.has("firstChallenge")) {
    s.set("chalengeNum", count);  // the very first challenge a player meets is the laser one
    s.set("firstChallenge", 1);
  }
  const double stored = s.getNumber("chalengeNum", count);
  // A tampered value (past 6, below 1, a fraction or true) falls back into the table.
  int n = std::isfinite(stored) ? static_cast<int>(std::clamp(std::round(stored), 1.0, static_cast<double>(count))) : count;
  // A repaired number is written back: 2.6 becomes 3, 9 becomes 6, and a value that is not finite
  // becomes 6.
  if (n != stored) s.set("chalengeNum", n);
  return n;
}

// The first kind still missing decides, so gold is hinted only once a bronze is won.
int medalHintFrame(const qv::KeyValueStore& s) {
  if (s.getNumber("wonBronzeMedals") == 0) return 1;
  if (s.getNumber("wonGoldMedals") == 0) return 2;
  for (const char* k : {"wonPlatinumMedal01", "wonPlatinumMedal02", "wonPlatinumMedal03"})
    if (s.getNumber(k) == 0) return 3;
  return 0;
}

}  // namespace quorvel
