#include "game/state/PlayerData.h"

#include "game/app/App.h"
#include "game/state/ICloud.h"

namespace quorvel {

PlayerData::PlayerData(App& app) : app_(app) {}

void PlayerData::init() {
  settings_ = qv::KeyValueStore::open(app_.documents, kSettingsStore);
  achievements_ = qv::KeyValueStore::open(app_.documents, kAchievementsStore);
  settings_->setBackupSync(true);
  settings_->enableIntegrity(qv::Digest::Sha512, app_.config.storeSalt);
  // What the store does with values that fail is its own concern: it mends them from the last
  // good save or drops them. The game only asks.
  settings_->verify();
  settings_->setIfNew("gcAutoLogIn", 1);
  // A save that cannot happen is never silent: the store has logged the file and the reason,
  // the player is told once.
  for (qv::KeyValueStore* store : {settings_.get(), achievements_.get()}) {
    store->setSaveObserver([this, store](bool saved) {
      if (saveReport_) saveReport_(saved, store->name(), saved ? std::string() : store->lastError());
    });
  }
}

qv::MaybeStoreValue PlayerData::characterUnlocked(const std::string& name) {
  const std::string key = "c_" + name;
  if (auto v = settings_->get(key)) return v;
  if (auto cloud = app_.iCloud.get(key)) {
    settings_->set(key, 1);  // saved with the next save of the store
    return cloud;
  }
  return std::nullopt;
}

void PlayerData::unlockCharacter(const std::string& name) {
  settings_->set("c_" + name, 1);
  app_.iCloud.set("c_" + name, 1);
  settings_->save();
}

void PlayerData::lockCharacter(const std::string& name) {
  settings_->set("c_" + name, std::nullopt);
  app_.iCloud.set("c_" + name, std::nullopt);
  settings_->save();
}

int PlayerData::today() const { return app_.engine.device().dayOfYear(); }

void PlayerData::checkSameDay() {
  const int day = today();
  checkedDay_ = day;
  auto current = settings_->get("currentDay");
  sameDay = current && current->isNumber() && current->number() == day;
  app_.print(*sameDay ? "SAME DAY" : "NEW DAY");
  if (*sameDay) return;
  if (auto last = settings_->get("lastDateSaved"); last && last->isNumber())
    settings_->set("cheater", day < last->number() ? 1 : 0);
}

void PlayerData::setSameDay(std::optional<int> on) {
  const int day = on.value_or(today());
  settings_->set("lastDateSaved", day);
  settings_->set("currentDay", day);
}

void PlayerData::checkLockedCharacters(const std::vector<std::string>& firstSeriesNames) {
  for (const auto& name : firstSeriesNames)
    if (!settings_->has("c_" + name)) return;
  if (!firstSeriesNames.empty()) app_.env.gameSettings.allCharatersUnlocked = true;
}

void PlayerData::deleteSettings() { settings_->deleteStore(); }

}  // namespace quorvel
