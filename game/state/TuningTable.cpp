/*
 * Holds one table of tuning keys and derives from it both the default settings and the checks on
 * new values. tuningDefaults walks the whole table to build a JSON object, while checkTuningValue
 * looks up a single key and tests the value by the kind of its entry. Sequence lists are the
 * exception: their rules come from the sequence reader and a count per difficulty, not from the
 * table's bounds. The checks answer with a reason, and an empty optional means the value is
 * accepted.
 */
#include "game/state/TuningTable.h"

#include "game/hazards/SequenceRecord.h"

#include <array>
#include <cmath>

namespace quorvel {

using nlohmann::json;

const std::vector<TuningEntry>& tuningEntries() {
  using K = TuningKind;
  // Built once, on the first call, and never changed afterwards, so the pointers that
  // findTuningEntry hands out stay valid.
  static const std::vector<TuningEntry> entries = {
      {"settingsVersion", K::Number, 5, 0, 1e9},
      {"bounceFrames", K::Number, 14, 0, 600},
      {"swipeFrames", K::Number, 22, 0, 600},
      {"maxDis", K::Number, 200, 0, 10000},
      {"allScreen", K::Flag, 1, 0, 1},
      {"grav", K::Gravity, 38, -1000, 1000},
      {"m", K::Number, 3.8, 0, 100},
      {"speedMultiplier", K::Number, 10, 0, 1000},
      {"minPower", K::Number, 130, 0, 100000},
      {"maxPower", K::Number, 230, 0, 100000},
      {"swipeMultiplier", K::Number, 1.6, 0, 100},
      {"swipeMultiplierIPAD", K::Number, 2, 0, 100},
      {"randomXSpeed", K::Number, 50, 0, 10000},
      {"minYPower", K::Number, 85, 0, 100000},
      {"maxYPower", K::Number, 500, 0, 100000},
      {"firstTouchYPower", K::Number, 500, 0, 100000},
      {"yHitArea", K::Number, -20, -1000, 1000},
      {"gravityStart", K::Number, 1.2, 0, 100},
      {"gravIncreasePerHit", K::Number, 0.005, 0, 10},
      {"canShowExtraLifeAt", K::Number, 2, 0, 1e9},
      {"extraLifeHighScoreAmount", K::Number, 0.4, 0, 100},
      {"continueScoreMax", K::Number, 200, 0, 1e9},
      {"sequenceData", K::SequenceList, 0, 0, 0},
      {"fastestTime", K::Number, 0.65, 0.01, 100},
      {"slowestTime", K::Number, 0.9, 0.01, 100},
      {"sequencesToGetToTime", K::Number, 30, 1, 1e6},
      {"delayUntilNextSequence", K::Number, 5, 0, 1e6},
      {"colorChangeTime", K::Number, 1000, 0, 1e6},
      {"multiplierCount", K::Number, 2, 0, 100},
      {"notchHeight", K::Number, 35, 0, 1000},
      {"perPoint", K::Number, 0.1, 0, 100},
      {"maxPerPickup", K::Number, 0.5, 0, 100},
      {"multiplierSafeTime", K::Number, 800, 0, 1e6},
      {"multiplierLoss", K::Number, 0.999, 0, 1},
      {"offAlpha", K::Number, 0.1, 0, 1},
      {"onAlpha", K::Number, 1, 0, 1},
      {"defaultScoreToReach", K::Number, 30, 0, 1e9},
      {"maxScoreToReach", K::Number, 250, 0, 1e9},
      {"iPadMultiplier", K::Number, 0.9, 0, 100},
      {"adMulpableFrequency", K::Number, 5, 0, 1e6},
      {"maxFreeMulpables", K::Number, 4, 0, 1e6},
      {"showTipsFor", K::Number, 10, 0, 1e9},
      {"showTipsAtStartCount", K::Number, 20, 0, 1e9},
  };
  return entries;
}

const TuningEntry* findTuningEntry(const std::string& key) {
  for (const auto& e : tuningEntries())
    if (key == e.key) return &e;
  return nullptr;
}

json tuningDefaults(const json& builtInSequences) {
  json t = json::object();
  for (const auto& e : tuningEntries()) {
    switch (e.kind) {
      case TuningKind::Number: t[e.key] = e.defaultValue; break;
      case TuningKind::Flag: t[e.key] = e.defaultValue != 0; break;
      case TuningKind::Gravity: t[e.key] = {{"x", 0}, {"y", e.defaultValue}}; break;
      case TuningKind::SequenceList:
        // A built-in list that is not an array becomes an empty one, which checkSequenceList would
        // refuse because difficulty 1 is missing.
        t[e.key] = builtInSequences.is_array() ? builtInSequences : json::array();
        break;
    }
  }
  // Whole numbers stay whole in the stored file ("bounceFrames":14, not 14.0), the members of
  // a record such as grav included.
  auto whole = [](json& v) {
    // 14.0 equals its floor and becomes 14, while 3.8 stays a float. The 1e15 limit keeps the cast
    // well inside the range of long long and of the whole numbers a double holds exactly.
    if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>() &&
        std::abs(v.get<double>()) < 1e15)
      v = static_cast<long long>(v.get<double>());
  };
  // Only direct members and the members of records are visited; the sequence list is an array, so
  // its numbers keep the form they came in.
  for (auto& [k, v] : t.items()) {
    whole(v);
    if (v.is_object())
      for (auto& [member, m] : v.items()) whole(m);
  }
  return t;
}

static bool finiteNumber(const json& v) {
  // The type test must come first, since get<double>() throws on a string or a list.
  return v.is_number() && std::isfinite(v.get<double>());
}

std::optional<std::string> checkSequenceList(const json& list, const ExprGeometry& geometry) {
  if (!list.is_array()) return "is not a list";
  SequenceLoad load = loadSequenceRecords(list, geometry);
  if (!load.ok()) return load.error;
  // Indexed by the difficulty itself, so slot 0 exists but is not looked at below.
  std::array<int, 8> perDifficulty{};
  for (const SequenceRecord& r : load.records) ++perDifficulty[static_cast<std::size_t>(r.difficulty)];
  for (int d = 1; d <= 7; ++d)
    if (perDifficulty[static_cast<std::size_t>(d)] == 0) return "difficulty " + std::to_string(d) + " is missing";
  return std::nullopt;
}

std::optional<std::string> checkTuningValue(const std::string& key, const json& value,
                                            const ExprGeometry& geometry) {
  const TuningEntry* e = findTuningEntry(key);
  if (!e) return std::nullopt;  // unknown members are kept as they come
  switch (e->kind) {
    case TuningKind::Number:
      if (!finiteNumber(value)) return "is not a number";
      // Both ends are allowed: bounceFrames accepts 0 and 600 but refuses 601.
      if (value.get<double>() < e->low || value.get<double>() > e->high) return "is out of range";
      return std::nullopt;
    case TuningKind::Flag:
      if (!value.is_boolean()) return "is not true or false";
      return std::nullopt;
    case TuningKind::Gravity: {
      if (!value.is_object()) return "is not a record";
      // Both axes share the entry's bounds, -1000 to 1000 for grav. Other members of the record
      // are not looked at.
      for (const char* c : {"x", "y"}) {
        auto it = value.find(c);
        if (it == value.end() || !finiteNumber(*it)) return std::string("has no number ") + c;
        if (it->get<double>() < e->low || it->get<double>() > e->high) return "is out of range";
      }
      return std::nullopt;
    }
    case TuningKind::SequenceList:
      return checkSequenceList(value, geometry);
  }
  return std::nullopt;
}

}  // namespace quorvel
