#pragma once
// The tuning values: every key with its default and the bounds a new value must respect.
// A set from the stored file or the server that breaks these rules is refused whole, so a bad
// download can never leave the game with a broken value.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/hazards/SequenceExpr.h"

namespace quorvel {

enum class TuningKind { Number, Flag, Gravity, SequenceList };

struct TuningEntry {
  const char* key;
  TuningKind kind;
  double defaultValue;  // numbers and flags (0/1); grav uses defaultValue as its y
  double low;           // sane bounds for numbers (inclusive)
  double high;
};

// Every tuning key in table order.
const std::vector<TuningEntry>& tuningEntries();
const TuningEntry* findTuningEntry(const std::string& key);

// The defaults as a JSON object (sequenceData from the built-in list given).
nlohmann::json tuningDefaults(const nlohmann::json& builtInSequences);

// Checks one member of a deciphered set against its entry. Unknown keys are accepted as they
// are. Answers the reason when the value is refused. A sequence list is read with the
// device's geometry (its expressions are evaluated with it).
std::optional<std::string> checkTuningValue(const std::string& key, const nlohmann::json& value,
                                            const ExprGeometry& geometry = {});

// A sequence list the scheduler can play: read whole by the scheduler's own reader (every
// field, every bound of SequenceBounds), and no difficulty from 1 to 7 left empty. So a set
// whose sequences the scheduler would refuse is never applied.
std::optional<std::string> checkSequenceList(const nlohmann::json& list,
                                             const ExprGeometry& geometry = {});

}  // namespace quorvel
