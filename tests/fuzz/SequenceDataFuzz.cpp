// Feeds arbitrary bytes to the sequence reader, as a downloaded tuning set's sequenceData
// would reach it. Whatever the bytes, reading must not crash; a refusal says why and keeps
// nothing, and a list it accepts stays inside every bound the scheduler relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/storage/JsonReader.h"
#include "game/hazards/SequenceRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quorvel::SequenceBounds;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto json = qv::JsonReader::parse(text, error);
  if (!json) return 0;
  quorvel::SequenceLoad load = quorvel::loadSequenceRecords(*json, {320, 480, 160, 240});
  if (!load.ok()) {
    if (!load.records.empty()) std::abort();  // all or nothing
    return 0;
  }
  if (load.records.size() > SequenceBounds::kMaxRecords) std::abort();
  for (const auto& r : load.records) {
    if (r.difficulty < 1 || r.difficulty > 7) std::abort();
    if (r.blades.size() > SequenceBounds::kMaxHazardsPerRecord) std::abort();
    if (r.pickups.size() > SequenceBounds::kMaxPickupsPerRecord) std::abort();
    if (r.name.size() > SequenceBounds::kMaxNameLength) std::abort();
    if (r.endAt && *r.endAt < 1) std::abort();
    for (const auto& h : r.blades) {
      if (h.positions.size() > SequenceBounds::kMaxStepsPerHazard) std::abort();
      if (h.warning && h.warning->arrows.size() > SequenceBounds::kMaxArrowsPerWarning) std::abort();
    }
  }
  return 0;
}
