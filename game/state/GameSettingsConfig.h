#pragma once
// The build settings of the tuning table, apart from the table itself so that the App's
// configuration can name them without pulling in the whole module.

#include <string>

namespace quorvel {

// The 5-character cipher key and the folder address (ends in "data/"; empty skips the remote
// check).
struct GameSettingsConfig {
  std::string cipherKey;
  std::string remoteFolder;
  bool liveBuild = true;
};

}  // namespace quorvel
