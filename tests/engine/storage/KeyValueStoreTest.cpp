/*
 * Checks the key-value store from set through save to the next open, mostly by damaging its files
 * in between. A save writes the main file, and the save it replaces becomes the backup. With
 * integrity on, verify names the entries that do not match their check values and takes them from
 * the backup when the copy there is good. Most tests close one store in an inner block, change the
 * files, then open another on the same folder. The later tests cover recovery, leftover temporary
 * files, the bounds on keys and file size, and the save observer.
 */
#include "engine/storage/KeyValueStore.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DocumentsFolder.h"
#include "engine/storage/StoreFile.h"
#include "tests/engine/storage/TempFolder.h"

namespace qv {
namespace {

// Each checked open has to use the same salt; with another one no saved value verifies.
constexpr const char* kSalt = "0123456789abcdef";

class KeyValueStoreTest : public testing::Test {
 protected:
  // A plain open, with integrity left off. Many tests use it only to learn the paths of the files.
  std::unique_ptr<KeyValueStore> open(const std::string& name = "settingsB13") {
    return KeyValueStore::open(folder, name);
  }
  // Opened the way the game opens its settings: backup on, checked, verified once.
  std::unique_ptr<KeyValueStore> openChecked(std::vector<std::string>* failed = nullptr) {
    // The calls depend on their order: verify needs the digest and salt from enableIntegrity. Its
    // result lists the keys that failed, and by then they have been mended or dropped.
    auto store = open();
    store->setBackupSync(true);
    store->enableIntegrity(Digest::Sha512, kSalt);
    auto bad = store->verify();
    if (failed) *failed = bad;
    return store;
  }

  test::TempFolder temp;
  Log log;
  // Built from temp and log, so it has to be declared after them.
  DocumentsFolder folder{temp.path() / "docs", log};
};

TEST_F(KeyValueStoreTest, EveryOperationSurvivesASaveAndReopen) {
  {
    // The block ends the first store before the second opens, so the values checked below can come
    // only from the disk.
    auto s = openChecked();
    s->set("selectedCharacter", 7);
    s->set("firstPlay", StoreValue::yes());
    s->set("gone", 3);
    s->set("gone", std::nullopt);
    // The first call finds no value and stores 1; the second finds it and leaves it, so the 0 is
    // not taken.
    EXPECT_TRUE(s->setIfNew("gcAutoLogIn", 1));
    EXPECT_FALSE(s->setIfNew("gcAutoLogIn", 0));
    EXPECT_TRUE(s->setIfHigher("score", 40));
    EXPECT_FALSE(s->setIfHigher("score", 39));
    EXPECT_TRUE(s->setIfHigher("score", 41.5));
    // An absent counter starts from 0 and a call without an amount adds 1, so two calls give 2.
    s->increment("totalPlays");
    s->increment("totalPlays");
    s->increment("totalScore", 250);
    s->set("currentDay", -1);
    // Minus zero and 0.1 test the way through text: a number that changed on the way to the file
    // and back would no longer match its check value.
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
  // The keys come back sorted, not in the order they were set, and "gone" is not among them.
  EXPECT_EQ(s->keys(), (std::vector<std::string>{"currentDay", "firstPlay", "fraction", "gcAutoLogIn",
                                                 "negativeZero", "score", "selectedCharacter",
                                                 "totalPlays", "totalScore"}));
}

TEST_F(KeyValueStoreTest, ConditionalWritesFollowWhatTheKeyHolds) {
  auto s = open();
  s->set("flag", StoreValue::yes());
  EXPECT_FALSE(s->setIfHigher("flag", 100)) << "true is not a smaller number";
  // A yes is not a number either, so increment leaves it as it is.
  s->increment("flag");
  EXPECT_EQ(s->get("flag"), MaybeStoreValue(StoreValue::yes()));
  EXPECT_TRUE(s->setIfHigher("fresh", -5)) << "an absent key takes any number";
  s->increment("counter", -2);
  EXPECT_EQ(s->getNumber("counter"), -2);
  // JSON has no way to write infinity or NaN; both calls leave the old value in place.
  s->set("counter", std::numeric_limits<double>::infinity());
  s->set("counter", std::nan(""));
  EXPECT_EQ(s->getNumber("counter"), -2) << "numbers that are not finite are refused";
  EXPECT_EQ(s->getNumber("missing", 9), 9);
}

TEST_F(KeyValueStoreTest, UnsavedChangesAreNotOnDisk) {
  // The first store is destroyed at the end of this statement without a save, so its destructor
  // must not write.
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
  // The name becomes part of a file name, so path separators, a leading dot, blanks and line
  // breaks are refused. Dots, dashes and underscores inside a name are fine.
  for (const char* name : {"", ".", "..", "../escape", "a/b", "a\\b", ".hidden", "with space",
                           "/etc/passwd", "x\nnewline"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(KeyValueStore::open(folder, name), nullptr);
  }
  EXPECT_TRUE(log.contains("refused store name"));
  // This is where "../escape" would have landed, one level above the store's folder.
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "escape.store"));
  EXPECT_NE(KeyValueStore::open(folder, "settingsB13"), nullptr);
  EXPECT_NE(KeyValueStore::open(folder, "a.b-c_d"), nullptr);
}

TEST_F(KeyValueStoreTest, TamperedValueIsNamedByVerifyAndTheLastGoodSaveComesBack) {
  {
    // Two saves leave score 150 in the main file and 120 in the backup, with totalPlays 3 in both.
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
  // The 11 replaced characters are the whole entry "score":150. The file stays valid JSON, so only
  // the check value can show the change.
  text.replace(at, 11, "\"score\":99999");
  test::spit(file, text);

  std::vector<std::string> failed;
  auto s = openChecked(&failed);
  EXPECT_EQ(failed, std::vector<std::string>{"score"});
  // Only the entry that failed is taken from the backup; the others keep their value from the main
  // file.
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
  // Nothing may be left to mend from, so a backup is removed if there is one; the result is not
  // looked at.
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
  // The file itself is intact, but its check values were made with the other salt, so every key is
  // named.
  EXPECT_EQ(s->verify(), (std::vector<std::string>{"firstPlay", "score"}));
}

TEST_F(KeyValueStoreTest, ValuesWithoutCheckValuesFailOnceIntegrityIsOn) {
  {
    auto s = open();  // saved unchecked
    s->set("score", 10);
    ASSERT_TRUE(s->save());
  }
  auto s = open();
  // Only what came from the file has to prove itself. A value set in this session gets its check
  // value when integrity is turned on.
  s->set("setByTheGame", 1);  // before integrity comes on: the game's own value
  s->enableIntegrity(Digest::Sha512, kSalt);
  EXPECT_EQ(s->verify(), std::vector<std::string>{"score"});
  EXPECT_TRUE(s->has("setByTheGame"));
}

// Damaged main files: each must open with the last good save and crash nothing.
struct DamageCase {
  const char* name;
  // A plain function pointer, so a case can give only a lambda that captures nothing. It gets the
  // bytes of the good file and returns those to write in their place.
  std::string (*damage)(const std::string& good);
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one from KeyValueStoreTest.
class DamagedFileTest : public KeyValueStoreTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, OpensWithTheLastGoodSave) {
  {
    // After these saves the backup holds score 1 and no c_apple, and the main file holds score 2
    // and c_apple. The checks below can therefore tell which file was opened.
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
  // No key is named: the main file is given up as a whole, and all entries of the backup verify.
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(s->getNumber("score"), 1) << "the save before the damaged one";
  EXPECT_FALSE(s->has("c_apple"));

  // Saving again keeps that good backup rather than the damaged file.
  s->set("score", 3);
  ASSERT_TRUE(s->save());
  // The list is filled anew by this open, so it shows that the save made after the damage verifies
  // as well.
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
                     // Every seventh byte becomes 9c, which cannot begin a UTF-8 character, so the
                     // text breaks in many places but keeps its length.
                     for (std::size_t i = 0; i < g.size(); i += 7) g[i] = '\x9c';
                     return g;
                   }},
        // Valid JSON padded past the size limit: refused before it is read into memory.
        DamageCase{"Oversized", [](const std::string& t) {
                     // The added spaces alone are as long as the limit, so the file is over it by
                     // the length of the good text.
                     return t + std::string(KeyValueStore::kMaxFileBytes, ' ');
                   }},
        DamageCase{"NotAnObject", [](const std::string&) { return std::string("[1,2,3]"); }},
        DamageCase{"WrongFormat", [](const std::string&) {
                     // Readable JSON with a score of 5, but of a format the store does not know;
                     // the score must not be taken.
                     return std::string(R"({"format":99,"values":{"score":5}})");
                   }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, AWriteKilledBeforeItsRenameLeavesTheSaveIntact) {
  {
    auto s = openChecked();
    s->set("score", 42);
    ASSERT_TRUE(s->save());
  }
  // The path is found with a plain open, whose store is gone again before the temporary file is
  // written.
  auto file = open()->filePath();
  // The process died while writing: half a temporary file next to the real one.
  test::spit(AtomicFile::temporaryFor(file), "{\"format\":1,\"values\":{\"score\":9");
  std::vector<std::string> failed;
  auto s = openChecked(&failed);
  // The temporary file holds a score of 9, so 42 shows that opening reads only the real file.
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
  // A cut after the old file became the backup, and before the new one took its name, leaves no
  // main file. Removing it gives the same state.
  std::filesystem::remove(s->filePath());
  EXPECT_EQ(openChecked()->getNumber("score"), 1);
}

// A value may be a number or a yes, written as true. Text, false and null are left out while the
// entry beside them stays.
TEST_F(KeyValueStoreTest, WrongTypedEntriesAreLeftOutAndNamed) {
  std::string error;
  ASSERT_TRUE(folder.writeText("settingsB13.store",
                               R"({"format":1,"values":{"score":5,"name":"text","off":false,"n":null}})",
                               error));
  auto s = open();
  EXPECT_EQ(s->getNumber("score"), 5);
  // Verify names the entries left out at opening even though integrity was not turned on.
  EXPECT_EQ(s->verify(), (std::vector<std::string>{"n", "name", "off"}));
  EXPECT_EQ(s->keys(), std::vector<std::string>{"score"});
}

TEST_F(KeyValueStoreTest, SaveIntoAnUnwritableFolderFailsAndSaysSo) {
  std::string error;
  ASSERT_TRUE(DocumentsFolder(temp.path(), log).writeText("blocker", "x", error));
  DocumentsFolder blocked(temp.path() / "blocker" / "docs", log);  // parent is a file
  auto s = KeyValueStore::open(blocked, "settingsB13");
  // Opening succeeds without a usable folder; the trouble shows only at the save.
  ASSERT_NE(s, nullptr);
  s->set("score", 1);
  EXPECT_FALSE(s->save());
  EXPECT_TRUE(log.contains("File error: "));
}


TEST_F(KeyValueStoreTest, KeysThatAreNotUtf8AreRefusedWhenSet) {
  struct Case {
    const char* what;
    std::string key;
    bool valid;
  };
  // The refused keys break UTF-8 in different ways. C0 AF and E0 80 AF spell the slash, 2F, in
  // more bytes than it needs. ED A0 80 is D800, half of a surrogate pair. F4 90 80 80 is 110000,
  // one past the last code point, and E2 82 lacks its third byte.
  const Case cases[] = {
      {"ascii", "selectedCharacter", true},
      {"two-byte letters", "c_\xC3\x84pfel", true},                  // c_Äpfel
      {"four-byte", "c_\xF0\x9F\x8D\x8E", true},                      // an emoji
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"bytes ff fe", "\xff\xfe", false},
      {"stray continuation", "a\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short", "ok\xE2\x82", false},
  };
  {
    auto s = openChecked();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(KeyValueStore::isValidKey(c.key), c.valid);
      EXPECT_EQ(s->set(c.key, 5), c.valid);
      EXPECT_EQ(s->has(c.key), c.valid);
      EXPECT_EQ(s->lastError().empty(), c.valid) << s->lastError();
      // The bad bytes are still in the longer key, so setIfNew must refuse it just as set does.
      EXPECT_EQ(s->setIfNew(c.key + "_new", 1), c.valid);
    }
    ASSERT_TRUE(s->save());
  }
  std::vector<std::string> failed;
  auto s = openChecked(&failed);
  // A key that JSON had to alter on the way to the file would come back under another name and
  // fail its check.
  EXPECT_TRUE(failed.empty()) << "every key that was taken verifies at the next launch";
  for (const Case& c : cases)
    if (c.valid) {
      EXPECT_EQ(s->getNumber(c.key), 5) << c.what;
    }
  EXPECT_TRUE(log.contains("refused a key that is not UTF-8 text"));
}

// Accepted values cannot reach the file's limit any more, but a file left by an older build
// can hold more keys than set() would take: a save past the limit is still refused and the
// previous save stays.
TEST_F(KeyValueStoreTest, ASaveIsRefusedPastWhatTheStoreWillReadAndThePreviousSaveStays) {
  nlohmann::json doc = {{"store", "big"}, {"format", StoreFile::kFormat}, {"backup", false}};
  nlohmann::json values = nlohmann::json::object();
  values["score"] = 7;
  // 24-byte keys and a value of 1: 29 bytes an entry in the file.
  const std::size_t entries = (KeyValueStore::kMaxFileBytes - 200) / 29;
  char key[32];
  for (std::size_t i = 0; i < entries; ++i) {
    std::snprintf(key, sizeof key, "an-older-builds-k%07zu", i);
    values[key] = 1;
  }
  doc["values"] = values;
  std::string error;
  std::filesystem::create_directories(temp.path() / "docs");
  // Encoding through StoreFile gives the layout that a save writes, so the size measured here is
  // close to that of the next save.
  const std::string text = StoreFile::encode("big", *StoreFile::parse(doc.dump(), error));
  ASSERT_LT(text.size(), KeyValueStore::kMaxFileBytes);
  // Together the two checks place the file less than 200 bytes under the limit, close enough for a
  // small growth to pass it.
  ASSERT_GT(text.size() + 200, KeyValueStore::kMaxFileBytes);
  ASSERT_TRUE(AtomicFile::write(temp.path() / "docs" / "big.store", text, error));
  {
    auto s = open("big");
    // The one extra key is score.
    ASSERT_EQ(s->keys().size(), entries + 1);
    EXPECT_FALSE(s->set("one more", 1)) << "past the bound on keys";
    // A value that writes longer: the file would pass the limit.
    for (int i = 0; i < 20; ++i) {
      std::snprintf(key, sizeof key, "an-older-builds-k%07d", i);
      // Changing a key the store already holds is allowed even above the bound. Each value grows
      // from 1 character to about 19, so 20 of them add some 360 bytes, more than the 200 that
      // were free.
      ASSERT_TRUE(s->set(key, 0.12345678901234567));
    }
    // Held in memory only: the refused save leaves the 7 on disk, which the next open reads.
    EXPECT_TRUE(s->set("score", 8));
    EXPECT_FALSE(s->save());
    EXPECT_NE(s->lastError().find("store big not saved: it would be"), std::string::npos) << s->lastError();
  }
  auto again = open("big");
  EXPECT_EQ(again->getNumber("score"), 7);
  EXPECT_TRUE(log.contains("File error: store big not saved"));
}

TEST_F(KeyValueStoreTest, ThreeLaunchesOfOneHugeKeyEachNeverLoseTheSmallValues) {
  for (int launch = 1; launch <= 3; ++launch) {
    SCOPED_TRACE(launch);
    auto s = openChecked();
    // An absent key reads as 0, so the three launches see 0, 1 and 2.
    EXPECT_EQ(s->getNumber("totalPlays"), launch - 1) << "every earlier launch's count is there";
    s->increment("totalPlays");
    // Refused at once: it could never fit beside what the game saves.
    EXPECT_FALSE(s->set(std::string(3000000, static_cast<char>('a' + launch)), 1));
    // The refused key leaves nothing behind in the store, so the small values still save.
    EXPECT_TRUE(s->save());
  }
  EXPECT_EQ(openChecked()->getNumber("totalPlays"), 3);
}

TEST_F(KeyValueStoreTest, WhenBothFilesAreDamagedTheyAreKeptBesideTheFreshStore) {
  {
    auto s = openChecked();
    s->set("score", 1);
    ASSERT_TRUE(s->save());
    s->set("score", 2);
    ASSERT_TRUE(s->save());
  }
  auto probe = open();
  const auto file = probe->filePath(), backup = probe->backupPath();
  // Drops the store before its files are changed underneath it.
  probe.reset();
  // The main file is cut to its first 40 bytes and the backup gets words after its end, so neither
  // is valid JSON.
  const std::string mainBytes = test::slurp(file).substr(0, 40);
  const std::string backupBytes = test::slurp(backup) + "garbage";
  test::spit(file, mainBytes);
  test::spit(backup, backupBytes);

  {
    auto s = openChecked();
    EXPECT_TRUE(s->keys().empty()) << "nothing readable is left: the store starts empty";
    s->set("score", 5);
    ASSERT_TRUE(s->save());
    // Two saves replace both the main file and the backup, so the damaged bytes survive only if
    // they were first copied to names of their own.
    ASSERT_TRUE(s->save());  // the second save rotates the first into the backup
  }
  EXPECT_EQ(test::slurp(KeyValueStore::damagedPathFor(file)), mainBytes);
  EXPECT_EQ(test::slurp(KeyValueStore::damagedPathFor(backup)), backupBytes);
  EXPECT_TRUE(log.contains("damaged file is kept as settingsB13.store.damaged"));

  // A later damage replaces the older copy.
  test::spit(file, "{");
  test::spit(backup, "[");
  // Opening alone is enough to put the new damaged bytes aside; no save follows.
  openChecked();
  EXPECT_EQ(test::slurp(KeyValueStore::damagedPathFor(file)), "{");
  EXPECT_EQ(test::slurp(KeyValueStore::damagedPathFor(backup)), "[");
  // The copy is itself written through a temporary file, and none may be left lying there.
  EXPECT_FALSE(std::filesystem::exists(AtomicFile::temporaryFor(KeyValueStore::damagedPathFor(file))));
}

TEST_F(KeyValueStoreTest, ANumberTooLargeForADoubleInTheFileCostsOnlyThatEntry) {
  {
    auto s = openChecked();
    s->set("score", 120);
    s->set("totalPlays", 3);
    ASSERT_TRUE(s->save());
  }
  auto file = open()->filePath();
  std::string text = test::slurp(file);
  auto at = text.find("\"score\":120");
  ASSERT_NE(at, std::string::npos);
  // The reader turns 1e400 into null, which is not a value the store takes, so verify names score.
  text.replace(at, 11, "\"score\":1e400");
  test::spit(file, text);
  // With a backup at hand the score could be mended; without one it has to be dropped.
  std::filesystem::remove(open()->backupPath());

  std::vector<std::string> failed;
  auto s = openChecked(&failed);
  EXPECT_EQ(failed, std::vector<std::string>{"score"});
  EXPECT_FALSE(s->has("score"));
  EXPECT_EQ(s->getNumber("totalPlays"), 3) << "the rest of the file still opens";
}

// What follows a recovery: the next saves, and the backup they keep.
struct AfterRecoveryCase {
  const char* name;
  // Damages the files of a store whose last two saves held score 1, then score 2.
  void (*damage)(const std::filesystem::path& file, const std::filesystem::path& backup);
  double opensWith;    // the score the next launch reads (-1: absent)
  // What the backup holds after the first save that follows (-1: absent): the last good save
  // the recovery came from, or that first save itself; never the damaged or tampered file.
  double backupAfterFirst;
  // And after the second save, of score 3: the first save after the recovery.
  double backupAfter;
};

// Replaces the first match only. The assertion needs a function that returns nothing, and when it
// fails it leaves this helper but not the test that called it.
void replaceIn(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::string text = test::slurp(file);
  auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, from.size(), to);
  test::spit(file, text);
}

class AfterRecoveryTest : public KeyValueStoreTest,
                          public testing::WithParamInterface<AfterRecoveryCase> {};

// Reads a file directly, with no store, no check values and no mending, so it shows what is really
// on disk. It gives -1 when the file is absent, cannot be parsed or has no score.
double scoreIn(const std::filesystem::path& file) {
  std::string error;
  auto text = AtomicFile::read(file, error);
  if (!text) return -1;
  auto c = StoreFile::parse(*text, error);
  if (!c || !c->values.count("score")) return -1;
  return c->values.at("score").number();
}

// Follows one recovery through two saves. With only the main file cut, the store opens with score
// 1 from the backup. The first save changes another key, so both files hold score 1. The second
// sets score 3, and the backup then holds the first save, again with score 1.
TEST_P(AfterRecoveryTest, TheNextSavesKeepOnlyTrustedValues) {
  {
    auto s = openChecked();
    s->set("score", 1);
    ASSERT_TRUE(s->save());
    s->set("score", 2);
    ASSERT_TRUE(s->save());
  }
  auto probe = open();
  const auto file = probe->filePath(), backup = probe->backupPath();
  // The damage has to meet files that no open store is using.
  probe.reset();
  GetParam().damage(file, backup);

  auto s = openChecked();
  EXPECT_EQ(s->getNumber("score", -1), GetParam().opensWith);
  // The first verify ran inside openChecked and mended or dropped what failed, so a second one
  // finds nothing.
  EXPECT_TRUE(s->verify().empty()) << "what the store holds after mending verifies";
  // Both files read back whole after every save, the first one included.
  auto readsBack = [](const std::filesystem::path& path) {
    std::string error;
    auto text = AtomicFile::read(path, error);
    return text && StoreFile::parse(*text, error);
  };
  // Another key is changed and the score is left alone, so the main file shows the recovered score
  // and not a new one.
  s->set("totalPlays", 1);
  ASSERT_TRUE(s->save());
  EXPECT_TRUE(readsBack(file));
  EXPECT_EQ(scoreIn(file), GetParam().opensWith);
  EXPECT_TRUE(readsBack(backup)) << "the first save leaves a backup that reads";
  EXPECT_EQ(scoreIn(backup), GetParam().backupAfterFirst);
  {
    // This store sees only the disk. The store s stays open beside it and makes the next save from
    // its own memory.
    std::vector<std::string> failed;
    auto again = openChecked(&failed);
    EXPECT_TRUE(failed.empty()) << "the first save verifies";
    EXPECT_EQ(again->getNumber("score", -1), GetParam().opensWith);
    EXPECT_EQ(again->getNumber("totalPlays"), 1);
  }
  s->set("score", 3);
  ASSERT_TRUE(s->save());
  EXPECT_TRUE(readsBack(file));
  EXPECT_EQ(scoreIn(file), 3);
  EXPECT_TRUE(readsBack(backup));
  // By now the backup is the save before this one, so its score is the one the recovery opened
  // with, and -1 where the score had been lost.
  EXPECT_EQ(scoreIn(backup), GetParam().backupAfter);
  EXPECT_EQ(openChecked()->getNumber("score"), 3);
}

// A truncated file cannot be parsed and is replaced as a whole, while a tampered one parses and
// fails only by its check value. The expected scores are 1 where a good backup is left and -1
// where none is.
INSTANTIATE_TEST_SUITE_P(
    Recovery, AfterRecoveryTest,
    testing::Values(
        AfterRecoveryCase{"MainTruncated",
                          [](const auto& file, const auto&) {
                            test::spit(file, test::slurp(file).substr(0, 20));
                          },
                          1, 1, 1},
        AfterRecoveryCase{"BothTruncated",
                          [](const auto& file, const auto& backup) {
                            test::spit(file, test::slurp(file).substr(0, 20));
                            test::spit(backup, test::slurp(backup).substr(0, 20));
                          },
                          -1, -1, -1},
        AfterRecoveryCase{"MainTampered",
                          [](const auto& file, const auto&) { replaceIn(file, "\"score\":2", "\"score\":99"); },
                          1, 1, 1},
        // The backup's value is checked too before it is taken back.
        AfterRecoveryCase{"BothTampered",
                          [](const auto& file, const auto& backup) {
                            replaceIn(file, "\"score\":2", "\"score\":99");
                            replaceIn(backup, "\"score\":1", "\"score\":99");
                          },
                          -1, -1, -1},
        AfterRecoveryCase{"MainTamperedBackupGone",
                          [](const auto& file, const auto& backup) {
                            replaceIn(file, "\"score\":2", "\"score\":99");
                            std::filesystem::remove(backup);
                          },
                          -1, -1, -1},
        AfterRecoveryCase{"MainGone",
                          [](const auto& file, const auto&) { std::filesystem::remove(file); }, 1, 1, 1}),
    [](const testing::TestParamInfo<AfterRecoveryCase>& info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, ALeftoverTemporaryFileOfACutSaveNeverLeaksIntoTheNextSave) {
  // One leftover is shorter than a save and one is longer. Writing over the longer one without
  // emptying it first would leave its last bytes behind the new text.
  for (std::size_t leftover : {std::size_t{5}, std::size_t{100000}}) {
    SCOPED_TRACE(leftover);
    {
      auto s = openChecked();
      s->set("score", 42);
      ASSERT_TRUE(s->save());
    }
    auto file = open()->filePath();
    // A save cut while writing: a temporary file shorter or longer than the next save.
    test::spit(AtomicFile::temporaryFor(file), std::string(leftover, '}'));
    // The backup's temporary name gets a leftover too, since a save may write either file.
    test::spit(AtomicFile::temporaryFor(open()->backupPath()), std::string(leftover, ']'));
    {
      auto s = openChecked();
      EXPECT_EQ(s->getNumber("score"), 42);
      s->set("score", 43);
      ASSERT_TRUE(s->save());
      // The first save already: whole files, the replaced save as the backup, no leftover.
      EXPECT_EQ(scoreIn(file), 43);
      // The backup is the save that this one replaced, not the leftover bytes.
      EXPECT_EQ(scoreIn(s->backupPath()), 42);
      EXPECT_FALSE(std::filesystem::exists(AtomicFile::temporaryFor(file)));
      EXPECT_EQ(openChecked()->getNumber("score"), 43);
      s->set("score", 44);
      ASSERT_TRUE(s->save());
      EXPECT_EQ(scoreIn(file), 44);
      EXPECT_EQ(scoreIn(s->backupPath()), 43);
    }
    std::string error;
    ASSERT_TRUE(StoreFile::parse(test::slurp(file), error)) << error;
    std::vector<std::string> failed;
    EXPECT_EQ(openChecked(&failed)->getNumber("score"), 44);
    EXPECT_TRUE(failed.empty());
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::temporaryFor(file)));
    // The second round starts without files, so its first save does not depend on the round
    // before.
    open()->deleteStore();
  }
}


// Accepted values can never fill the file: keys are bounded in length and in number, and even
// a full store of keys that need escaping everywhere saves far under the file's limit.
TEST_F(KeyValueStoreTest, KeysAreBoundedSoAcceptedValuesAlwaysFit) {
  auto store = openChecked();
  // Counts every call of the observer and, apart from that, the calls that reported a failure.
  int told = 0, toldFailed = 0;
  store->setSaveObserver([&](bool saved) {
    ++told;
    if (!saved) ++toldFailed;
  });
  // 128 bytes is the longest key that is taken; 129 is the first refused.
  EXPECT_TRUE(store->set(std::string(128, 'k'), 1.0));
  EXPECT_FALSE(store->set(std::string(129, 'k'), 1.0));
  EXPECT_NE(store->lastError().find("refused a key of 129 bytes, more than the 128"), std::string::npos)
      << store->lastError();
  EXPECT_EQ(toldFailed, 1) << "a refused key is told as a value that cannot be kept";
  EXPECT_FALSE(store->has(std::string(129, 'k')));

  // Control characters are written as \u00XX: six bytes each, in the values and the checks.
  for (int i = 1; store->keys().size() < 2048; ++i) {
    std::string key(120, '\x01');
    key += std::to_string(i);
    ASSERT_TRUE(store->set(key, -1.2345678901234567e-300)) << store->keys().size();
  }
  EXPECT_FALSE(store->set("one more", 1.0));
  EXPECT_NE(store->lastError().find("holds 2048 keys, the most it may"), std::string::npos) << store->lastError();
  EXPECT_EQ(toldFailed, 2);
  // The bound on the number applies only to new keys, so a full store can still change or remove
  // what it holds.
  EXPECT_TRUE(store->set(std::string(128, 'k'), 2.0)) << "a key it holds still changes";
  EXPECT_TRUE(store->set(std::string(128, 'k'), std::nullopt)) << "and goes";
  EXPECT_TRUE(store->set("score", 90.0)) << "the freed place takes a new key";

  EXPECT_TRUE(store->hasUnsavedChanges());
  ASSERT_TRUE(store->save()) << store->lastError();
  EXPECT_FALSE(store->hasUnsavedChanges());
  // Two refused keys and one save make three calls; a set that succeeds is not told.
  EXPECT_EQ(told, 3);
  EXPECT_EQ(toldFailed, 2);
  // Nearly every key byte here takes six bytes in the file, so staying under half the limit leaves
  // ample room for ordinary keys.
  EXPECT_LT(std::filesystem::file_size(store->filePath()), KeyValueStore::kMaxFileBytes / 2);
  auto again = open();
  EXPECT_EQ(again->getNumber("score"), 90);
}

TEST_F(KeyValueStoreTest, AFileWithKeysPastTheBoundDropsThemAtOpen) {
  {
    auto store = open();
    store->set("score", 77.0);
    ASSERT_TRUE(store->save());
  }
  // What an older build, which took keys of any length, may have left.
  std::string error;
  auto text = AtomicFile::read(temp.path() / "docs" / "settingsB13.store", error);
  ASSERT_TRUE(text);
  // The file is edited as JSON, with one key past the bound and one exactly on it. It was saved
  // without integrity, so the added entries need no check values.
  auto doc = nlohmann::json::parse(*text);
  doc["values"][std::string(129, 'x')] = 1;
  doc["values"][std::string(128, 'y')] = 2;
  ASSERT_TRUE(AtomicFile::write(temp.path() / "docs" / "settingsB13.store", doc.dump(), error));
  // Only the key of 129 bytes is dropped. The one of 128 and the score open as usual, and the log
  // gives the count without the key.
  auto store = open();
  EXPECT_FALSE(store->has(std::string(129, 'x')));
  EXPECT_EQ(store->getNumber(std::string(128, 'y')), 2);
  EXPECT_EQ(store->getNumber("score"), 77);
  EXPECT_TRUE(log.contains("Store settingsB13: dropped 1 key(s) longer than 128 bytes"));
}

TEST_F(KeyValueStoreTest, AFailedSaveIsToldToTheObserver) {
  auto store = open();
  std::vector<bool> told;
  // The list keeps each result in order, so it shows both how often the observer was called and
  // with what.
  store->setSaveObserver([&](bool saved) { told.push_back(saved); });
  store->set("score", 1.0);
  ASSERT_TRUE(store->save());
  // The temporary file's place is taken by a folder: no save can happen.
  std::filesystem::create_directories(AtomicFile::temporaryFor(store->filePath()));
  store->set("score", 2.0);
  EXPECT_FALSE(store->save());
  // The failed save does not mark the values as saved, so a later save can still write them.
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace qv
