#pragma once
// `objects`, the roster: every playable character in order, the page each sits on, which are
// unlocked, which to unlock next and which secret character an unlock gesture releases.
// Unlocking is two-step: the roster only queues names in gameVars.unlockCharacters; the
// character select reveals them and stores the unlock.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/characters/CharacterRecord.h"

namespace quorvel {

struct App;

struct Pack {
  std::string file;
  std::string title;
  int count = 0;
  std::vector<std::string> categories;
};

class Objects {
 public:
  explicit Objects(App& app);

  // Loads the three packs (once) and runs the first-launch set-up. False (logged, naming file
  // and field, and told to the player) when a pack is broken; that pack is left out and the
  // game plays on with the characters of the others.
  bool load();
  // The packs alone, without the first-launch set-up.
  bool loadData();
  // Some characters loaded.
  bool loaded() const { return loaded_; }

  struct RefusedPack {
    std::string file;    // "series01"
    std::string reason;  // the first fault, naming the field
  };
  const std::vector<RefusedPack>& refusedPacks() const { return refusedPacks_; }
  // For the runner's state dump: the characters loaded, each pack's count, the packs refused.
  nlohmann::json state() const;

  const std::vector<Pack>& packs() const { return packs_; }
  const std::vector<CharacterRecord>& objectData() const { return objectData_; }
  const CharacterRecord* record(int number) const;       // number from 1
  const CharacterRecord* record(const std::string& name) const;

  int getPage(int number) const;                          // 1..3; 0 for an unknown number
  int getObjectNum(const std::string& name) const;        // 0 when unknown
  std::string getObjectByNumber(int number) const;        // "" when unknown
  std::vector<std::string> getObjectList() const;
  std::vector<std::string> getUnlockedObjects();
  int getAvailableCharacterCount();
  std::optional<std::string> getRandomUnlock();
  std::string getRandomObject();
  bool checkUnlocks(const std::string& key);
  void addToUnlocks(const std::vector<std::string>& names);
  void resetLocks();

  // The characters of the first series, in order (for the all-unlocked check at start-up).
  std::vector<std::string> firstSeriesNames();

 private:
  bool loadPack(std::size_t position, Pack& pack, std::string& reason);
  bool isUnlocked(const std::string& name);
  void firstLaunch();

  App& app_;
  bool loaded_ = false;
  bool tried_ = false;
  bool firstLaunchDone_ = false;
  std::vector<Pack> packs_;
  std::vector<RefusedPack> refusedPacks_;
  std::vector<CharacterRecord> objectData_;
  std::unordered_map<std::string, int> objectIndex_;
};

}  // namespace quorvel
