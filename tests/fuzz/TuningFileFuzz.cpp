// Feeds arbitrary bytes to the checks a downloaded tuning file passes before it is applied:
// the bounded JSON reader, the deciphering of member names and the check of every value.
// Whatever the bytes, nothing may crash; a sequenceData the check accepts must be one the
// scheduler's reader accepts too (so an applied set never leaves the built-in list playing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/storage/JsonReader.h"
#include "game/hazards/SequenceRecord.h"
#include "game/state/SettingsCipher.h"
#include "game/state/TuningTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto ciphered = qv::JsonReader::parse(text, error);
  if (!ciphered || !ciphered->is_object()) return 0;
  // The fuzzer's own key: any 5 characters do; the file's names are noise to it either way.
  auto plain = quorvel::decipherNames(*ciphered, "Fz9kQ");
  if (!plain) return 0;
  // The names as they stand too: a corpus can then reach the value checks directly.
  for (const nlohmann::json* set : {&*plain, &*ciphered}) {
    for (auto it = set->begin(); it != set->end(); ++it) {
      auto why = quorvel::checkTuningValue(it.key(), it.value());
      if (why && why->empty()) std::abort();  // a refusal always says why
      if (!why && it.key() == "sequenceData" &&
          !quorvel::loadSequenceRecords(it.value(), {}).ok())
        std::abort();
    }
  }
  // What the game writes back must read back: the enciphered names survive JSON text.
  auto again = quorvel::encipherNames(*plain, "Fz9kQ").dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto back = qv::JsonReader::parse(again, error);
  if (!back) std::abort();
  auto round = quorvel::decipherNames(*back, "Fz9kQ");
  if (!round) std::abort();
  return 0;
}
