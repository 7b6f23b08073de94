// The bounded JSON reader: its size and nesting limits at the boundary and one past it, and
// numbers a double cannot hold.
#include "engine/storage/JsonReader.h"

#include <gtest/gtest.h>

#include "engine/storage/AtomicFile.h"
#include "tests/engine/storage/TempFolder.h"

namespace qv {
namespace {

// Wraps a 1 in the given number of brackets: nested(2) is [[1]].
std::string nested(int levels, const std::string& open = "[", const std::string& close = "]") {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += "1";
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

// Objects and arrays in turn: {"a":[{"a":[ ... 1 ... ]}]}
std::string mixed(int levels) {
  std::string head, tail;
  // Even levels open an object and odd ones an array. Each closer goes in front of the tail, so
  // the closers come out in reverse order: mixed(2) is {"a":[1]}.
  for (int i = 0; i < levels; ++i) {
    head += i % 2 ? "[" : "{\"a\":";
    tail = (i % 2 ? "]" : "}") + tail;
  }
  return head + "1" + tail;
}

TEST(JsonReader, NestingUpToTheLimitIsReadAndOneMoreLevelIsRefused) {
  const int limit = JsonLimits::kDefaultMaxDepth;
  // The cases and the error text below are written for 64, so a changed default stops the test
  // here.
  ASSERT_EQ(limit, 64);
  struct Case {
    const char* what;
    std::string text;
    bool read;
  };
  // Depth counts the brackets open at one time, not all brackets in the text. The siblings show
  // it: the outer array and 63 levels inside it make 64, and the second array starts again from
  // the outer one.
  const Case cases[] = {
      {"arrays at the limit", nested(limit), true},
      {"arrays one past", nested(limit + 1), false},
      {"objects and arrays at the limit", mixed(limit), true},
      {"objects and arrays one past", mixed(limit + 1), false},
      {"200,000 levels", nested(200000), false},
      {"unclosed levels past the limit", std::string(limit + 1, '['), false},
      // Brackets inside strings, escaped quotes included, are text, not levels.
      {"brackets in a string", "[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]",
       true},
      {"siblings do not add up", "[" + nested(limit - 1) + "," + nested(limit - 1) + "]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto v = JsonReader::parse(c.text, error);
    EXPECT_EQ(v.has_value(), c.read) << error;
    if (!c.read) {
      // The unclosed brackets are also bad JSON, yet the error must name the depth, so the limit
      // is reported before the end of the text is found to be wrong.
      EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;
    }
  }
}

TEST(JsonReader, TextUpToTheSizeLimitIsReadAndOneByteMoreIsRefused) {
  JsonLimits small;
  small.maxBytes = 16;
  const std::string atLimit = "[" + std::string(14, '1') + "]";  // 16 bytes
  ASSERT_EQ(atLimit.size(), 16u);
  std::string error;
  EXPECT_TRUE(JsonReader::parse(atLimit, error, small)) << error;
  // A trailing space is allowed in JSON, so only the 17th byte can be the reason for the refusal.
  EXPECT_FALSE(JsonReader::parse(atLimit + " ", error, small));
  EXPECT_NE(error.find("larger than 16 bytes"), std::string::npos) << error;

  test::TempFolder temp;
  const auto file = temp.path() / "t.json";
  ASSERT_TRUE(AtomicFile::write(file, atLimit, error));
  // The same limit applies to a file: 16 bytes are read and 17 are refused.
  EXPECT_TRUE(JsonReader::readFile(file, error, small)) << error;
  ASSERT_TRUE(AtomicFile::write(file, atLimit + " ", error));
  EXPECT_FALSE(JsonReader::readFile(file, error, small));
  EXPECT_FALSE(JsonReader::readFile(temp.path() / "missing.json", error));
  EXPECT_FALSE(error.empty());
}

TEST(JsonReader, NumbersTooLargeForADoubleReadAsNull) {
  using nlohmann::json;
  struct Case {
    const char* text;
    json expected;
  };
  // 400 digits make a whole number near 1e400, while a double ends at about 1.8e308. The size
  // matters, not the way it is written.
  const std::string hugeWhole = "[" + std::string(400, '9') + ",2]";
  // Only the number that does not fit turns into null and its neighbours keep their values.
  // 1.7976931348623157e308 is the largest finite double and must come through unchanged.
  const Case cases[] = {
      {R"({"a":1e400,"b":2})", json{{"a", nullptr}, {"b", 2}}},
      {R"([-1E+400,1.7976931348623157e308])", json::array({nullptr, 1.7976931348623157e308})},
      {hugeWhole.c_str(), json::array({nullptr, 2})},
      {R"([1e-400])", json::array({0.0})},                 // underflow is zero, as before
      {R"({"1e400":"1e400"})", json{{"1e400", "1e400"}}},  // text is text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto v = JsonReader::parse(c.text, error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(*v, c.expected);
  }
}

TEST(JsonReader, WhatIsNotJsonIsRefusedWithAReason) {
  // Besides plain syntax errors, these are the empty text, words after a complete value, a string
  // byte that is not UTF-8, and closing brackets that were not opened.
  for (const char* bad : {"", "{", "[1,]", "nope", "{\"a\":1} trailing", "\"\xff\"", "]]]]"}) {
    SCOPED_TRACE(bad);
    // The error starts empty for each text, so a reason found below was set by this parse.
    std::string error;
    EXPECT_FALSE(JsonReader::parse(bad, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace qv
