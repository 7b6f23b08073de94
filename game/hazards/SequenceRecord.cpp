/*
 * Turns a JSON list of patterns into typed records, or into one error message and no records. Each
 * record is read from the outside in: its hazards with their start, warning and steps, then its
 * pickups and its own settings. One Reader serves the whole load and writes the first fault, with
 * its path, into the error of the result. After a fault the read functions fill in defaults and
 * carry on until a loop notices it, so what they return counts only while the Reader has not
 * failed.
 */
#include "game/hazards/SequenceRecord.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

using nlohmann::json;

const char* hazardKindName(HazardKind kind) {
  switch (kind) {
    case HazardKind::Blade: return "blade";
    case HazardKind::Laser: return "laser";
    case HazardKind::Bomb: return "bomb";
    case HazardKind::Anvil: return "anvil";
  }
  return "?";
}

namespace {

// Positions, angles and speeds past this are not a pattern but a broken file.
constexpr double kMaxMagnitude = 100000;
// Ten minutes.
constexpr double kMaxTimeMs = 600000;

// Reads fields of one JSON object, remembering the first fault with its path.
class Reader {
 public:
  // Holds a reference to the caller's error text, so an error already in it counts as a failure
  // and blocks later ones.
  Reader(const ExprGeometry& g, std::string& error) : g_(g), error_(error) {}

  bool failed() const { return !error_.empty(); }
  void fail(const std::string& path, const std::string& what) {
    if (error_.empty()) error_ = path + ": " + what;
  }

  // A number, or a text expression of the geometry.
  std::optional<double> number(const json& obj, const char* key, const std::string& path,
                               bool required, double low = -kMaxMagnitude,
                               double high = kMaxMagnitude) {
    // A null value is treated like a missing key. An empty result can therefore mean absent or
    // faulty; failed() tells them apart.
    auto it = obj.find(key);
    std::string at = path + "." + key;
    if (it == obj.end() || it->is_null()) {
      if (required) fail(at, "is missing");
      return std::nullopt;
    }
    return numberAt(*it, at, low, high);
  }

  std::optional<double> numberAt(const json& value, const std::string& at,
                                 double low = -kMaxMagnitude, double high = kMaxMagnitude) {
    double v = 0;
    if (value.is_number()) {
      v = value.get<double>();
    } else if (value.is_string()) {
      // With W = 320 the text "W - 50" becomes 270. The limits are applied to this result, so an
      // expression gets no more room than a plain number.
      ExprResult r = evaluateExpression(value.get_ref<const std::string&>(), g_);
      if (!r.value) {
        fail(at, r.error);
        return std::nullopt;
      }
      v = *r.value;
    } else {
      fail(at, "is neither a number nor an expression");
      return std::nullopt;
    }
    // The finite test is needed beside the limits, because NaN compares false with both of them
    // and would pass.
    if (!std::isfinite(v) || v < low || v > high) {
      fail(at, "is out of range");
      return std::nullopt;
    }
    return v;
  }

  // A missing or null flag is false, but a value of another type, such as 1 or "true", is a fault
  // and not a guess.
  bool flag(const json& obj, const char* key, const std::string& path) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return false;
    if (!it->is_boolean()) {
      fail(path + "." + key, "is not true or false");
      return false;
    }
    return it->get<bool>();
  }

  std::optional<int> whole(const json& obj, const char* key, const std::string& path,
                           bool required, int low, int high) {
    auto it = obj.find(key);
    std::string at = path + "." + key;
    if (it == obj.end() || it->is_null()) {
      if (required) fail(at, "is missing");
      return std::nullopt;
    }
    // Only numbers stored as integers pass: 2.0 and the text "2" are refused. The comparison is
    // made in long long, before the value is narrowed to int.
    if (!it->is_number_integer() || it->get<long long>() < low || it->get<long long>() > high) {
      fail(at, "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
      return std::nullopt;
    }
    return static_cast<int>(it->get<long long>());
  }

  // Answers a pointer into the JSON document, so it is good only while that document exists
  // unchanged. Null means absent or of the wrong type; only the second is a fault when the field
  // is optional.
  const json* object(const json& obj, const char* key, const std::string& path, bool required) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
      if (required) fail(path + "." + key, "is missing");
      return nullptr;
    }
    if (!it->is_object()) {
      fail(path + "." + key, "is not a record");
      return nullptr;
    }
    return &*it;
  }

  const json* list(const json& obj, const char* key, const std::string& path, bool required) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
      if (required) fail(path + "." + key, "is missing");
      return nullptr;
    }
    if (!it->is_array()) {
      fail(path + "." + key, "is not a list");
      return nullptr;
    }
    return &*it;
  }

 private:
  const ExprGeometry& g_;
  std::string& error_;
};

// A list longer than `most` is refused before any of it is read: a record of 15,000 blades
// costs no more to refuse than one of 41.
bool withinBound(Reader& rd, const json& list, std::size_t most, const std::string& at,
                 const char* what, const char* whose) {
  // A list of exactly the limit is still accepted.
  if (list.size() <= most) return true;
  rd.fail(at, std::to_string(list.size()) + " " + what + ", more than the " + std::to_string(most) +
                  " " + whose);
  return false;
}

// Which fields are read depends on the kind, so a field that belongs to another kind is ignored
// without a fault. The value_or defaults of required fields only let reading continue; the fault
// is already noted.
HazardStart readStart(Reader& rd, const json& s, HazardKind kind, const std::string& at) {
  HazardStart st;
  st.x = rd.number(s, "x", at, true).value_or(0);
  if (kind != HazardKind::Anvil) st.y = rd.number(s, "y", at, true).value_or(0);
  switch (kind) {
    case HazardKind::Blade:
      if (auto d = rd.whole(s, "dir", at, false, -1, 1)) {
        // The range from -1 to 1 lets 0 through, so it is refused separately.
        if (*d == 0) rd.fail(at + ".dir", "is neither 1 nor -1");
        st.dir = *d;
      }
      st.scale = rd.number(s, "scale", at, false, 0.05, 5).value_or(1);
      st.arm = rd.whole(s, "arm", at, false, 0, 3).value_or(0);
      st.armAngle = rd.number(s, "armAngle", at, false).value_or(0);
      st.isRag = rd.flag(s, "isRag", at);
      // Comes after the scale has been read, so a scale out of range is still refused for a
      // launcher.
      if (st.arm == 3) st.scale = 1;  // a launcher is always full size
      break;
    case HazardKind::Laser:
      st.rotation = rd.number(s, "rotation", at, false).value_or(0);
      break;
    case HazardKind::Bomb:
      // A bomb must state its rotation and speed, while a laser without a rotation gets 0.
      st.rotation = rd.number(s, "rotation", at, true).value_or(0);
      st.speed = rd.number(s, "speed", at, true, 0, 5000).value_or(0);
      break;
    case HazardKind::Anvil:
      st.y = -200;  // an anvil always hangs just above the screen
      break;
  }
  return st;
}

std::optional<SequenceWarning> readWarning(Reader& rd, const json& h, const std::string& at) {
  // A hazard without a warning is valid. A warning that is there must have x and y; its delay
  // stays empty when not given.
  const json* w = rd.object(h, "warning", at, false);
  if (!w) return std::nullopt;
  std::string wat = at + ".warning";
  SequenceWarning warning;
  warning.x = rd.number(*w, "x", wat, true).value_or(0);
  warning.y = rd.number(*w, "y", wat, true).value_or(0);
  warning.delay = rd.number(*w, "delay", wat, false, 0, kMaxTimeMs);
  warning.isAnvil = rd.flag(*w, "isAnvil", wat);
  if (const json* arrows = rd.list(*w, "arrows", wat, false);
      arrows && withinBound(rd, *arrows, SequenceBounds::kMaxArrowsPerWarning, wat + ".arrows",
                            "arrows", "a warning may have")) {
    for (std::size_t i = 0; i < arrows->size() && !rd.failed(); ++i) {
      // Paths count from 1, so the first arrow is reported as arrows[1]. The loop ends at the
      // first bad one.
      if (auto a = rd.numberAt((*arrows)[i], wat + ".arrows[" + std::to_string(i + 1) + "]"))
        warning.arrows.push_back(*a);
    }
  }
  return warning;
}

SequenceStep readStep(Reader& rd, const json& p, const std::string& at) {
  SequenceStep step;
  // Only the time is required. The other numbers stay optional in the step, so that "not given"
  // remains different from 0: a fire of 0 is still a shot and is counted as one by checkOverlap.
  step.time = rd.number(p, "time", at, true, 0, kMaxTimeMs).value_or(0);
  step.x = rd.number(p, "x", at, false);
  step.y = rd.number(p, "y", at, false);
  step.rotation = rd.number(p, "rotation", at, false);
  step.fire = rd.number(p, "fire", at, false);
  step.turnOn = rd.flag(p, "turnOn", at);
  step.turnOff = rd.flag(p, "turnOff", at);
  return step;
}

HazardEntry readHazard(Reader& rd, const json& h, const std::string& at) {
  HazardEntry entry;
  if (!h.is_object()) {
    rd.fail(at, "is not a record");
    return entry;
  }
  // The kind flags are tested in this order: laser, bomb, anvil; none is a blade.
  bool laser = rd.flag(h, "isLaser", at), bomb = rd.flag(h, "isBomb", at),
       anvil = rd.flag(h, "isAnvil", at);
  entry.kind = laser ? HazardKind::Laser
               : bomb ? HazardKind::Bomb
               : anvil ? HazardKind::Anvil
                       : HazardKind::Blade;
  // The kind has to be known by now, because readStart picks its fields by it.
  if (const json* s = rd.object(h, "start", at, true)) entry.start = readStart(rd, *s, entry.kind, at + ".start");
  entry.warning = readWarning(rd, h, at);
  if (const json* steps = rd.list(h, "positions", at, true);
      steps && withinBound(rd, *steps, SequenceBounds::kMaxStepsPerHazard, at + ".positions",
                           "steps", "a hazard may have")) {
    for (std::size_t i = 0; i < steps->size() && !rd.failed(); ++i) {
      std::string sat = at + ".positions[" + std::to_string(i + 1) + "]";
      if (!(*steps)[i].is_object()) rd.fail(sat, "is not a record");
      else entry.positions.push_back(readStep(rd, (*steps)[i], sat));
    }
  }
  return entry;
}

PickupEntry readPickup(Reader& rd, const json& p, const std::string& at) {
  PickupEntry pickup;
  if (!p.is_object()) {
    rd.fail(at, "is not a record");
    return pickup;
  }
  pickup.delay = rd.number(p, "delay", at, false, 0, kMaxTimeMs);
  // Life must be given and be at least 1 ms; the delay may be left out, and checkOverlap then
  // counts it as 1 ms.
  pickup.life = rd.number(p, "life", at, true, 1, kMaxTimeMs).value_or(1);
  pickup.score = rd.whole(p, "score", at, true, 1, 3).value_or(1);
  pickup.x = rd.number(p, "x", at, true).value_or(0);
  pickup.y = rd.number(p, "y", at, true).value_or(0);
  return pickup;
}

// A record with endAt starts its successor while it still plays: how many of its plays can run
// at once, and what they hold together, is bounded too. Times as authored: a play is never
// longer than that (the speed-up only shortens it).
void checkOverlap(Reader& rd, const SequenceRecord& record, const std::string& at) {
  // The steps of one hazard follow each other and are added up, while hazards and pickups run side
  // by side, so the longest of them gives the length of the pattern.
  double length = 0;
  std::size_t poolBlades = 0;
  for (const HazardEntry& h : record.blades) {
    double span = 0;
    for (const SequenceStep& s : h.positions) {
      span += s.time;
      // A blade with two firing steps counts as three blades of the pool: itself and its two
      // shots.
      if (s.fire) ++poolBlades;  // each rocket is a blade of the pool
    }
    length = std::max(length, span);
    if (h.kind == HazardKind::Blade) ++poolBlades;
  }
  for (const PickupEntry& p : record.pickups) length = std::max(length, p.delay.value_or(1) + p.life);
  // A pattern of 4900 ms with endAt 1000 gives 5000 / 1000 = 5 plays at once; at 5000 ms it would
  // be ceil(5.1) = 6. Without endAt there is one play. endAt was read with a lower limit of 1, so
  // the division never meets 0.
  const double plays = record.endAt ? std::ceil((length + 100) / *record.endAt) : 1;
  if (plays > SequenceBounds::kMaxPatternsAtOnce) {
    rd.fail(at + ".endAt", "starts the next pattern every " + std::to_string(std::lround(*record.endAt)) +
                               " ms of a " + std::to_string(std::lround(length + 100)) + " ms pattern: " +
                               std::to_string(std::lround(plays)) + " patterns at once, more than the " +
                               std::to_string(SequenceBounds::kMaxPatternsAtOnce) + " that may run together");
    return;
  }
  const auto copies = static_cast<std::size_t>(plays);
  // Both totals are multiplied by the plays: 10 hazards in 5 plays are 50 alive together. The pool
  // is looked at only when the number of hazards is within its limit.
  if (record.blades.size() * copies > SequenceBounds::kMaxHazardsAlive)
    rd.fail(at + ": blades", std::to_string(record.blades.size() * copies) +
                                 " hazards alive at once, more than the " +
                                 std::to_string(SequenceBounds::kMaxHazardsAlive) + " that may be");
  else if (poolBlades * copies > SequenceBounds::kMaxPoolBlades)
    rd.fail(at + ": blades", std::to_string(poolBlades * copies) +
                                 " blades of the pool at once, more than the " +
                                 std::to_string(SequenceBounds::kMaxPoolBlades) + " it lends");
}

SequenceRecord readRecord(Reader& rd, const json& r, int number) {
  SequenceRecord record;
  record.number = number;
  std::string at = "record " + std::to_string(number);
  if (!r.is_object()) {
    rd.fail(at, "is not a record");
    return record;
  }
  // A name that is missing or not a text is passed over without a fault.
  if (auto n = r.find("name"); n != r.end() && n->is_string()) {
    record.name = n->get<std::string>();
    // Only a label for the log and the state dump: a long one is cut, not refused.
    if (record.name.size() > SequenceBounds::kMaxNameLength) {
      // Steps back over UTF-8 continuation bytes (binary 10xxxxxx) so that no character is split.
      // If a two-byte character has its second byte at the limit, the cut moves one back and the
      // whole character is dropped.
      std::size_t cut = SequenceBounds::kMaxNameLength;
      while (cut > 0 && (static_cast<unsigned char>(record.name[cut]) & 0xC0) == 0x80) --cut;
      record.name.resize(cut);
    }
  }
  record.difficulty = rd.whole(r, "difficulty", at, true, 1, 7).value_or(1);
  // Hazards and pickups are both optional lists. Each is checked for length first, then read until
  // its end or the first fault.
  if (const json* blades = rd.list(r, "blades", at, false);
      blades && withinBound(rd, *blades, SequenceBounds::kMaxHazardsPerRecord, at + ": blades",
                            "hazards", "a pattern may have"))
    for (std::size_t i = 0; i < blades->size() && !rd.failed(); ++i)
      record.blades.push_back(readHazard(rd, (*blades)[i], at + ": blades[" + std::to_string(i + 1) + "]"));
  if (const json* pickups = rd.list(r, "pickups", at, false);
      pickups && withinBound(rd, *pickups, SequenceBounds::kMaxPickupsPerRecord, at + ": pickups",
                             "stars", "a pattern may have"))
    for (std::size_t i = 0; i < pickups->size() && !rd.failed(); ++i)
      record.pickups.push_back(readPickup(rd, (*pickups)[i], at + ": pickups[" + std::to_string(i + 1) + "]"));
  if (const json* range = rd.list(r, "randomiseY", at, false)) {
    if (range->size() != 2) {
      rd.fail(at + ".randomiseY", "is not a pair of low and high");
    } else {
      auto lo = rd.numberAt((*range)[0], at + ".randomiseY[1]");
      auto hi = rd.numberAt((*range)[1], at + ".randomiseY[2]");
      // The range is stored only when both ends were read; otherwise it stays unset and the fault
      // is already noted.
      if (lo && hi) record.randomiseY = std::make_pair(*lo, *hi);
    }
  }
  record.endAt = rd.number(r, "endAt", at, false, 1, kMaxTimeMs);
  record.toTest = rd.flag(r, "toTest", at);
  // The overlap is worked out only from a record read without fault, since defaults filled in
  // after one would give meaningless totals.
  if (!rd.failed()) checkOverlap(rd, record, at);
  return record;
}

}  // namespace

// All or nothing: one bad record makes the whole load fail. An empty list is no error and gives no
// records.
SequenceLoad loadSequenceRecords(const json& list, const ExprGeometry& geometry) {
  SequenceLoad load;
  if (!list.is_array()) {
    load.error = "the sequence data is not a list";
    return load;
  }
  // The Reader writes straight into load.error, which is how the loop below and the final check
  // learn of a fault.
  Reader rd(geometry, load.error);
  if (list.size() > SequenceBounds::kMaxRecords) {
    load.error = "the sequence data has " + std::to_string(list.size()) + " records, more than the " +
                 std::to_string(SequenceBounds::kMaxRecords) + " it may have";
    return load;
  }
  for (std::size_t i = 0; i < list.size() && !rd.failed(); ++i)
    load.records.push_back(readRecord(rd, list[i], static_cast<int>(i + 1)));
  // Removes the records read before the fault, and the partly filled one that caused it, so a
  // caller cannot play half a list.
  if (!load.ok()) load.records.clear();
  return load;
}

}  // namespace quorvel
