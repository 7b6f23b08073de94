#pragma once
// The daily challenges and their medal rows.
//
// `challengeTypes`: every challenge with its four medal goals (bronze, silver, gold, platinum),
// the goal lines and how the goals are made from a row's base. `medalContainer` (MedalRow): one
// row of the game-over panel, counting a value up from the previous value to the current one;
// every goal passed completes a medal, which is stored as the challenge's stage for the day,
// added to the lifetime medal counts, reported as an achievement and celebrated on screen.
// `medalMilestone`: the rule that turns medals across the three rows into a new character.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Timers.h"
#include "engine/display/Group.h"

namespace qv {
class KeyValueStore;
class Sprite;
class Text;
}  // namespace qv

namespace quorvel {

struct App;
class HitEffects;

struct ChallengeType {
  std::string name;         // "reachScore", "megaScore", "surviveLasers" ...
  std::string description;  // the English text under the value
  std::array<double, 4> goals{};       // bronze, silver, gold, platinum
  std::array<std::string, 5> labels{}; // the goal lines; "{target}" marks the number; 5: done
  int roundedTarget = 0;    // goals rounded up to a multiple of this after the base (0: none)
  bool valueMultiplied = false;  // goals are fractions of the row's multiplier base
};

// The table, and one type by name (null when unknown).
const std::vector<ChallengeType>& challengeTypes();
const ChallengeType* challengeType(const std::string& name);

// The four goals of a row: fractions times the multiplier base (valueMultiplied), the base
// added and rounded up to the type's multiple (roundedTarget), and all ten times larger while
// the clock has been put back ("cheater").
std::array<long, 4> medalGoals(const ChallengeType& type, double from, double multiplyFrom, bool cheater);

// The medal counts of the panel's three rows against today's rewards: the store key of the
// first milestone that holds and is not yet rewarded ("wonBronzeMedals" ...), or none.
std::optional<std::string> medalMilestone(const qv::KeyValueStore& settings, int c1, int c2, int c3);

struct MedalRowConfig {
  std::string challengeType;
  long defaultVal = 0;       // shown when the row is created
  long from = 0;             // base added to each goal (types with roundedTarget)
  long last = 0;             // the value the count starts from
  double multiplyFrom = 0;   // multiplier base (types with valueMultiplied)
  std::function<long()> getCurrent;  // the value to count to; called once, at start()
  std::function<void()> whenDone;    // called once, when the count has reached it
  HitEffects* effects = nullptr;     // the shake of a medal's fireworks (not owned; may be null)
};

class MedalRow : public qv::Group {
 public:
  static constexpr double kTickMs = 10;
  static constexpr double kMedalPauseMs = 1000;  // the goal just reached stays up this long
  static constexpr double kEffectDelayMs = 500;  // a medal's stack and effect after its completion
  static constexpr int kBigStep = 3, kSmallStep = 1;
  static constexpr long kSmallChange = 20;       // a change below this counts in ones
  static constexpr double kShineMs = 1500;
  static constexpr int kShineRest = 40;          // first-frame repeats of a medal's shine
  static constexpr double kMedalStackStep = 5;   // each medal sits this far above the last
  static constexpr double kSparkleEveryMs = 200;
  static constexpr double kFireworkEveryMs = 500;
  static constexpr int kStages = 5;

  // The row at the origin; the caller positions it. Unknown types fall back to "reachScore"
  // (logged). The app is not owned and outlives the row.
  static std::shared_ptr<MedalRow> create(App& app, MedalRowConfig config);

  // Fetches the current value and counts to it; whenDone at the end. Only the first call counts.
  void start();
  struct SetValueResult {
    bool completed = false;
    long lastGoal = 0;  // the last goal reached when completed
  };
  // Completes every medal whose goal the value has reached.
  SetValueResult setValue(long value);
  void setValueText(long value);
  // Writes the goal line of medal stage + offset with a value (default: the current goal).
  void setGoal(int offset = 0);
  void setGoal(int offset, std::optional<long> value);
  // Completes the next medal with all its bookkeeping.
  void completeMedal();
  // Stops the row's timers (ticks, pause, sparkles, effects).
  void destroy();

  const std::string& type() const { return type_->name; }
  int stage() const { return stage_; }          // 1 none yet ... 5 platinum
  int medalNum() const { return medalNum_; }    // medals won today here, 0..4
  const std::array<long, 4>& goals() const { return goals_; }
  std::optional<long> currentGoal() const;
  bool sparkling() const { return sparkling_; }
  bool started() const { return started_; }
  bool done() const { return done_; }
  std::string valueText() const;
  std::string goalText() const;
  int stackSize() const;  // entries of the medal stack on screen (holder included)

  MedalRow(App& app, MedalRowConfig config, const ChallengeType& type);

 private:
  void build();
  void rebuildStack(int entries);
  void medalEffect(bool fireworks);
  void tick();
  void sparkle();
  void after(double ms, std::function<void()> fn);

  App& app_;
  MedalRowConfig config_;
  const ChallengeType* type_;
  int stage_ = 1;
  int medalNum_ = 0;
  std::array<long, 4> goals_{};
  bool sparkling_ = false;
  bool started_ = false;
  bool done_ = false;
  // The count.
  long change_ = 0, counted_ = 0, step_ = 1;
  qv::Timers::Id ticker_ = 0;
  std::shared_ptr<qv::Group> stack_;
  std::shared_ptr<qv::Text> value_, description_, goal_;
  std::shared_ptr<qv::Group> sparkles_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel
