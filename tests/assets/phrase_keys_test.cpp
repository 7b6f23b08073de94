// Every text the code asks the phrase table for is in it: a key the code uses but the table
// lacks would show the lower-cased English to every player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

std::string lowercase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

TEST(PhraseKeys, EveryKeyTheCodeUsesIsInTheTable) {
  const char* src = std::getenv("QV_SOURCE_DIR");
  if (!src || !*src) GTEST_SKIP() << "QV_SOURCE_DIR is not set";
  std::ifstream in(std::filesystem::path(src) / "data" / "phrases.json");
  ASSERT_TRUE(in) << "data/phrases.json is missing";
  nlohmann::json table = nlohmann::json::parse(in);
  std::set<std::string> keys;
  for (auto it = table["phrases"].begin(); it != table["phrases"].end(); ++it)
    keys.insert(lowercase(it.key()));

  // Literal keys handed to the language module anywhere in the game's code.
  const std::regex call(R"(languages_?\.get\(\s*"((?:[^"\\]|\\.)*)\")");
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(src) / "game")) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    std::ifstream f(entry.path());
    std::stringstream text;
    text << f.rdbuf();
    const std::string code = text.str();
    for (std::sregex_iterator m(code.begin(), code.end(), call), end; m != end; ++m) {
      ++seen;
      EXPECT_TRUE(keys.count(lowercase((*m)[1].str())))
          << entry.path().filename().string() << " asks for \"" << (*m)[1].str() << "\"";
    }
  }
  EXPECT_GT(seen, 0) << "no lookups found: has the module been renamed?";
}

}  // namespace
