#pragma once
// One authored pattern of hazards and stars, as the scheduler plays it: the JSON records of
// data/sequences.json (or of a downloaded tuning set) with every expression evaluated for the
// device's geometry. Positions in content units (y down), angles in degrees (0 right, 90 down),
// times in ms as authored (the scheduler speeds them up per play).

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/hazards/SequenceExpr.h"

namespace quorvel {

enum class HazardKind { Blade, Laser, Bomb, Anvil };
const char* hazardKindName(HazardKind kind);  // "blade", "laser", "bomb", "anvil"

// Placement and configuration at creation; each kind reads its own fields.
struct HazardStart {
  double x = 0, y = 0;
  // Blades: spin sense (1 clockwise), size, arm (0 none, 1 long, 2 short, 3 rocket launcher),
  // the direction the arm reaches out from the hub, and the soft buffing wheel.
  int dir = 1;
  double scale = 1;
  int arm = 0;
  double armAngle = 0;
  bool isRag = false;
  // Lasers: the beam's direction. Bombs: the launch direction and speed (units per second).
  double rotation = 0;
  double speed = 0;
};

// The flashing marker that announces a hazard.
struct SequenceWarning {
  double x = 0, y = 0;
  std::optional<double> delay;  // ms from the pattern's start; 1 when absent
  std::vector<double> arrows;   // one arrow per direction, degrees
  bool isAnvil = false;         // the anvil's arrow sprite
};

// One step of a hazard's timeline. Absent targets keep their value; time alone holds still.
struct SequenceStep {
  double time = 0;  // ms
  std::optional<double> x, y, rotation;
  std::optional<double> fire;  // launch angle, degrees
  bool turnOn = false, turnOff = false;
};

struct HazardEntry {
  HazardKind kind = HazardKind::Blade;
  HazardStart start;
  std::optional<SequenceWarning> warning;
  std::vector<SequenceStep> positions;
};

struct PickupEntry {
  std::optional<double> delay;  // ms; 1 when absent, 0 allowed
  double life = 0;              // ms
  int score = 1;                // 1, 2 or 3
  double x = 0, y = 0;
};

struct SequenceRecord {
  int number = 0;      // 1-based place in the list, for logs and the state dump
  std::string name;    // the designer's label, may be empty
  int difficulty = 1;  // 1..7
  std::vector<HazardEntry> blades;
  std::vector<PickupEntry> pickups;
  std::optional<std::pair<double, double>> randomiseY;  // low, high
  std::optional<double> endAt;                          // ms, never sped up
  bool toTest = false;
};

// What one record may ask for. The authored list never comes near these (its largest record has
// 5 hazards, 5 stars, 7 steps to a hazard, 1 arrow to a warning, 8 blades of the pool counting
// the rockets it fires, and its shortest endAt lets at most 3 patterns run at once); a record
// past them is not level design but a file that would stall the physics step for minutes.
// Each bound leaves the designers several times the room they use.
struct SequenceBounds {
  static constexpr std::size_t kMaxRecords = 1000;          // the list holds 61
  static constexpr std::size_t kMaxHazardsPerRecord = 40;   // authored: 5
  static constexpr std::size_t kMaxPickupsPerRecord = 40;   // authored: 5
  static constexpr std::size_t kMaxStepsPerHazard = 64;     // authored: 7
  static constexpr std::size_t kMaxArrowsPerWarning = 16;   // authored: 1
  // Patterns of one record running at once: a record with endAt starts its successor while it
  // still plays, so ceil((length + 100) / endAt) copies of it can overlap. Authored: 3.
  static constexpr int kMaxPatternsAtOnce = 8;
  // Hazards alive at once from one record's overlapping plays. Authored: 10.
  static constexpr std::size_t kMaxHazardsAlive = 80;
  // Blades taken from the pool at once (blades and launchers, and one more for every rocket
  // fired) by one record's overlapping plays. Authored: 16. The pool itself stops growing at
  // BladePool::kMaxBlades.
  static constexpr std::size_t kMaxPoolBlades = 96;
  static constexpr std::size_t kMaxNameLength = 200;  // the designer's label; authored: 21
};

struct SequenceLoad {
  std::vector<SequenceRecord> records;
  std::string error;  // empty when every record loaded; otherwise the first fault, by place
  bool ok() const { return error.empty(); }
};

// Reads a list of JSON records, evaluating every number-or-expression field with the
// geometry. All or nothing: the first faulty record or field makes the whole list refused,
// named by place ("record 12: blades[2].positions[3].x: unknown name 'Z' at 1"); so does a
// record past SequenceBounds ("record 3: blades: 15000 hazards, more than the 40 ...").
SequenceLoad loadSequenceRecords(const nlohmann::json& list, const ExprGeometry& geometry);

}  // namespace quorvel
