// The player data store with its cloud mirror: where an unlock is read from, what is copied
// which way, and the all-unlocked check at the end of start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "engine/services/FakeServices.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/App.h"
#include "game/app/Startup.h"
#include "game/characters/Objects.h"
#include "game/state/PlayerData.h"
#include "tests/support/Harness.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// A test calls start() to get an App running over a temporary folder and a fake cloud, then
// compares three views of the data: settings() for what the store holds in memory, onDisk() for
// what was saved, and cloud for the mirror. A further start() replaces the App and the fake, so
// references and pointers from the earlier one must not be used after it.
class PlayerDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random draws keep tests that run at the same time out of each other's folders.
    docs_ = fs::temp_directory_path() / ("quorvel-player-" + std::to_string(rd()) + std::to_string(rd()));
  }
  void TearDown() override {
    // The App is built on the harness's engine, so it has to go before the harness does.
    app_.reset();
    harness_.reset();
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(docs_, ec);
  }

  // The environment and the stores, as start-up makes them, over a fake cloud holding
  // `cloudValues`.
  App& start(qv::PlatformKind platform,
             std::map<std::string, qv::StoreValue> cloudValues = {}) {
    // The folder stays as it is, so a second start() in one test runs over the files the first one
    // saved.
    app_.reset();
    qv::test::HarnessOptions o;
    o.platform = platform;
    o.dataDir = docs_.string();
    harness_ = std::make_unique<qv::test::Harness>(o);
    AppConfig config;
    config.shareDir = qv::test::shareDir();
    config.makeServices = [this, cloudValues](const qv::DocumentsFolder& folder, qv::Log& log) {
      auto s = qv::PlatformServices::desktop(folder, log);
      auto fake = std::make_unique<qv::FakeCloudStore>();
      fake->values = cloudValues;
      // Taken before the move, which leaves fake null. The services own the store; this pointer
      // only looks into it.
      cloud = fake.get();
      s.cloud = std::move(fake);
      return s;
    };
    app_ = std::make_unique<App>(harness_->engine(), config);
    buildEnvironment(*app_);
    app_->playerData.init();
    return *app_;
  }
  qv::KeyValueStore& settings() { return app_->playerData.settings(); }
  // Opens the store a second time from its file, so a value that is set but not yet saved does not
  // count. A store that cannot be opened counts as not holding the key.
  bool onDisk(const std::string& key) {
    auto reopened = qv::KeyValueStore::open(app_->documents, PlayerData::kSettingsStore);
    return reopened && reopened->has(key);
  }

  fs::path docs_;
  qv::FakeCloudStore* cloud = nullptr;
  std::unique_ptr<qv::test::Harness> harness_;
  std::unique_ptr<App> app_;
};

TEST_F(PlayerDataTest, AnUnlockIsReadFromTheStoreThenTheCloudOnIosOnly) {
  struct Case {
    const char* what;
    qv::PlatformKind platform;
    bool inStore, inCloud;
    bool unlocked;     // what characterUnlocked answers
    bool copiedIn;     // the store holds it afterwards (in memory, not saved)
  };
  const Case cases[] = {
      {"store only", qv::PlatformKind::IOS, true, false, true, true},
      {"cloud only on iOS", qv::PlatformKind::IOS, false, true, true, true},
      {"both", qv::PlatformKind::IOS, true, true, true, true},
      {"neither", qv::PlatformKind::IOS, false, false, false, false},
      {"cloud only elsewhere", qv::PlatformKind::Android, false, true, false, false},
      {"cloud only on the desktop", qv::PlatformKind::Desktop, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(docs_);
    std::map<std::string, qv::StoreValue> values;
    if (c.inCloud) values.emplace("c_Apple", 1);
    App& app = start(c.platform, values);
    // Set directly and after start-up, so neither the cloud nor the file gets the key. That is why
    // onDisk is false even for "store only".
    if (c.inStore) settings().set("c_Apple", 1);
    // Counted after start-up, so that only writes made by the lookup can change it.
    const int writes = cloud->writes;
    EXPECT_EQ(app.playerData.characterUnlocked("Apple").has_value(), c.unlocked);
    EXPECT_EQ(settings().has("c_Apple"), c.copiedIn);
    EXPECT_FALSE(onDisk("c_Apple")) << "a copy from the cloud waits for the next save";
    EXPECT_EQ(cloud->writes, writes) << "reading never writes the cloud";
  }
}

TEST_F(PlayerDataTest, UnlockAndLockWriteBothStoresAndSave) {
  App& app = start(qv::PlatformKind::IOS);
  app.playerData.unlockCharacter("Pear");
  EXPECT_TRUE(onDisk("c_Pear"));
  EXPECT_EQ(cloud->values.count("c_Pear"), 1u);
  app.playerData.lockCharacter("Pear");
  EXPECT_FALSE(onDisk("c_Pear"));
  EXPECT_EQ(cloud->values.count("c_Pear"), 0u);

  // This start gets a new, empty fake, so anything found in it below would come from the desktop
  // unlock.
  App& desktop = start(qv::PlatformKind::Desktop);
  desktop.playerData.unlockCharacter("Plum");
  EXPECT_TRUE(onDisk("c_Plum"));
  EXPECT_TRUE(cloud->values.empty()) << "the mirror does nothing off iOS";
}

TEST_F(PlayerDataTest, TheRosterMergesTheStoreAndTheCloud) {
  if (qv::test::shareDir().empty()) GTEST_SKIP() << "no generated assets (QV_SHARE_DIR)";
  // Run only to learn the names, which are copied because the next start() destroys this App. The
  // first name is passed over: the first launch unlocks it in both stores, so it could not show a
  // merge.
  App& probe = start(qv::PlatformKind::IOS);
  ASSERT_TRUE(probe.objects.load());
  const std::vector<std::string> names = probe.objects.firstSeriesNames();
  ASSERT_GE(names.size(), 3u);
  const std::string inStore = names[1], inCloud = names[2];

  App& app = start(qv::PlatformKind::IOS, {{"c_" + inCloud, 1}});
  ASSERT_TRUE(app.objects.load());  // the first launch unlocks character 1 in both stores
  settings().set("c_" + inStore, 1);
  const int syncs = cloud->syncs;
  auto unlocked = app.objects.getUnlockedObjects();
  EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), inStore), unlocked.end());
  EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), inCloud), unlocked.end());
  EXPECT_EQ(cloud->values.count("c_" + inStore), 1u) << "the store's unlock goes up";
  EXPECT_TRUE(settings().has("c_" + inCloud)) << "the cloud's unlock comes down";
  EXPECT_GT(cloud->syncs, syncs) << "the mirror is saved";
  // Checked from the cloud's side only: each key there must also be in the store.
  for (const auto& [key, value] : cloud->values)
    EXPECT_TRUE(settings().has(key)) << key << " only in the cloud after the merge";
}

TEST_F(PlayerDataTest, EveryCharacterOfTheFirstSeriesMustBeInTheStore) {
  const std::vector<std::string> series = {"Apple", "Pear", "Plum"};
  struct Case {
    const char* what;
    std::vector<std::string> inStore;
    std::vector<std::string> inCloud;
    std::vector<std::string> listed;
    bool all;
  };
  // The empty series answers false, although no character of it is missing. Extra characters such
  // as Fig do no harm, since only the listed names have to be present.
  const Case cases[] = {
      {"all three", series, {}, series, true},
      {"one missing", {"Apple", "Plum"}, {}, series, false},
      {"the missing one only in the cloud", {"Apple", "Plum"}, {"Pear"}, series, false},
      {"an empty series", {}, {}, {}, false},
      {"more in the store than the series", {"Apple", "Pear", "Plum", "Fig"}, {}, series, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(docs_);
    std::map<std::string, qv::StoreValue> values;
    for (const auto& n : c.inCloud) values.emplace("c_" + n, 1);
    App& app = start(qv::PlatformKind::IOS, values);
    for (const auto& n : c.inStore) settings().set("c_" + n, 1);
    // Pear only in the cloud leaves two of three in the store, so the answer is false even on iOS,
    // where characterUnlocked would find it.
    app.playerData.checkLockedCharacters(c.listed);
    EXPECT_EQ(app.env.gameSettings.allCharatersUnlocked, c.all);
  }
}

}  // namespace
}  // namespace quorvel::test
