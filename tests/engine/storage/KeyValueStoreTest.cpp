#include "engine/storage/KeyValueStore.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DocumentsFolder.h"
#include "tests/engine/storage/TempFolder.h"

namespace qv {
namespace {

constexpr const char* kSalt = "0123456789abcdef";

class KeyValueStoreTest : public testing::Test {
 protected:
  std::unique_ptr<KeyValueStore> open(const std::string& name = "settingsB13") {
    return KeyValueStore::open(folder, name);
  }
  // Opened the way the game opens its settings: backup on, checked, verified once.
  std::unique_ptr<KeyValueStore> openChecked(std::vector<std::string>* failed = nullptr) {
    auto store = open();
    store->setBackupSync(true);
    store->enableIntegrity(Digest::Sha512, kSalt);
    auto bad = store->verify();
    if (failed) *failed = bad;
    return store;
  }

  test::TempFolder temp;
  Log log;
  DocumentsFolder folder{temp.path() / "docs", log};
};

TEST_F(KeyValueStoreTest, EveryOperationSurvivesASaveAndReopen) {
  {
    auto s = openChecked();
    s->set("selectedCharacter", 7);
    s->set("firstPlay", StoreValue::yes());
    s->set("gone", 3);
    s->set("gone", std::nullopt);
    EXPECT_TRUE(s->setIfNew("gcAutoLogIn", 1));
    EXPECT_FALSE(s->setIfNew("gcAutoLogIn", 0));
    EXPECT_TRUE(s->setIfHigher("score", 40));
    EXPECT_FALSE(s->setIfHigher("score", 39));
    EXPECT_TRUE(s->setIfHigher("score", 41.5));
    s->increment("totalPlays");
    s->increment("totalPlays");
    s->increment("totalScore", 250);
    s->set("currentDay", -1);
    s->set("negativeZero", -0.0);
    s->set("fraction", 0.1);
    ASSERT_TRUE(s->save());
  }
  std::vector<std::string> failed;
  auto s = openChecked(&failed);
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(s->get("selectedCharacter"), MaybeStoreValue(7));
  EXPECT_EQ(s->get("firstPlay"), MaybeStoreValue(StoreValue::yes()));
  EXPECT_FALSE(s->has("gone"));
  EXPECT_EQ(s->getNumber("gcAutoLogIn"), 1);
  EXPECT_EQ(s->getNumber("score"), 41.5);
  EXPECT_EQ(s->getNumber("totalPlays"), 2);
  EXPECT_EQ(s->getNumber("totalScore"), 250);
  EXPECT_EQ(s->getNumber("currentDay"), -1);
  EXPECT_EQ(s->getNumber("fraction"), 0.1);
  EXPECT_TRUE(s->backupSync());
  EXPECT_EQ(s->keys(), (std::vector<std::string>{"currentDay", "firstPlay", "fraction", "gcAutoLogIn",
                                                 "negativeZero", "score", "selectedCharacter",
                                                 "totalPlays", "totalScore"}));
}

TEST_F(KeyValueStoreTest, ConditionalWritesFollowWhatTheKeyHolds) {
  auto s = open();
  s->set("flag", StoreValue::yes());
  EXPECT_FALSE(s->setIfHigher("flag", 100)) << "true is not a smaller number";
  s->increment("flag");
  EXPECT_EQ(s->get("flag"), MaybeStoreValue(StoreValue::yes()));
  EXPECT_TRUE(s->setIfHigher("fresh", -5)) << "an absent key takes any number";
  s->increment("counter", -2);
  EXPECT_EQ(s->getNumber("counter"), -2);
  s->set("counter", std::numeric_limits<double>::infinity());
  s->set("counter", std::nan(""));
  EXPECT_EQ(s->getNumber("counter"), -2) << "numbers that are not finite are refused";
  EXPECT_EQ(s->getNumber("missing", 9), 9);
}

TEST_F(KeyValueStoreTest, UnsavedChangesAreNotOnDisk) {
  open()->set("score", 10);
  EXPECT_FALSE(open()->has("score"));
}

TEST_F(KeyValueStoreTest, StoresOfDifferentNamesAreSeparate) {
  auto a = open("settingsB13");
  auto b = open("achievements");
  a->set("bronze", StoreValue::yes());
  ASSERT_TRUE(a->save());
  ASSERT_TRUE(b->save());
  EXPECT_TRUE(open("settingsB13")->has("bronze"));
  EXPECT_FALSE(open("achievements")->has("bronze"));
}

TEST_F(KeyValueStoreTest, DeleteRemovesTheStoreAndItsFiles) {
  auto s = open();
  s->set("score", 5);
  ASSERT_TRUE(s->save());
  s->set("score", 6);
  ASSERT_TRUE(s->save());  // now a backup exists too
  EXPECT_TRUE(s->deleteStore());
  EXPECT_FALSE(s->has("score"));
  EXPECT_FALSE(std::filesystem::exists(s->filePath()));
  EXPECT_FALSE(std::filesystem::exists(s->backupPath()));
  EXPECT_FALSE(open()->has("score"));
}

TEST_F(KeyValueStoreTest, UnsafeStoreNamesAreRefused) {
  for (const char* name : {"", ".", "..", "../escape", "a/b", "a\\b", ".hidden", "with space",
                           "/etc/passwd", "x\nnewline"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(KeyValueStore::open(folder, name), nullptr);
  }
  EXPECT_TRUE(log.contains("refused store name"));
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "escape.store"));
  EXPECT_NE(KeyValueStore::open(folder, "settingsB13"), nullptr);
  EXPECT_NE(KeyValueStore::open(folder, "a.b-c_d"), nullptr);
}

TEST_F(KeyValueStoreTest, TamperedValueIsNamedByVerifyAndTheLastGoodSaveComesBack) {
  {
    auto s = openChecked();
    s->set("score", 120);
    s->set("totalPlays", 3);
    ASSERT_TRUE(s->save());
    s->set("score", 150);
    ASSERT_TRUE(s->save());
  }
  // Someone edits the file by hand: a bigger score, its check value left as it was.
  auto file = open()->filePath();
  std::string text = test::slurp(file);
  auto at = text.find("\"score\":150");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 11, "\"score\":99999");
  test::spit(file, text);

  std::vector<std::string> failed;
  auto s = openChecked(&failed);
  EXPECT_EQ(failed, std::vector<std::string>{"score"});
  EXPECT_EQ(s->getNumber("score"), 120) << "the value of the previous good save";
  EXPECT_EQ(s->getNumber("totalPlays"), 3);
  EXPECT_TRUE(s->verify().empty()) << "mended values verify";
  EXPECT_TRUE(log.contains("failed verification: score"));
}

TEST_F(KeyValueStoreTest, CheckValuesDoNotMoveBetweenKeysOrSalts) {
  {
    auto s = openChecked();
    s->set("score", 10);
    s->set("totalScore", 500);
    ASSERT_TRUE(s->save());
  }
  // Swap the two values together with their check values' keys staying put.
  auto file = open()->filePath();
  std::string text = test::slurp(file);
  auto a = text.find("\"score\":10");
  ASSERT_NE(a, std::string::npos);
  text.replace(a, 10, "\"score\":500");
  auto b = text.find("\"totalScore\":500");
  ASSERT_NE(b, std::string::npos);
  text.replace(b, 16, "\"totalScore\":10");
  test::spit(file, text);
  std::remove(open()->backupPath().c_str());

  std::vector<std::string> failed;
  auto s = openChecked(&failed);
  EXPECT_EQ(failed, (std::vector<std::string>{"score", "totalScore"}));
  EXPECT_FALSE(s->has("score")) << "with no good copy the untrusted value is dropped";
}

TEST_F(KeyValueStoreTest, ADifferentSaltTrustsNothing) {
  {
    auto s = openChecked();
    s->set("score", 10);
    s->set("firstPlay", StoreValue::yes());
    ASSERT_TRUE(s->save());
  }
  auto s = open();
  s->enableIntegrity(Digest::Sha512, "fedcba9876543210");
  EXPECT_EQ(s->verify(), (std::vector<std::string>{"firstPlay", "score"}));
}

TEST_F(KeyValueStoreTest, ValuesWithoutCheckValuesFailOnceIntegrityIsOn) {
  {
    auto s = open();  // saved unchecked
    s->set("score", 10);
    ASSERT_TRUE(s->save());
  }
  auto s = open();
  s->set("setByTheGame", 1);  // before integrity comes on: the game's own value
  s->enableIntegrity(Digest::Sha512, kSalt);
  EXPECT_EQ(s->verify(), std::vector<std::string>{"score"});
  EXPECT_TRUE(s->has("setByTheGame"));
}

// Damaged main files: each must open with the last good save and crash nothing.
struct DamageCase {
  const char* name;
  std::string (*damage)(const std::string& good);
};

class DamagedFileTest : public KeyValueStoreTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, OpensWithTheLastGoodSave) {
  {
    auto s = openChecked();
    s->set("score", 1);
    ASSERT_TRUE(s->save());
    s->set("score", 2);
    s->set("c_apple", 1);
    ASSERT_TRUE(s->save());
  }
  auto file = open()->filePath();
  test::spit(file, GetParam().damage(test::slurp(file)));

  std::vector<std::string> failed;
  auto s = openChecked(&failed);
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(s->getNumber("score"), 1) << "the save before the damaged one";
  EXPECT_FALSE(s->has("c_apple"));

  // Saving again keeps that good backup rather than the damaged file.
  s->set("score", 3);
  ASSERT_TRUE(s->save());
  auto again = openChecked(&failed);
  EXPECT_EQ(again->getNumber("score"), 3);
  EXPECT_TRUE(failed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFileTest,
    testing::Values(
        DamageCase{"Truncated", [](const std::string& t) { return t.substr(0, t.size() / 2); }},
        DamageCase{"Empty", [](const std::string&) { return std::string(); }},
        DamageCase{"Garbled", [](const std::string& t) {
                     std::string g = t;
                     for (std::size_t i = 0; i < g.size(); i += 7) g[i] = '\x9c';
                     return g;
                   }},
        // Valid JSON padded past the size limit: refused before it is read into memory.
        DamageCase{"Oversized", [](const std::string& t) {
                     return t + std::string(KeyValueStore::kMaxFileBytes, ' ');
                   }},
        DamageCase{"NotAnObject", [](const std::string&) { return std::string("[1,2,3]"); }},
        DamageCase{"WrongFormat", [](const std::string&) {
                     return std::string(R"({"format":99,"values":{"score":5}})");
                   }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, AWriteKilledBeforeItsRenameLeavesTheSaveIntact) {
  {
    auto s = openChecked();
    s->set("score", 42);
    ASSERT_TRUE(s->save());
  }
  auto file = open()->filePath();
  // The process died while writing: half a temporary file next to the real one.
  test::spit(AtomicFile::temporaryFor(file), "{\"format\":1,\"values\":{\"score\":9");
  std::vector<std::string> failed;
  auto s = openChecked(&failed);
  EXPECT_EQ(s->getNumber("score"), 42);
  EXPECT_TRUE(failed.empty());
  s->set("score", 43);
  ASSERT_TRUE(s->save()) << "a stale temporary file does not block the next save";
  EXPECT_EQ(openChecked()->getNumber("score"), 43);
}

TEST_F(KeyValueStoreTest, ASaveCutBetweenItsRenamesOpensFromTheBackup) {
  {
    auto s = openChecked();
    s->set("score", 1);
    ASSERT_TRUE(s->save());
    s->set("score", 2);
    ASSERT_TRUE(s->save());
  }
  auto s = open();
  std::filesystem::remove(s->filePath());
  EXPECT_EQ(openChecked()->getNumber("score"), 1);
}

TEST_F(KeyValueStoreTest, WrongTypedEntriesAreLeftOutAndNamed) {
  std::string error;
  ASSERT_TRUE(folder.writeText("settingsB13.store",
                               R"({"format":1,"values":{"score":5,"name":"text","off":false,"n":null}})",
                               error));
  auto s = open();
  EXPECT_EQ(s->getNumber("score"), 5);
  EXPECT_EQ(s->verify(), (std::vector<std::string>{"n", "name", "off"}));
  EXPECT_EQ(s->keys(), std::vector<std::string>{"score"});
}

TEST_F(KeyValueStoreTest, SaveIntoAnUnwritableFolderFailsAndSaysSo) {
  std::string error;
  ASSERT_TRUE(DocumentsFolder(temp.path(), log).writeText("blocker", "x", error));
  DocumentsFolder blocked(temp.path() / "blocker" / "docs", log);  // parent is a file
  auto s = KeyValueStore::open(blocked, "settingsB13");
  ASSERT_NE(s, nullptr);
  s->set("score", 1);
  EXPECT_FALSE(s->save());
  EXPECT_TRUE(log.contains("File error: "));
}

}  // namespace
}  // namespace qv
