// The documents folder, atomic files, JSON text, check values and the store file reader.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DocumentsFolder.h"
#include "engine/storage/IntegrityCheck.h"
#include "engine/storage/JsonText.h"
#include "engine/storage/StoreFile.h"
#include "tests/engine/storage/TempFolder.h"

namespace qv {
namespace {

TEST(DocumentsFolder, FileNamesNeverLeaveTheFolder) {
  struct Case {
    const char* name;
    bool safe;
  };
  // Only the whole names "." and ".." are refused, so "..x" passes, while either kind of slash is
  // refused wherever it stands.
  for (const Case& c : {Case{"settings.json", true}, Case{"share.jpg", true}, Case{"..x", true},
                        Case{"", false}, Case{".", false}, Case{"..", false},
                        Case{"../settings.json", false}, Case{"sub/file", false},
                        Case{"/abs", false}, Case{"back\\slash", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DocumentsFolder::isSafeName(c.name), c.safe);
  }
  // The length 3 is given explicitly because a view built from the bare literal would stop at the
  // null byte and test only "a".
  EXPECT_FALSE(DocumentsFolder::isSafeName(std::string_view("a\0b", 3)));
}

TEST(DocumentsFolder, TextRoundTripCreatesTheFolderAndRefusesUnsafeNames) {
  test::TempFolder temp;
  Log log;
  // Neither "new" nor "docs" exists yet, so the first successful write has to create both levels.
  DocumentsFolder docs(temp.path() / "new" / "docs", log);
  std::string error;
  EXPECT_FALSE(docs.exists("settings.json"));
  EXPECT_FALSE(docs.readText("settings.json", error));
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(docs.writeText("settings.json", "{\"a\":1}\n", error)) << error;
  EXPECT_EQ(docs.readText("settings.json", error).value_or(""), "{\"a\":1}\n");
  // The second text is shorter than the first, 6 bytes against 8, so leftovers of the old content
  // would show in the read below.
  ASSERT_TRUE(docs.writeText("settings.json", "second", error));
  EXPECT_EQ(docs.readText("settings.json", error).value_or(""), "second");
  EXPECT_FALSE(std::filesystem::exists(AtomicFile::temporaryFor(docs.root() / "settings.json")));

  EXPECT_FALSE(docs.writeText("../outside.json", "x", error));
  // The root is new/docs, so a name starting with "../" would have landed in "new".
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "new" / "outside.json"));
  EXPECT_TRUE(log.contains("refused file name"));
  EXPECT_TRUE(docs.remove("settings.json"));
  EXPECT_FALSE(docs.exists("settings.json"));
}

TEST(DocumentsFolder, PlatformDefaultFollowsXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // The text is copied before setenv runs, since changing the environment may invalidate what
  // getenv returned. Afterwards the old pointers are only tested for null.
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(DocumentsFolder::platformDefault(), std::filesystem::path("/xdg/data/quorvel"));
  setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  // A relative XDG_DATA_HOME counts as unset, so the path is built from HOME instead.
  EXPECT_EQ(DocumentsFolder::platformDefault(),
            std::filesystem::path("/home/player/.local/share/quorvel"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DocumentsFolder::platformDefault(),
            std::filesystem::path("/home/player/.local/share/quorvel"));

  // XDG_DATA_HOME is already unset here and needs no else branch, but HOME still holds the test
  // value and does. The checks above are EXPECT rather than ASSERT, so a failed one still reaches
  // this restore.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFile) {
  test::TempFolder temp;
  auto file = temp.path() / "f.txt";
  std::string error;
  ASSERT_TRUE(AtomicFile::write(file, "old", error));
  // A folder squatting on the temporary name makes the write fail before the rename.
  std::filesystem::create_directory(AtomicFile::temporaryFor(file));
  EXPECT_FALSE(AtomicFile::write(file, "new", error));
  // The error has to name the temporary file, which shows that the write failed there and not on
  // the target.
  EXPECT_NE(error.find("f.txt.tmp"), std::string::npos) << error;
  EXPECT_EQ(AtomicFile::read(file, error).value_or(""), "old");
}

TEST(AtomicFile, AFileOverTheLimitIsRefused) {
  test::TempFolder temp;
  auto file = temp.path() / "big.txt";
  std::string error;
  ASSERT_TRUE(AtomicFile::write(file, std::string(40000, 'x'), error));
  // The file has 40000 bytes, so a limit of 39999 refuses it and a limit of 40000 accepts it: the
  // limit is inclusive.
  EXPECT_FALSE(AtomicFile::read(file, error, 39999));
  EXPECT_NE(error.find("larger than 39999"), std::string::npos) << error;
  EXPECT_EQ(AtomicFile::read(file, error, 40000).value_or("").size(), 40000u);
}

TEST(JsonText, DecodesJsonAndExplainsWhatIsNot) {
  auto v = JsonText::decode(R"([7, {"a": true}])");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)[0], 7);
  // The last two cases are a complete object followed by more text, and a quoted string holding a
  // byte that is never valid in UTF-8.
  for (const char* bad : {"", "{", "[1,]", "nope", "{\"a\":1} trailing", "\"\xff\""}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_FALSE(JsonText::decode(bad, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(JsonText, EncodesOneLineAndSurvivesBadUtf8) {
  nlohmann::json v = {{"k", "line\nbreak"}, {"n", 1.5}};
  std::string text = JsonText::encode(v);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(JsonText::decode(text), v);
  // By default nlohmann's dump throws on invalid UTF-8, so encode has to handle such strings
  // itself.
  nlohmann::json bad = std::string("\xff\xfe");
  EXPECT_NO_THROW(JsonText::encode(bad));
}

TEST(IntegrityCheck, Sha512MatchesKnownVectors) {
  EXPECT_EQ(IntegrityCheck::hexDigest(Digest::Sha512, "abc"),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
            "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
  EXPECT_EQ(IntegrityCheck::hexDigest(Digest::Sha512, "").substr(0, 16), "cf83e1357eefb8bd");
}

TEST(IntegrityCheck, ValueDependsOnSaltStoreKeyAndValue) {
  IntegrityCheck a(Digest::Sha512, "0123456789abcdef");
  // This salt differs from the first only in the case of its last letter.
  IntegrityCheck b(Digest::Sha512, "0123456789abcdeF");
  const std::string base = a.checkValue("settingsB13", "score", 10);
  // SHA-512 gives 64 bytes, which is 128 hex digits.
  EXPECT_EQ(base.size(), 128u);
  EXPECT_EQ(base, a.checkValue("settingsB13", "score", 10.0));
  EXPECT_NE(base, b.checkValue("settingsB13", "score", 10));
  EXPECT_NE(base, a.checkValue("achievements", "score", 10));
  EXPECT_NE(base, a.checkValue("settingsB13", "score1", 10));
  // Number text cut to six significant digits would turn 10.000001 into 10 and make both check
  // values equal.
  EXPECT_NE(base, a.checkValue("settingsB13", "score", 10.000001));
  EXPECT_NE(a.checkValue("settingsB13", "s", StoreValue::yes()), a.checkValue("settingsB13", "s", 1));
  // The separators keep key and store apart.
  EXPECT_NE(a.checkValue("ab", "c", 1), a.checkValue("a", "bc", 1));
}

TEST(StoreFile, EncodeThenParseGivesTheSameContents) {
  StoreContents c;
  c.values.emplace("whole", StoreValue(12));
  c.values.emplace("negative", StoreValue(-1));
  // One third has no finite decimal form, so it compares equal below only if enough digits are
  // written.
  c.values.emplace("fraction", StoreValue(1.0 / 3.0));
  c.values.emplace("big", StoreValue(1e300));
  c.values.emplace("yes", StoreValue::yes());
  c.checks.emplace("whole", "abc");
  c.digest = "sha512";
  c.backupSync = true;
  std::string text = StoreFile::encode("s", c);
  // The comma in the searched text rules out "12.0", and it also requires something to follow this
  // entry.
  EXPECT_NE(text.find("\"whole\":12,"), std::string::npos) << text;
  std::string error;
  auto back = StoreFile::parse(text, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->values, c.values);
  EXPECT_EQ(back->checks, c.checks);
  EXPECT_EQ(back->digest, "sha512");
  EXPECT_TRUE(back->backupSync);
  EXPECT_TRUE(back->rejectedKeys.empty());
}

TEST(StoreFile, RefusesWhatIsNotAStoreFile) {
  // The cases go from invalid JSON, through valid JSON that is no object, to objects whose
  // "format" is a string or a fraction or whose "values" is missing or an array.
  for (const char* text : {"", "null", "[]", "{}", R"({"format":1})", R"({"format":"1","values":{}})",
                           R"({"format":1,"values":[]})", R"({"format":1.5,"values":{}})"}) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(StoreFile::parse(text, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(StoreFile, ANumberTooLargeForADoubleLeavesOutOnlyItsEntry) {
  // A double ends near 1.8e308, so 1e999 and -1e400 both overflow. The second text also carries a
  // check for the dropped key.
  for (const char* text : {R"({"format":1,"values":{"a":1e999,"b":2}})",
                           R"({"format":1,"values":{"a":-1e400,"b":2},"checks":{"a":"00"}})"}) {
    SCOPED_TRACE(text);
    std::string error;
    auto c = StoreFile::parse(text, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->values.count("a"), 0u);
    EXPECT_EQ(c->values.at("b"), StoreValue(2));
    // Comparing the whole vector shows that "a" is reported exactly once, even when it also
    // appears under "checks".
    EXPECT_EQ(c->rejectedKeys, std::vector<std::string>{"a"});
  }
}

}  // namespace
}  // namespace qv
