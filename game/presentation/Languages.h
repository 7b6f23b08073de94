#pragma once
// `languages`: turns the English texts written in each screen's code into the player's
// language at the moment a text object is made. The language is fixed once at start-up from
// the device; the phrases come from data/phrases.json, whose keys are compared in lower case.
// A text with no translation is shown lower-cased (and logged when the table lacks the key),
// never blank. Chinese, Japanese and Korean switch the bold and light fonts to a CJK font,
// because the hand-written font has no such characters.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quorvel {

struct App;

class Languages {
 public:
  // Every language with translations; anything else plays in English ("en").
  static const std::vector<std::string>& supported();
  // The font file shipped under <share>/fonts/ for the CJK scripts.
  static constexpr const char* kCjkFontFile = "CJKFallback.ttc";

  // Does not take ownership of app, which must outlive this.
  explicit Languages(App& app);
  Languages(const Languages&) = delete;
  Languages& operator=(const Languages&) = delete;

  // Chooses the language from the device's code ("fr", "pt-br", "de_DE.UTF-8" ...):
  // Brazilian Portuguese is "ptbr"; Chinese whose interface language names the Traditional
  // script ("hant") plays in English, having no translations of its own; an unsupported code is
  // "en". Sets the `notEnglish` switch exactly when the result is not "en".
  void setLanguage(const std::string& code, const std::string& interfaceLanguage = {});
  const std::string& getLanguage() const { return language_; }
  bool notEnglish() const { return language_ != "en"; }

  // Selects the fonts for the language's script and reads <share>/data/phrases.json, keeping
  // only the active language. A missing or broken table is logged; lookups then fall back.
  void init();
  // Keeps the active language's translations from a phrase table ({"phrases": {english:
  // {code: text}}}). Broken entries are logged, naming `source`, and left out; false then.
  bool load(const nlohmann::json& table, std::string_view source);

  // The text to show for an English text: "" for "", the text itself in English, otherwise its
  // translation, or the lower-cased text when there is none ("MISSING TRANSLATION:" is logged
  // when the table has no such key at all).
  std::string get(std::string_view english);
  // Whether the active language has a phrase of its own for an English text (English always
  // has): art lettered in English is written over in the language only where this holds.
  bool translates(std::string_view english) const;

 private:
  void selectFonts();

  App& app_;
  std::string language_ = "en";
  // Lower-cased English key -> translation into the active language (none: key without one).
  std::map<std::string, std::optional<std::string>, std::less<>> phrases_;
};

}  // namespace quorvel
