#include "engine/storage/JsonReader.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/storage/AtomicFile.h"

namespace qv {

namespace {

bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether a number token is too large for a double (strtod's overflow). Underflow reads as a
// tiny number or zero, as the JSON library itself reads it.
bool overflows(std::string_view token) {
  // Fewer than 16 characters without an exponent cannot leave a double's range.
  if (token.size() < 16 && token.find_first_of("eE") == std::string_view::npos) return false;
  std::string text(token);
  // strtod follows the C locale's decimal point; the token always uses '.'.
  const char point = std::localeconv()->decimal_point[0];
  if (point != '.')
    for (char& c : text)
      if (c == '.') c = point;
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  return std::isinf(v);
}

// One walk over the text, skipping its strings: how deeply the containers nest (it stops as
// soon as that passes stopAbove, the text being refused then) and, when asked, where the
// number tokens are that overflow a double (start, length).
struct Scan {
  int deepest = 0;
  std::vector<std::pair<std::size_t, std::size_t>> overflowing;
};

Scan scan(std::string_view text, int stopAbove, bool findOverflows) {
  Scan result;
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > result.deepest) result.deepest = depth;
      if (result.deepest > stopAbove) return result;
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (findOverflows && (c == '-' || (c >= '0' && c <= '9'))) {
      std::size_t end = i;
      while (end < text.size() && isNumberChar(text[end])) ++end;
      if (overflows(text.substr(i, end - i))) result.overflowing.emplace_back(i, end - i);
      i = end - 1;
    }
  }
  return result;
}

}  // namespace

int JsonReader::nestingDepth(std::string_view text, int stopAbove) {
  return scan(text, stopAbove, false).deepest;
}

std::optional<nlohmann::json> JsonReader::parse(std::string_view text, std::string& error,
                                                const JsonLimits& limits) {
  if (text.size() > limits.maxBytes) {
    error = "larger than " + std::to_string(limits.maxBytes) + " bytes";
    return std::nullopt;
  }
  // Number tokens outside strings that overflow a double become null.
  const Scan found = scan(text, limits.maxDepth, true);
  if (found.deepest > limits.maxDepth) {
    error = "nested deeper than " + std::to_string(limits.maxDepth) + " levels";
    return std::nullopt;
  }
  const auto& overflowing = found.overflowing;
  std::string patched;
  if (!overflowing.empty()) {
    std::size_t from = 0;
    for (const auto& [start, length] : overflowing) {
      patched.append(text.substr(from, start - from));
      patched.append("null");
      from = start + length;
    }
    patched.append(text.substr(from));
    text = patched;
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    error = e.what();
  }
  return std::nullopt;
}

std::optional<nlohmann::json> JsonReader::readFile(const std::filesystem::path& file,
                                                   std::string& error, const JsonLimits& limits) {
  auto text = AtomicFile::read(file, error, limits.maxBytes);
  if (!text) return std::nullopt;
  return parse(*text, error, limits);
}

}  // namespace qv
