#pragma once
// `playerData`: the two stores that hold everything the game remembers between launches (the
// settings store "settingsB13", with check values, and "achievements"), the day tracking that
// drives every daily feature, and the character unlock flags with their cloud mirror.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"

namespace quorvel {

struct App;

class PlayerData {
 public:
  static constexpr const char* kSettingsStore = "settingsB13";
  static constexpr const char* kAchievementsStore = "achievements";

  explicit PlayerData(App& app);

  // Opens both stores, switches backup on and integrity control (SHA-512 and the build's
  // salt) on for the settings, verifies once and gives "gcAutoLogIn" its first value.
  void init();
  // Told of every save of either store: written, or not with the store's name and why. The
  // App hands in its notice (before init), so the stores need nothing of the screens.
  using SaveReport = std::function<void(bool saved, const std::string& store, const std::string& why)>;
  void onSave(SaveReport report) { saveReport_ = std::move(report); }
  bool ready() const { return settings_ != nullptr; }

  qv::KeyValueStore& settings() { return *settings_; }
  qv::KeyValueStore& achievements() { return *achievements_; }

  // The stored unlock value of a character, copied in from the cloud mirror when only the
  // mirror has it; nothing when it is locked.
  qv::MaybeStoreValue characterUnlocked(const std::string& name);
  void unlockCharacter(const std::string& name);
  void lockCharacter(const std::string& name);

  // Today against the recorded day: sets sameDay, logs "SAME DAY" or "NEW DAY", and on a
  // new day notes whether the clock went back ("cheater").
  void checkSameDay();
  // Records a day (today when none is given) as "lastDateSaved" and "currentDay" (not saved yet).
  void setSameDay(std::optional<int> day = std::nullopt);
  // The day the last check was made on: the day the daily counters belong to. None before it.
  std::optional<int> checkedDay() const { return checkedDay_; }
  int today() const;  // day of the year on the device's calendar, 1..366

  // Sets allCharatersUnlocked when no character of the first series is locked in the store.
  void checkLockedCharacters(const std::vector<std::string>& firstSeriesNames);

  // Deletes the settings store.
  void deleteSettings();

  // The day flag: nothing before the first check, true when the recorded day is today.
  std::optional<bool> sameDay;

 private:
  App& app_;
  std::unique_ptr<qv::KeyValueStore> settings_;
  std::unique_ptr<qv::KeyValueStore> achievements_;
  std::optional<int> checkedDay_;
  SaveReport saveReport_;
};

}  // namespace quorvel
