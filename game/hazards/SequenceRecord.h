#pragma once
// One authored pattern of hazards and stars, as the scheduler plays it: the JSON records of
// data/sequences.json (or of a downloaded tuning set) with every expression evaluated for the
// device's geometry. Positions in content units (y down), angles in degrees (0 right, 90 down),
// times in ms as authored (the scheduler speeds them up per play).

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

struct SequenceLoad {
  std::vector<SequenceRecord> records;
  std::string error;  // empty when every record loaded; otherwise the first fault, by place
  bool ok() const { return error.empty(); }
};

// Reads a list of JSON records, evaluating every number-or-expression field with the
// geometry. All or nothing: the first faulty record or field makes the whole list refused,
// named by place ("record 12: blades[2].positions[3].x: unknown name 'Z' at 1").
SequenceLoad loadSequenceRecords(const nlohmann::json& list, const ExprGeometry& geometry);

}  // namespace quorvel
