#pragma once
// `sequences`: decides what the player faces. The authored patterns (SequenceRecord) are
// sorted into difficulty buckets once, reshuffled at the start of every run, and handed out
// one by one: the difficulty of each next pattern comes from a fixed schedule indexed by the
// player's skill, its timing is compressed as the run goes on, it is mirrored half of the
// time, and its end chains the next pattern.
//
// Long-lived (an App member): the buckets, cursors and currentSequence survive scene reloads.
// What a pattern creates belongs to the creation of the game scene that lent its stage
// (attach); detach cancels every pending step of the patterns it started, so nothing of a
// run reaches the next creation.
//
// Delays of a pattern (its steps, stars, end and next-sequence timers) run on the transition
// clock: they stand still while the hit-stop freezes transitions. Warning markers use plain
// timers.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/CallbackTarget.h"
#include "game/hazards/SequenceRecord.h"

namespace qv {
class DisplayObject;
class Group;
}  // namespace qv

namespace quorvel {

struct App;
class BladePool;
class Lasers;
class Pickups;
struct Layers;

// What one creation of the game scene lends the scheduler to make a sequence's hazards from:
// its layers and, asked each time (a pool may be gone), its blade and laser pools and its
// stars. None is owned; all outlive the attachment.
struct SequenceStageParts {
  Layers& layers;
  std::function<BladePool*()> bladePool;
  std::function<Lasers*()> laserPool;
  std::function<Pickups*()> pickups;
};

// A hazard the scheduler created: the display object its steps move and rotate (held weakly:
// a hazard that is gone is skipped), and its protocol. Empty operations do nothing.
struct SequenceHazard {
  std::weak_ptr<qv::DisplayObject> object;
  std::function<void()> sleep, turnOn, turnOff;
  std::function<void(double angleDegrees)> fire;
  bool exists() const;
};

// Builds one hazard from its (already mirrored and sped-up) entry, placed at its start and put
// into the given layer (not owned). An empty object means it could not be made.
using HazardCreator = std::function<SequenceHazard(const HazardEntry& entry, qv::Group& layer)>;
// Creates one star from its entry (delay already served).
using PickupCreator = std::function<void(const PickupEntry& entry)>;

class Sequences {
 public:
  static constexpr int kScheduleLength = 48;
  static constexpr int kSkillRows = 4;
  // The difficulty of sequence `sequenceNumber` (1..48) for skill 1..4.
  static int scheduledDifficulty(int playerSkill, int sequenceNumber);
  // fastest + (slowest - fastest) * clamp((toTime - n) / toTime, 0, 1).
  static double timeMultiplierFor(int sequenceNumber, double fastest, double slowest,
                                  double sequencesToGetToTime);
  // The difficulties 1..7 in the order the schedule row of this skill first names them (those
  // it never names last, by number): a missing difficulty falls back along this order.
  static std::vector<int> scheduleOrder(int playerSkill);

  explicit Sequences(App& app);
  ~Sequences();
  Sequences(const Sequences&) = delete;
  Sequences& operator=(const Sequences&) = delete;

  // Builds the buckets from the tuning table's sequenceData, once: later calls do nothing.
  // A list that does not load is logged and the built-in list is used instead.
  void init();
  // Builds the buckets from this list now. A list that does not load (a faulty field, or a
  // record past SequenceBounds) is refused with its reason, logged and kept for the state
  // dump; the last good list stays in force (the built-in list when none loaded yet).
  void loadRecords(const nlohmann::json& list);
  // Why the last list was refused; empty when it loaded.
  const std::string& refusedReason() const { return refused_; }

  // The creation of the game scene lends its foreground layer (warnings and hazards go there);
  // detach (its teardown) cancels every pending step of the patterns started meanwhile and
  // leaves the scheduler idle.
  void attach(std::shared_ptr<qv::Group> foreground);
  void detach();
  // The same for a creation of the game scene, installing the makers of its pools (blades,
  // launchers, lasers), of anvils and bombs, and of its stars (SequenceStage.cpp). The scene
  // must outlive the attachment: its teardown calls detach.
  void attach(const SequenceStageParts& scene);
  // The makers of each kind of hazard and of stars. The scene installs them with its pools;
  // a kind without a maker is logged and skipped.
  void setCreator(HazardKind kind, HazardCreator creator);
  void setPickupCreator(PickupCreator creator);

  // Run start (after currentSequence = 0): every bucket reshuffled, every cursor back to 0.
  void shuffleSequences();
  // Advances the cursor of that difficulty, wrapping to 1 after the bucket's last entry.
  int getIndividualSequence(int difficulty);
  // Starts the next pattern. Refused ("NOPE", false) while one is active unless forced.
  bool getSequence(bool force = false);
  // The continue's step back: currentSequence - 10, at least 1 (never raised).
  void stepBack();

  int currentSequence = 0;  // patterns started in this run; the scene resets it
  // Patterns playing now (forced successors overlap their predecessors) and the hazards they
  // hold. A forced start of the chain past SequenceBounds::kMaxPatternsAtOnce waits for the
  // next pattern to end; hazards past kMaxHazardsAlive are not made.
  int patternsRunning() const { return patternsRunning_; }
  int hazardsAlive() const { return hazardsAlive_; }
  bool sequenceActive() const { return sequenceActive_; }
  double timeMultiplier() const { return timeMultiplier_; }

  // What is being played (for the runner's state dump and the pattern report).
  struct Playing {
    int difficulty = 0;
    int record = 0;  // 1-based place in the list, 0 before the first pattern
    std::string name;
    bool mirrored = false;
    std::optional<double> yOverride;
  };
  const Playing& playing() const { return playing_; }
  nlohmann::json state() const;

  // The loaded records, in data order, and the pattern every slot plays instead (toTest).
  const std::vector<SequenceRecord>& records() const { return records_; }
  const SequenceRecord* testRecord() const;
  // Plays only this record (1-based place), as toTest does; 0 restores the buckets' records.
  void setTestRecord(int recordNumber);
  int bucketCount() const { return bucketCount_; }
  std::size_t bucketSize(int difficulty) const;

  // Plays one record now with this mirror flag and vertical override (draws them when
  // absent). Used by getSequence; public so a single pattern can be tried out.
  void playRecord(const SequenceRecord& record, std::optional<bool> mirror = {},
                  std::optional<double> yOverride = {});

  // The copy of a record as it is played: mirrored, moved to the override, sped up (endAt
  // too, so the next pattern overlaps this one as authored). A record without hazards comes
  // back as authored.
  static SequenceRecord transformed(const SequenceRecord& record, bool mirrored,
                                    std::optional<double> yOverride, double timeMultiplier,
                                    double screenWidth);

 private:
  struct Bucket {
    std::vector<int> entries;  // indexes into records_
    int cursor = 0;
  };
  Bucket* bucket(int difficulty);
  int difficultyFor(int sequenceNumber);
  void play(const SequenceRecord& record, int difficulty, std::optional<bool> mirror,
            std::optional<double> yOverride);
  void runSteps(const SequenceHazard& hazard, const HazardEntry& entry);
  void showWarning(const HazardEntry& entry);
  void after(double ms, std::function<void()> fn);  // on the transition clock, cancelled by detach
  qv::CallbackTarget workTarget() const;

  App& app_;
  bool built_ = false;
  std::vector<SequenceRecord> records_;
  std::map<int, Bucket> buckets_;  // key: difficulty
  int bucketCount_ = 0;
  int testRecord_ = -1;  // index into records_ chosen by setTestRecord, -1 for none
  int dataTest_ = -1;    // the first record with toTest, -1 for none
  bool sequenceActive_ = false;
  int patternsRunning_ = 0;
  int hazardsAlive_ = 0;
  bool startWhenOneEnds_ = false;  // a start was held back: too many patterns at once
  std::string refused_;
  double timeMultiplier_ = 1;
  Playing playing_;
  std::weak_ptr<qv::Group> foreground_;
  std::shared_ptr<int> stage_;  // the key of the attached creation's pending work
  std::map<HazardKind, HazardCreator> creators_;
  PickupCreator pickupCreator_;
};

}  // namespace quorvel
