// Localisation: the language chosen from the device, the lookups with their fallbacks and the
// font switch for the CJK scripts.
#include <gtest/gtest.h>

#include <cctype>

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/display/FontCache.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/services/Options.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

using nlohmann::json;

// A game started on a device set to a language (the base fixture's launch cannot set it before
// start-up reads it).
class LanguageGame : public GameFixture {
 protected:
  // The harness was handed a bare pointer to the game, so it must go while the game still exists.
  // The base fixture comes last.
  void TearDown() override {
    harness_.reset();  // stops the game first
    game_.reset();
    GameFixture::TearDown();
  }
  // May be called several times in one test: the previous harness and game are dropped first, in
  // the same order as in TearDown. The device language has to be set before startGame, because
  // start-up reads it.
  void startOn(const std::string& deviceLanguage, std::string shareDir = qv::test::shareDir()) {
    harness_.reset();
    game_.reset();
    harness_ = std::make_unique<qv::test::Harness>();
    harness_->engine().device().setLanguage(deviceLanguage);
    AppConfig config;
    config.shareDir = std::move(shareDir);
    config.documentsDir = dataDir().string();
    game_ = std::make_unique<QuorvelGame>(config);
    harness_->startGame(game_.get());
  }
  // Returns the App inside the game object, and is usable only after startOn.
  App& game() { return *game_->app(); }
  Languages& languages() { return game_->app()->languages; }
  qv::Log& log() { return harness_->engine().log(); }
  qv::test::Harness& harness() { return *harness_; }

  // Counts the recent log lines that begin with the prefix; rfind with position 0 matches at the
  // start only. Tests that load tables or switch languages compare the count before and after.
  int missingLines() {
    const auto& lines = log().recent();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("MISSING TRANSLATION:", 0) == 0;
    }));
  }

 private:
  // Members are destroyed in reverse order, which would take the game before the harness. That is
  // why TearDown and startOn reset them by hand.
  std::unique_ptr<qv::test::Harness> harness_;
  std::unique_ptr<QuorvelGame> game_;
};

// Codes are matched without regard to case, separator or a suffix such as ".UTF-8": "pt_BR.UTF-8"
// gives "ptbr", while "pt-PT" gives plain "pt". Codes with no phrases of their own, and empty
// ones, end as English.
TEST_F(LanguageGame, ChoiceFromTheDeviceCode) {
  startOn("en");
  struct Case { const char* code; const char* interfaceLanguage; const char* language; };
  // The second column is the interface language, which settles the script when the code is a bare
  // "zh": Hant leads to English, while Hans or nothing leads to "zh".
  const Case cases[] = {
      {"pt-br", "", "ptbr"},
      {"pt_BR.UTF-8", "", "ptbr"},
      {"ptbr", "", "ptbr"},
      {"pt", "", "pt"},
      {"pt-PT", "", "pt"},
      {"zh", "zh-Hant-TW", "en"},   // Traditional script: no phrases of its own
      {"zh", "ZH-HANT", "en"},
      {"zh-Hant-HK", "", "en"},
      {"zh", "zh-Hans-CN", "zh"},
      {"zh", "", "zh"},
      {"ja", "ja-JP", "ja"},
      {"fr", "", "fr"},
      {"de_DE.UTF-8", "", "de"},
      {"nl", "", "en"},
      {"EN-us", "", "en"},
      {"", "", "en"},
      {"C", "", "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " / " + c.interfaceLanguage);
    languages().setLanguage("fr");  // a previous choice must not leak into this one
    languages().setLanguage(c.code, c.interfaceLanguage);
    EXPECT_EQ(languages().getLanguage(), c.language);
    const bool english = std::string(c.language) == "en";
    // The flag is kept in the shared settings and also answered by Languages, and the two must
    // agree after each choice.
    EXPECT_EQ(game().env.gameSettings.notEnglish, !english);
    EXPECT_EQ(languages().notEnglish(), !english);
  }
}

TEST_F(LanguageGame, StartUpTakesTheDeviceLanguage) {
  // One supported and one unsupported language, each with a fresh start and no call to
  // setLanguage, so the result comes from start-up alone.
  for (const char* device : {"fr", "nl"}) {
    SCOPED_TRACE(device);
    startOn(device);
    const std::string expected = std::string(device) == "nl" ? "en" : device;
    EXPECT_EQ(languages().getLanguage(), expected);
    EXPECT_EQ(game().env.gameSettings.notEnglish, expected != "en");
    EXPECT_EQ(harness().state()["env"]["gameSettings"]["notEnglish"], expected != "en");
  }
}

TEST_F(LanguageGame, FrenchLookupsAndTheirFallbacks) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated phrase table";
  startOn("fr");
  ASSERT_EQ(languages().getLanguage(), "fr");
  struct Case { const char* english; const char* shown; };
  const Case cases[] = {
      {"SETTINGS", "RÉGLAGES"},
      {"Settings", "RÉGLAGES"},  // keys compare in lower case
      {"settings", "RÉGLAGES"},
      {"Yes", "Oui"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(languages().get(c.english), c.shown) << c.english;
  // The empty text was among the lookups, so it must come back empty without being reported as
  // missing.
  EXPECT_EQ(missingLines(), 0);
  EXPECT_EQ(harness().state()["languages"]["sample"], "RÉGLAGES");

  // A text that is not in the table at all is shown in lower case and logged, unlike a known text
  // that merely lacks the current language.
  EXPECT_EQ(languages().get("Nowhere In The TABLE"), "nowhere in the table");
  EXPECT_EQ(missingLines(), 1);
  EXPECT_TRUE(log().contains("MISSING TRANSLATION: nowhere in the table"));
}

TEST_F(LanguageGame, KeyWithoutTheLanguageShowsLowerCaseWithoutComplaint) {
  startOn("fr");
  // nlohmann::json reads a list of pairs that each start with a string as an object, so these
  // nested braces build the same shape as the phrase file.
  const json table = {{"phrases",
                       {{"Only German", {{"en", "Only German"}, {"de", "Nur Deutsch"}}},
                        {"Bonjour Text", {{"en", "Bonjour Text"}, {"fr", "Texte Bonjour"}}}}}};
  EXPECT_TRUE(languages().load(table, "test"));
  const int before = missingLines();
  EXPECT_EQ(languages().get("Only German"), "only german");
  EXPECT_EQ(languages().get("BONJOUR TEXT"), "Texte Bonjour");
  EXPECT_EQ(missingLines(), before);
}

// English bypasses the lower-casing fallback: even a text that no table knows comes back unchanged
// and unlogged.
TEST_F(LanguageGame, EnglishShowsTheTextAsWritten) {
  startOn("en");
  for (const char* text : {"SETTINGS", "Tap anywhere to jump!", "Nowhere In The TABLE", ""})
    EXPECT_EQ(languages().get(text), text);
  EXPECT_EQ(missingLines(), 0);
}

TEST_F(LanguageGame, TranslationsFollowTheChosenLanguage) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated phrase table";
  startOn("en");
  struct Case { const char* code; const char* shown; };
  // "zh-Hant" must show the English text and not the Simplified phrase, and the two forms of
  // Portuguese must keep their different wordings.
  for (const Case& c : {Case{"pt-br", "CONFIGURAÇÕES"}, Case{"pt", "DEFINIÇÕES"},
                        Case{"zh", "设置"}, Case{"zh-Hant", "SETTINGS"}, Case{"de", "EINSTELLUNGEN"}}) {
    languages().setLanguage(c.code);
    languages().init();
    EXPECT_EQ(languages().get("SETTINGS"), c.shown) << c.code;
  }
}

// Every label of the options rows has its phrase in every language of the table.
TEST_F(LanguageGame, EveryOptionsLabelHasItsPhrase) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated phrase table";
  startOn("en");
  for (const char* code : {"de", "fr", "es", "it", "pt", "ru", "ja", "ko", "zh"}) {
    languages().setLanguage(code);
    languages().init();
    // Two checks are needed for each language. A key absent from the table adds a log line, but a
    // key that only lacks this language is silent and shows up solely as lower-cased text.
    const int before = missingLines();
    for (const Options::Row& row : Options::rows()) {
      SCOPED_TRACE(std::string(code) + " " + row.label);
      std::string lower = row.label;
      // The cast matters: tolower on a negative char, as in UTF-8 bytes where char is signed, is
      // undefined.
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_NE(languages().get(row.label), lower) << "no phrase: shown lower-cased";
    }
    EXPECT_EQ(missingLines(), before) << code;
  }
  languages().setLanguage("de");
  languages().init();
  EXPECT_EQ(languages().get("FLASHES"), "BLITZE");
}

// Only bold and light change. The reserve font stays the hand-written one, which lets the test
// show that the glyph is present in one and absent from the other.
TEST_F(LanguageGame, CjkScriptsSwitchBoldAndLightToAFontWithTheirGlyphs) {
  if (!hasAssets()) GTEST_SKIP() << "needs the generated fonts";
  startOn("zh");  // through start-up; the others choose again on the same game
  struct Case { const char* language; Uint16 glyph; };
  for (const Case& c : {Case{"zh", 0x8BBE /* 设 */}, Case{"ja", 0x8A2D /* 設 */},
                        Case{"ko", 0xC124 /* 설 */}}) {
    SCOPED_TRACE(c.language);
    languages().setLanguage(c.language);
    languages().init();
    const Fonts& font = game().env.font;
    EXPECT_EQ(std::filesystem::path(font.bold).filename(), Languages::kCjkFontFile);
    EXPECT_EQ(font.light, font.bold);
    EXPECT_EQ(font.reserve, "CuteHandWriting");
    auto& fonts = harness().engine().display().fonts();
    EXPECT_EQ(fonts.resolve(font.bold), font.bold) << "the font cache opens it as given";
    TTF_Font* cjk = fonts.get(font.bold, 20);
    ASSERT_NE(cjk, nullptr);
    EXPECT_TRUE(TTF_GlyphIsProvided(cjk, c.glyph));
    EXPECT_FALSE(TTF_GlyphIsProvided(fonts.get(font.reserve, 20), c.glyph))
        << "the hand-written font lacks the script, which is why it is switched";
  }
  // Going back to a Latin script on the same game must undo the switch, otherwise the CJK font
  // would linger in bold and light.
  languages().setLanguage("fr");
  languages().init();
  const Fonts& font = game().env.font;
  for (const std::string* f : {&font.bold, &font.light, &font.reserve}) EXPECT_EQ(*f, "CuteHandWriting");
}

// One bad entry makes load return false, but the sound entries are still taken in: "Fine" answers
// afterwards. Entries of the wrong type are dropped and named in the log together with their file.
TEST_F(LanguageGame, BrokenPhraseEntriesAreNamedAndFallBack) {
  startOn("fr");
  const json table = {{"phrases",
                       {{"Number", 5},
                        {"Wrong Type", {{"fr", 7}}},
                        {"Empty", {{"fr", ""}}},
                        {"Fine", {{"fr", "Bien"}}},
                        {"FINE", {{"fr", "Bien aussi"}}}}}};
  EXPECT_FALSE(languages().load(table, "broken.json"));
  EXPECT_TRUE(log().contains("broken.json: \"Number\""));
  EXPECT_TRUE(log().contains("broken.json: \"Wrong Type\".fr"));
  EXPECT_EQ(languages().get("Wrong Type"), "wrong type");
  EXPECT_EQ(languages().get("Empty"), "empty") << "an empty translation would blank the screen";
  EXPECT_TRUE(log().contains("is in the table already")) << "\"Fine\" and \"FINE\" are one key";
  // Both spellings share one lower-case key, and the test leaves open which of the two
  // translations wins.
  const std::string fine = languages().get("Fine");
  EXPECT_TRUE(fine == "Bien" || fine == "Bien aussi") << fine;
  EXPECT_FALSE(languages().load(json::array(), "list.json"));
  EXPECT_TRUE(log().contains("list.json: no table of phrases"));
}

TEST_F(LanguageGame, WithoutTheTablesTextsAndColoursStillAnswer) {
  const auto emptyShare = dataDir() / "no-share";
  // The folder exists but is empty, so each table fails on its own file and the game still has to
  // start.
  std::filesystem::create_directories(emptyShare);
  startOn("ja", emptyShare.string());
  EXPECT_TRUE(log().contains("phrases.json: cannot read"));
  EXPECT_TRUE(log().contains("colorSchemes.json: cannot read"));
  EXPECT_EQ(languages().get("SETTINGS"), "settings");
  EXPECT_EQ(game().env.font.bold, "CuteHandWriting") << "no CJK font shipped: the font stays";
  // With no schemes read, the lookup still answers with a fixed colour.
  EXPECT_EQ(game().colorSchemes.get("bg01", "morning"), (qv::Color{0, 1, 0, 1}));
}

}  // namespace
}  // namespace quorvel::test
