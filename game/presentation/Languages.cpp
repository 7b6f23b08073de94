#include "game/presentation/Languages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "game/app/App.h"
#include "game/presentation/Helpers.h"

namespace quorvel {

namespace {

// Only A-Z change, so UTF-8 text passes through intact.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// "pt_BR.UTF-8", "pt-BR" and "PT-br@euro" all become "pt-br".
std::string normaliseLocale(std::string_view code) {
  std::string out = lowerAscii(code.substr(0, code.find_first_of(".@")));
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

// The hand-written font has Latin letters only: Chinese, Japanese, Korean and Russian text
// needs the fallback font, which has all four scripts.
bool usesCjkScript(const std::string& language) {
  return language == "zh" || language == "ja" || language == "ko" || language == "ru";
}

}  // namespace

const std::vector<std::string>& Languages::supported() {
  static const std::vector<std::string> codes = {"zh", "ja", "ko", "es", "pt",
                                                 "de", "fr", "ru", "it", "ptbr"};
  return codes;
}

Languages::Languages(App& app) : app_(app) {}

void Languages::setLanguage(const std::string& code, const std::string& interfaceLanguage) {
  const std::string locale = normaliseLocale(code);
  std::string language = locale == "pt-br" ? "ptbr" : locale.substr(0, locale.find('-'));
  // Our Chinese phrases are in Simplified characters; a Traditional-script device reads the
  // English ones instead.
  if (language == "zh" && (locale.find("hant") != std::string::npos ||
                           lowerAscii(interfaceLanguage).find("hant") != std::string::npos))
    language = "en";
  const auto& codes = supported();
  if (std::find(codes.begin(), codes.end(), language) == codes.end()) language = "en";
  language_ = language;
  app_.env.gameSettings.notEnglish = notEnglish();
}

void Languages::init() {
  selectFonts();
  phrases_.clear();
  const auto path = std::filesystem::path(app_.config.shareDir) / "data" / "phrases.json";
  std::ifstream in(path);
  if (!in) {
    app_.print("phrases.json: cannot read " + path.string());
    return;
  }
  const auto table = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (table.is_discarded()) {
    app_.print("phrases.json: not valid JSON");
    return;
  }
  load(table, "phrases.json");
}

void Languages::selectFonts() {
  Fonts& font = app_.env.font;
  font = Fonts{};
  if (!usesCjkScript(language_)) return;
  // The CJK font has a single weight, so bold and light are the same face; `reserve` keeps
  // the hand-written font for the artwork-like texts.
  const auto path = std::filesystem::path(app_.config.shareDir) / "fonts" / kCjkFontFile;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    app_.print("No font for " + language_ + " at " + path.string());
    return;
  }
  font.bold = path.string();  // the font cache takes absolute paths as they are
  font.light = path.string();
}

namespace {
// The longest phrase or translation, in bytes (ours are under 100): a text of millions of
// characters would hold up text shaping for minutes.
constexpr std::size_t kMaxPhraseBytes = 512;
}  // namespace

bool Languages::load(const nlohmann::json& table, std::string_view source) {
  const std::string file(source);
  if (!table.is_object() || !table.contains("phrases") || !table["phrases"].is_object()) {
    app_.print(file + ": no table of phrases");
    return false;
  }
  bool clean = true;
  for (const auto& [english, translations] : table["phrases"].items()) {
    std::string key = lowerAscii(english);
    if (phrases_.count(key)) {
      app_.print(file + ": \"" + english + "\" is in the table already (keys ignore letter case)");
      clean = false;
      continue;
    }
    if (!translations.is_object()) {
      app_.print(file + ": \"" + english + "\" has no table of translations");
      clean = false;
      continue;
    }
    if (english.size() > kMaxPhraseBytes) {
      app_.print(file + ": a phrase of " + std::to_string(english.size()) + " bytes, more than the " +
                 std::to_string(kMaxPhraseBytes) + " a phrase may have, is left out");
      clean = false;
      continue;
    }
    std::optional<std::string> text;
    if (auto it = translations.find(language_); it != translations.end()) {
      if (it->is_string() && !it->get_ref<const std::string&>().empty()) {
        text = it->get<std::string>();
        if (cutText(*text, kMaxPhraseBytes)) {
          app_.print(file + ": \"" + english + "\"." + language_ + " cut to " +
                     std::to_string(kMaxPhraseBytes) + " bytes");
          clean = false;
        }
      } else {
        app_.print(file + ": \"" + english + "\"." + language_ + " is not a text");
        clean = false;
      }
    }
    phrases_.emplace(std::move(key), std::move(text));
  }
  return clean;
}

std::string Languages::get(std::string_view english) {
  if (english.empty()) return {};
  if (language_ == "en") return std::string(english);
  std::string key = lowerAscii(english);
  auto it = phrases_.find(key);
  if (it == phrases_.end()) {
    app_.print("MISSING TRANSLATION: " + key);
    return key;
  }
  return it->second ? *it->second : key;
}

bool Languages::translates(std::string_view english) const {
  if (language_ == "en") return true;
  auto it = phrases_.find(lowerAscii(english));
  return it != phrases_.end() && it->second.has_value();
}

}  // namespace quorvel
