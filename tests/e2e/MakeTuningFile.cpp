// Writes a stored tuning file ("settings.json") the way the game writes it, names enciphered
// with this build's key, for the end-to-end checks of hostile tuning sets:
//   qv_make_tuning_file OUT VERSION SEQUENCES.json
// The set holds settingsVersion VERSION and sequenceData from SEQUENCES.json (a JSON list).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/state/SettingsCipher.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qv_make_tuning_file OUT VERSION SEQUENCES.json\n");
    return 2;
  }
  std::ifstream in(argv[3]);
  std::stringstream text;
  text << in.rdbuf();
  auto sequences = nlohmann::json::parse(text.str(), nullptr, false);
  if (!in || sequences.is_discarded()) {
    std::fprintf(stderr, "qv_make_tuning_file: %s is not JSON\n", argv[3]);
    return 2;
  }
  nlohmann::json plain = {{"settingsVersion", std::atoi(argv[2])}, {"sequenceData", sequences}};
  std::ofstream out(argv[1], std::ios::binary);
  out << quorvel::encipherNames(plain, QV_SETTINGS_KEY).dump(-1, ' ', false) << "\n";
  return out ? 0 : 1;
}
