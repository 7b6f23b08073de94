// The shipped colour-scheme and phrase tables: complete, well-formed, and every text the game
// shows has an entry, with no empty translation.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A missing variable or file is a non-fatal failure here, and broken JSON is no failure at all:
// the parser is told not to throw and hands back a discarded value. In all of these cases
// is_object() is false on the result, so a test must check that before it indexes the table.
json loadData(const std::string& file) {
  const char* source = std::getenv("QV_SOURCE_DIR");
  EXPECT_NE(source, nullptr) << "QV_SOURCE_DIR is not set";
  if (!source) return json();
  std::ifstream in(fs::path(source) / "data" / file);
  EXPECT_TRUE(in) << file << " is missing";
  return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

std::string lower(std::string s) {
  // tolower is undefined for a negative value other than EOF, and the bytes of a non-ASCII UTF-8
  // letter are negative where char is signed, hence the unsigned char parameter.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// ---- colour schemes ----

const char* const kSchemes[] = {"morning", "day1", "day2", "day3", "day4", "day5", "evening", "xmas"};

// Eighteen names: three fixed ones, then two gradient stops and one cloud colour for each of five
// levels, such as grad_01_01, grad_01_02 and clouds01 for level 1.
std::vector<std::string> entriesEveryScheme() {
  std::vector<std::string> e = {"bg01", "bg02", "text"};
  for (int level = 1; level <= 5; ++level) {
    const std::string l = std::to_string(level);
    e.push_back("grad_0" + l + "_01");
    e.push_back("grad_0" + l + "_02");
    e.push_back("clouds0" + l);
  }
  return e;
}

TEST(ColourSchemeTable, HasExactlyTheEightSchemesWithEveryEntry) {
  const json t = loadData("colorSchemes.json");
  ASSERT_TRUE(t.is_object()) << "colorSchemes.json does not parse";
  // An equal count together with the contains check on each known scheme proves the set exact: a
  // ninth scheme breaks the count, a renamed one breaks the lookup.
  EXPECT_EQ(t.size(), std::size(kSchemes));
  const std::regex colour("#[0-9A-Fa-f]{6}");
  for (const char* scheme : kSchemes) {
    // This has to be fatal, since indexing a const json object with an absent key is undefined
    // behaviour.
    ASSERT_TRUE(t.contains(scheme)) << scheme;
    const json& s = t[scheme];
    // Counts what the scheme should hold: 18 entries, and 23 for xmas once its five snow colours
    // are added below. With every expected name checked for presence, a larger size can only mean
    // an extra entry.
    std::size_t expected = entriesEveryScheme().size();
    for (const std::string& entry : entriesEveryScheme()) {
      EXPECT_TRUE(s.contains(entry)) << scheme << "." << entry;
    }
    for (int n = 1; n <= 5; ++n) {
      const std::string snow = "snow0" + std::to_string(n);
      // Snow falls only in the Christmas scheme.
      EXPECT_EQ(s.contains(snow), std::string(scheme) == "xmas") << scheme << "." << snow;
      if (std::string(scheme) == "xmas") ++expected;
    }
    EXPECT_EQ(s.size(), expected) << scheme << " has entries the game does not know";
    for (const auto& [entry, value] : s.items()) {
      ASSERT_TRUE(value.is_string()) << scheme << "." << entry;
      // regex_match must consume the whole string, so a short form such as #FFF or a value with
      // two alpha digits added fails.
      EXPECT_TRUE(std::regex_match(value.get<std::string>(), colour)) << scheme << "." << entry << " = " << value;
    }
  }
}

// The comparison is exact, so rewriting the table in a single case would fail: #e2e2ca is expected
// in lower case and #F4F4EB in upper case.
TEST(ColourSchemeTable, KeepsTheGivenValuesAndTheirCase) {
  const json t = loadData("colorSchemes.json");
  ASSERT_TRUE(t.is_object());
  struct Case {
    const char* scheme;
    const char* entry;
    const char* value;
  };
  const Case cases[] = {
      {"morning", "bg01", "#F4F4EB"},       {"xmas", "bg02", "#e2e2ca"},
      {"evening", "text", "#383530"},       {"morning", "grad_01_01", "#E5818E"},
      {"day1", "grad_04_02", "#F2FDFF"},    {"day2", "clouds04", "#D5C492"},
      {"day3", "grad_05_02", "#C8BFE9"},    {"day4", "grad_03_02", "#F6D5AF"},
      {"day5", "grad_01_01", "#FEFBED"},    {"evening", "clouds05", "#E4D4B2"},
      {"xmas", "grad_04_02", "#FFFFFF"},    {"xmas", "snow01", "#E2EEF4"},
      {"xmas", "snow05", "#EBEDED"},        {"morning", "grad_05_02", "#728AC2"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(t[c.scheme].contains(c.entry)) << c.scheme << "." << c.entry;
    EXPECT_EQ(t[c.scheme][c.entry], c.value) << c.scheme << "." << c.entry;
  }
}

// ---- phrases ----

const char* const kLanguages[] = {"en", "zh", "ja", "ko", "es", "pt", "ptbr", "de", "fr", "ru", "it"};

// Every text a screen passes to the lookup (numbers are added by the callers).
const char* const kInterfaceTexts[] = {
    "quorvel", "Choose your first Mulpable", "MULPABLES", "TOP SCORE", "TOTAL MULPS", " of 4",
    "RANDOM", "MULPABLES SERIES 1", "MULPABLES SERIES 2", "MULPABLES XMAS SPECIAL", "BEST: ",
    "Daily Medals", "New Mulpable Unlocked", "MEGASCORE", "BEST TODAY", "LASER CLOSE CALL",
    "DODGE ANVILS", "DODGE BOMBS", "GOLD STARS", "DODGE ROCKETS", "SKIM BLADES",
    "XX = Bronze", "XX = BRONZE", "XX = SILVER", "XX = GOLD", "??? = PLATINUM", "COMPLETED!",
    "ME", "Protip:", "A SECRET MULPABLE IS REVEALED!!", "New Mulpable?", "KEEP GOING?",
    "SETTINGS", "SOUND EFFECTS", "BG MUSIC", "VIBRATION", "OTHER GAMES", "ABOUT THIS GAME",
    "My mulpables!",
};

// The words drawn into the art (the Today / All time switch, the medal banners): a language
// writes its own phrase over the art only when it has one, so each needs every language.
const char* const kArtWords[] = {"TODAY", "ALL TIME", "BRONZE MEDAL!", "GOLD MEDAL!", "PLATINUM MEDAL!",
                                 "NEW MULPABLE UNLOCKED!"};

// Keys by their lower-cased form, as the lookup compares them.
std::map<std::string, json> phrasesByKey(const json& table) {
  // The table must hold "phrases", because it is indexed as a const object. Two keys that differ
  // only in case fall onto one map entry and the later one wins;
  // EveryEntryHasEnglishAndNoEmptyOrUnknownTranslation is the test that reports such a pair.
  std::map<std::string, json> out;
  for (const auto& [key, entry] : table["phrases"].items()) out[lower(key)] = entry;
  return out;
}

// Decodes UTF-8 to code points; returns false on a malformed sequence.
bool codePoints(const std::string& s, std::vector<char32_t>& out) {
  // Code points are appended to out, and on a false return those decoded before the bad sequence
  // stay in it. The index moves by whole sequences, so each turn starts on a lead byte.
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes follow the
    // two-byte pattern. A stray continuation byte such as 0xA9 matches no pattern and gets 0.
    const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The second condition catches a sequence cut off by the end of the string, before the loop
    // below would read past it.
    if (len == 0 || i + len > s.size()) return false;
    // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) return false;
      // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29
      // gives 0xE9, the letter é.
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return true;
}

TEST(PhraseTable, ListsTheElevenLanguages) {
  const json t = loadData("phrases.json");
  ASSERT_TRUE(t.is_object()) << "phrases.json does not parse";
  ASSERT_TRUE(t.contains("languages"));
  // Compared as sets, so the order of the languages in the file is free.
  std::set<std::string> got(t["languages"].begin(), t["languages"].end());
  EXPECT_EQ(got, std::set<std::string>(std::begin(kLanguages), std::end(kLanguages)));
}

TEST(PhraseTable, EveryInterfaceTextHasAnEntry) {
  const json t = loadData("phrases.json");
  ASSERT_TRUE(t.is_object() && t.contains("phrases"));
  const auto byKey = phrasesByKey(t);
  for (const char* text : kInterfaceTexts) {
    // Only case is relaxed. Spaces and punctuation count, so " of 4" needs its leading space in
    // the table too.
    EXPECT_TRUE(byKey.count(lower(text))) << "no phrase for \"" << text << "\"";
  }
}

TEST(PhraseTable, TheArtsWordsAreTranslatedIntoEveryLanguage) {
  const json t = loadData("phrases.json");
  ASSERT_TRUE(t.is_object() && t.contains("phrases"));
  const auto byKey = phrasesByKey(t);
  for (const char* text : kArtWords) {
    const auto entry = byKey.find(lower(text));
    // Fatal, because the loop below dereferences the iterator.
    ASSERT_NE(entry, byKey.end()) << "no phrase for \"" << text << "\"";
    for (const char* language : kLanguages)
      EXPECT_TRUE(entry->second.contains(language)) << "\"" << text << "\" has no " << language;
  }
}

TEST(PhraseTable, EveryCharacterNameAndCategoryOfThePacksHasAnEntry) {
  const json t = loadData("phrases.json");
  ASSERT_TRUE(t.is_object() && t.contains("phrases"));
  const auto byKey = phrasesByKey(t);
  int packs = 0;
  for (const char* pack : {"series01.json", "series02.json", "seriesChristmas.json"}) {
    const json p = loadData(pack);
    // loadData does not report a file that fails to parse, so the pack is skipped here and the
    // count after the loop fails, while the other packs still get their check.
    if (!p.is_object()) continue;
    ++packs;
    // A pack without this list yields an empty array and adds no checks, rather than throwing.
    for (const auto& category : p.value("categories", json::array())) {
      EXPECT_TRUE(byKey.count(lower(category.get<std::string>()))) << pack << ": category " << category;
    }
    for (const auto& character : p.value("characters", json::array())) {
      const std::string name = character.value("name", "");
      EXPECT_TRUE(byKey.count(lower(name))) << pack << ": character \"" << name << "\"";
    }
  }
  EXPECT_EQ(packs, 3) << "a pack file is missing or does not parse";
}

// A roster name or category without a translation would show lower-cased English on the
// select screen; the tables translate all of them into every language.
TEST(PhraseTable, EveryCharacterNameAndCategoryIsTranslatedIntoEveryLanguage) {
  const json t = loadData("phrases.json");
  ASSERT_TRUE(t.is_object() && t.contains("phrases"));
  const auto byKey = phrasesByKey(t);
  for (const char* pack : {"series01.json", "series02.json", "seriesChristmas.json"}) {
    const json p = loadData(pack);
    // Unlike the test above, this one stops at the first unreadable pack.
    ASSERT_TRUE(p.is_object()) << pack;
    std::vector<std::string> texts;
    // Categories and names go into one list because the same rule holds for both.
    for (const auto& category : p.value("categories", json::array())) texts.push_back(category.get<std::string>());
    for (const auto& character : p.value("characters", json::array())) texts.push_back(character.value("name", ""));
    for (const std::string& text : texts) {
      const auto entry = byKey.find(lower(text));
      if (entry == byKey.end()) continue;  // a missing entry is reported by the test above
      for (const char* language : kLanguages)
        EXPECT_TRUE(entry->second.contains(language)) << pack << ": \"" << text << "\" has no " << language;
    }
  }
}

TEST(PhraseTable, EveryEntryHasEnglishAndNoEmptyOrUnknownTranslation) {
  const json t = loadData("phrases.json");
  ASSERT_TRUE(t.is_object() && t.contains("phrases"));
  const std::set<std::string> known(std::begin(kLanguages), std::end(kLanguages));
  std::set<std::string> seen;
  for (const auto& [key, entry] : t["phrases"].items()) {
    // Keys are one key whatever their case: two spellings would make one of them unreachable.
    EXPECT_TRUE(seen.insert(lower(key)).second) << "\"" << key << "\" differs from another key only in case";
    // These two checks are fatal since the lines after them index the entry, and a const lookup of
    // "en" needs the key to exist.
    ASSERT_TRUE(entry.is_object()) << key;
    ASSERT_TRUE(entry.contains("en")) << key << " has no English";
    // The key is itself the English text, and here case does matter: a key differing from its "en"
    // value by one capital fails, although the lookup would still find it.
    EXPECT_EQ(entry["en"], key) << key;
    for (const auto& [language, text] : entry.items()) {
      EXPECT_TRUE(known.count(language)) << key << ": unknown language " << language;
      ASSERT_TRUE(text.is_string()) << key << "." << language;
      std::string s = text.get<std::string>();
      // Spaces are removed from a copy so that a translation made of nothing but spaces counts as
      // empty. The decoding below reads the text as it stands.
      s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
      EXPECT_FALSE(s.empty()) << key << "." << language << " is empty";
      std::vector<char32_t> cps;
      // Only the verdict is wanted; the decoded points are dropped.
      EXPECT_TRUE(codePoints(text.get<std::string>(), cps)) << key << "." << language << " is not UTF-8";
    }
  }
}

TEST(PhraseTable, LatinLanguagesUseOnlyLettersTheHandWrittenFontHas) {
  // The hand-written font covers Basic Latin, Latin-1, Latin Extended-A and common
  // punctuation; any other letter would draw as an empty box.
  auto covered = [](char32_t c) {
    // 0xA0 to 0x17F joins Latin-1 to Latin Extended-A, so œ (U+0153) passes. The rest are the two
    // dashes, the curly and low quotes and the ellipsis. Control characters fail, a line break
    // (0x0A) among them, and so does the euro sign (U+20AC).
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x17F) || c == 0x2013 || c == 0x2014 ||
           (c >= 0x2018 && c <= 0x201E) || c == 0x2026;
  };
  const json t = loadData("phrases.json");
  ASSERT_TRUE(t.is_object() && t.contains("phrases"));
  for (const auto& [key, entry] : t["phrases"].items()) {
    // zh, ja, ko and ru are left out because their scripts lie outside these ranges.
    for (const char* language : {"en", "es", "pt", "ptbr", "de", "fr", "it"}) {
      // A translation may be absent here; which texts need every language is settled by the tests
      // above.
      if (!entry.contains(language)) continue;
      std::vector<char32_t> cps;
      ASSERT_TRUE(codePoints(entry[language].get<std::string>(), cps));
      for (char32_t c : cps) {
        EXPECT_TRUE(covered(c)) << key << "." << language << " has U+" << std::hex << static_cast<unsigned>(c);
      }
    }
  }
}

TEST(PhraseTable, TheTenTipsAreInOrderAndTranslatable) {
  const json t = loadData("phrases.json");
  ASSERT_TRUE(t.is_object() && t.contains("tips"));
  const json& tips = t["tips"];
  // Fatal, as the checks below use fixed positions up to 9.
  ASSERT_EQ(tips.size(), 10u);
  // Swipe four times, hold twice, then four different tips with the title last.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(tips[i], tips[0]);
  EXPECT_EQ(tips[5], tips[4]);
  EXPECT_NE(tips[4], tips[0]);
  // Four equal tips and two equal tips make two distinct values, so six in total means the last
  // four differ from each other and from both of those.
  EXPECT_EQ(std::set<json>(tips.begin(), tips.end()).size(), 6u);
  EXPECT_EQ(lower(tips[9].get<std::string>()), "quorvel");
  const auto byKey = phrasesByKey(t);
  for (const auto& tip : tips) {
    // Each tip is looked up whole, so rewording one in the list means changing its phrase key as
    // well.
    EXPECT_TRUE(byKey.count(lower(tip.get<std::string>()))) << tip;
  }
}

}  // namespace
