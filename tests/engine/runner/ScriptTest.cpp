/*
 * Checks the runner's two text parsers. Script text goes through Script::parse, or through
 * Script::load when it comes from a path, and gives a list of commands or an error text. Program
 * arguments go through CommandLine::parse and give options or an error text. Both results are read
 * the same way: ok() first, then the parsed values or the error. The limits on times, window
 * sides, line length and file size are tried close to their edges, where an off-by-one would show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <string>

#include "engine/runner/CommandLine.h"
#include "engine/runner/Script.h"

namespace qv {
namespace {

TEST(Script, ParsesEveryCommand) {
  auto r = Script::parse(
      "# a comment\n"
      "\n"
      "at 0 tap 160 240\n"
      "at 100 tap 10.5 20 200\n"
      "at 100 down 2 1 2\n"
      "at 150 move 2 3 4\n"
      "at 200 up 2 5 6\n"
      "at 300 key back\n"
      "at 400 tapframe buttonPlayUp\n"
      "at 500 setting sfx 0\n"
      "at 600 shot a.png\n"
      "at 700 state s.json\n"
      "at 800 quit\n"
      "at 900 resize 1000 700\n"
      "at 950 keydown back\n"
      "at 960 keyup space\n"
      "at 970 cancel 3 7.25 8\n");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.commands.size(), 15u);
  using K = ScriptCommand::Kind;
  EXPECT_EQ(r.commands[0].kind, K::Tap);
  EXPECT_EQ(r.commands[0].line, 3);
  // A tap without a third number gets a hold of 60 ms; the next tap brings its own 200.
  EXPECT_DOUBLE_EQ(r.commands[0].holdMs, 60);
  EXPECT_DOUBLE_EQ(r.commands[1].x, 10.5);
  EXPECT_DOUBLE_EQ(r.commands[1].holdMs, 200);
  EXPECT_EQ(r.commands[2].touchId, 2);
  EXPECT_EQ(r.commands[5].text, "back");
  EXPECT_EQ(r.commands[6].text, "buttonPlayUp");
  // The value of a setting stays text: the 0 is kept as a string.
  EXPECT_EQ(r.commands[7].value, "0");
  EXPECT_EQ(r.commands[9].text, "s.json");
  EXPECT_EQ(r.commands[10].kind, K::Quit);
  EXPECT_DOUBLE_EQ(r.commands[10].timeMs, 800);
  EXPECT_EQ(r.commands[11].kind, K::Resize);
  EXPECT_EQ(r.commands[11].width, 1000);
  EXPECT_EQ(r.commands[11].height, 700);
  EXPECT_EQ(r.commands[12].kind, K::KeyDown);
  EXPECT_EQ(r.commands[12].text, "back");
  EXPECT_EQ(r.commands[13].kind, K::KeyUp);
  EXPECT_EQ(r.commands[13].text, "space");
  EXPECT_EQ(r.commands[14].kind, K::Cancel);
  EXPECT_EQ(r.commands[14].touchId, 3);
  EXPECT_DOUBLE_EQ(r.commands[14].x, 7.25);
}

// The game clock counts whole milliseconds up to 2^53 ms; a later time is refused rather than
// waited for at full speed for ever. The step past the boundary is the next double up.
TEST(Script, TimesUpToTheEndOfTheGameClock) {
  // Above 2^53 doubles lie 2 apart, so the refused tap starts at a time ending in 934, not 933:
  // 933 + 60 is 993, which would round back to 992, the limit itself.
  ASSERT_EQ(Script::kLastTimeMs, 9007199254740992.0);
  struct Case {
    const char* text;
    bool ok;
  };
  // A tap must also end inside the clock, so its hold is added to its start. With the default 60
  // ms a start ending in 932 lifts at 992, the last allowed time, and one ending in 934 lifts at
  // 994. From a start of 0 the hold alone may reach the limit.
  for (const Case& c : {Case{"at 9007199254740992 quit\n", true},
                        Case{"at 9007199254740994 quit\n", false},
                        Case{"at 1e308 quit\n", false},
                        Case{"at 9007199254740932 tap 1 2\n", true},   // the up at the last ms
                        Case{"at 9007199254740934 tap 1 2\n", false},  // the up past it
                        Case{"at 0 tap 1 2 9007199254740992\n", true},
                        Case{"at 0 tap 1 2 1e300\n", false}}) {
    SCOPED_TRACE(c.text);
    auto r = Script::parse(c.text);
    EXPECT_EQ(r.ok(), c.ok) << r.error;
    if (!c.ok) {
      // A search with rfind from position 0 can match only at the start, so a result of 0 means
      // that the error begins with this text.
      EXPECT_EQ(r.error.rfind("line 1: ", 0), 0u) << r.error;
      EXPECT_NE(r.error.find("end of the game clock"), std::string::npos) << r.error;
    }
  }
}

TEST(Script, WindowSizesFromOnePixelToTheLargestSide) {
  ASSERT_EQ(Script::kMaxWindowSide, 16384);
  struct Case {
    const char* text;
    bool ok;
  };
  // Both sides must be whole numbers from 1 to 16384. 16385 is one too many, 0 is one too few,
  // 10.5 is not whole, and a width alone is too few arguments.
  for (const Case& c : {Case{"at 0 resize 1 1\n", true}, Case{"at 0 resize 16384 16384\n", true},
                        Case{"at 0 resize 16385 700\n", false}, Case{"at 0 resize 1000 0\n", false},
                        Case{"at 0 resize 10.5 700\n", false}, Case{"at 0 resize 1000\n", false}}) {
    SCOPED_TRACE(c.text);
    auto r = Script::parse(c.text);
    EXPECT_EQ(r.ok(), c.ok) << r.error;
  }
}

struct BadScript {
  const char* what;
  const char* text;
  const char* error;  // the expected start of the error
};

class ScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrors, NameTheLine) {
  auto r = Script::parse(GetParam().text);
  EXPECT_FALSE(r.ok()) << GetParam().what;
  // A parse is all or nothing: in the "bad time" case the first line is good, yet its command is
  // not handed out either.
  EXPECT_TRUE(r.commands.empty());
  EXPECT_EQ(r.error.rfind(GetParam().error, 0), 0u) << GetParam().what << ": " << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrors,
    ::testing::Values(
        BadScript{"bad time", "at 0 quit\nat soon quit\n", "line 2: bad time"},
        BadScript{"negative time", "at -5 quit\n", "line 1: bad time"},
        BadScript{"descending time", "at 500 quit\n\nat 400 quit\n", "line 3: time 400 goes back"},
        BadScript{"unknown command", "at 0 jump 1 2\n", "line 1: unknown command \"jump\""},
        BadScript{"no at", "tap 1 2\n", "line 1: expected"},
        BadScript{"missing command", "at 100\n", "line 1: expected"},
        BadScript{"too few arguments", "at 0 tap 1\n", "line 1: wrong number of arguments"},
        BadScript{"too many arguments", "at 0 quit now\n", "line 1: wrong number of arguments"},
        BadScript{"bad number", "# c\nat 0 tap 1 y\n", "line 2: bad number \"y\""},
        BadScript{"bad number with junk", "at 0 move 1 2px 3\n", "line 1: bad number \"2px\""},
        BadScript{"bad touch id", "at 0 down a 1 2\n", "line 1: bad touch id"},
        BadScript{"bad hold", "at 0 tap 1 2 -3\n", "line 1: bad hold time"},
        BadScript{"unknown key", "at 0 key enter\n", "line 1: unknown key"},
        BadScript{"bad key half", "at 0 keydown a\"b\n", "line 1: bad key name"},
        BadScript{"cancel without id", "at 0 cancel x 1 2\n", "line 1: bad touch id"}));

TEST(Script, MissingFileIsAnError) {
  auto r = Script::load("/nonexistent/dir/script.txt");
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("cannot read"), std::string::npos);
}

TEST(Script, AFolderIsNotAScript) {
  // The temporary folder exists, so this is told apart from a path that cannot be read.
  auto r = Script::load(::testing::TempDir());
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("is a folder, not a script"), std::string::npos) << r.error;
}

TEST(Script, ALineIsAtMost4096Bytes) {
  const std::string head = "at 0 state ";
  std::string path(4096 - head.size(), 'p');
  EXPECT_TRUE(Script::parse(head + path + "\n").ok());
  auto r = Script::parse("at 0 quit\n" + head + path + "p\n");
  EXPECT_EQ(r.error, "line 2: longer than 4096 bytes; not a script");
}

TEST(Script, ADeviceThatNeverEndsOrCannotBeReadIsRefusedAtOnce) {
  // The device gives zero bytes without end and no line break, so the load returns only if the
  // line bound is applied while reading, not once the input has ended.
  auto zero = Script::load("/dev/zero");
  EXPECT_EQ(zero.error, "line 1: longer than 4096 bytes; not a script");
  // Opens, then fails its first read (EIO).
  auto mem = Script::load("/proc/self/mem");
  EXPECT_EQ(mem.error.rfind("cannot read script \"/proc/self/mem\": ", 0), 0u) << mem.error;
  // Short lines without end: the size bound.
  const auto path = std::filesystem::path(::testing::TempDir()) / "long_script.txt";
  {
    // The stream lives in its own block so that it is flushed and closed before load opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    const std::string line = "# a comment line of the script, padded out to a hundred bytes or so .........................\n";
    // Another line is written as long as the file holds 8388608 bytes or fewer, so it ends past
    // the bound by one line at most.
    for (std::size_t n = 0; n * line.size() <= 8u * 1024u * 1024u; ++n) out << line;
  }
  auto big = Script::load(path.string());
  EXPECT_NE(big.error.find("is longer than 8388608 bytes; not a script"), std::string::npos) << big.error;
  std::filesystem::remove(path);
}

// A value may follow its flag as the next argument or after an equals sign; --size 640x1280 and
// --seed=42 show both forms.
TEST(CommandLine, ParsesEveryFlag) {
  auto r = CommandLine::parse({"--headless", "--size", "640x1280", "--seed=42", "--data-dir", "/tmp/d",
                               "--clock", "2026-12-24T18:30", "--lang", "de", "--platform",
                               "android", "--script", "s.txt", "--autoplay", "--frame-times",
                               "f.csv", "--record=r.txt"});
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.pixelWidth, 640);
  EXPECT_EQ(o.pixelHeight, 1280);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  // The expected value comes from the same Device::parseClock, so this shows that the flag's text
  // is read as a clock time, not which number that is.
  EXPECT_EQ(o.clockLocalSeconds, Device::parseClock("2026-12-24T18:30"));
  EXPECT_EQ(o.language, "de");
  EXPECT_EQ(o.platform, PlatformKind::Android);
  EXPECT_EQ(o.scriptPath, "s.txt");
  EXPECT_TRUE(o.autoplay);
  EXPECT_TRUE(o.sizeGiven);
  EXPECT_EQ(o.frameTimesPath, "f.csv");
  EXPECT_EQ(o.recordPath, "r.txt");
  auto d = CommandLine::parse(std::vector<std::string>{});
  // Without the flag the size is still 540 by 960, so only sizeGiven tells a default from a size
  // that was asked for.
  EXPECT_FALSE(d.options.sizeGiven);
  EXPECT_TRUE(d.options.frameTimesPath.empty());
  EXPECT_TRUE(d.options.recordPath.empty());
  EXPECT_FALSE(d.options.headless);
  EXPECT_FALSE(d.options.autoplay);
  EXPECT_EQ(d.options.pixelWidth, 540);
  EXPECT_EQ(d.options.pixelHeight, 960);
}

// The word after --autoplay is its value only when it is not a flag itself. So "--autoplay
// --headless" leaves the hands empty, and the equals form names them without touching the next
// argument.
TEST(CommandLine, AutoplayTakesAnOptionalHands) {
  struct Case {
    std::vector<std::string> args;
    std::string hands;
  } cases[] = {{{"--autoplay"}, ""},
               {{"--autoplay", "human"}, "human"},
               {{"--autoplay=human", "--headless"}, "human"},
               {{"--autoplay", "--headless"}, ""}};
  for (const Case& c : cases) {
    auto r = CommandLine::parse(c.args);
    ASSERT_TRUE(r.ok()) << c.args.size() << ": " << r.error;
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_EQ(r.options.autoplayHands, c.hands) << c.args[0];
  }
  // The flag after a bare --autoplay is not swallowed as its value but takes effect.
  EXPECT_TRUE(CommandLine::parse({"--autoplay", "--headless"}).options.headless);
  auto wrong = CommandLine::parse({"--autoplay", "robot"});
  EXPECT_NE(wrong.error.find("--autoplay takes \"human\" or nothing"), std::string::npos) << wrong.error;
}

TEST(CommandLine, UsageErrors) {
  // Among these are a size with one side, a size of 0 by 10, flags without their value, an empty
  // value after the equals sign, a value on a flag that takes none, and a word that belongs to no
  // flag.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--fast"}, {"--size", "640"}, {"--size", "0x10"}, {"--size"}, {"--seed", "-1"},
           {"--clock", "tomorrow"}, {"--platform", "amiga"}, {"--headless=yes"}, {"--autoplay=on"}, {"stray"},
           {"--frame-times"}, {"--record"}, {"--record="}}) {
    auto r = CommandLine::parse(args);
    EXPECT_FALSE(r.ok()) << args[0];
  }
  EXPECT_TRUE(CommandLine::parse({"--help"}).help);
}

}  // namespace
}  // namespace qv
