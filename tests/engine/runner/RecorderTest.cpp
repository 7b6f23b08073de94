// A recording read back by the script reader: every event on the millisecond of the frame that
// delivered it, coordinates exact, the settings at the start, the header's flags.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/runner/Recorder.h"
#include "engine/runner/Script.h"

namespace qv {
namespace {

// Gives each test its own file name with a random number, so runs side by side do not share a
// recording. TearDown also runs after a failed ASSERT, and removing a file that was never made is
// no error.
class RecorderFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    path_ = (std::filesystem::temp_directory_path() / ("qv-recording-" + std::to_string(rd()) + ".txt")).string();
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::string path_;
};

TEST_F(RecorderFile, EventsReadBackOnTheirFrameWithExactCoordinates) {
  {
    // Lives in its own block, so the recorder is destroyed and its file closed before the text is
    // read back.
    Recorder r(path_);
    ASSERT_TRUE(r.ok());
    Recorder::Session s{8812, 540, 960, "android", "2026-06-15T12:00", "de_DE.UTF-8"};
    r.begin(s, nlohmann::json{{"totalPlays", 3}, {"hadXmasSpecial", true}, {"score", 12.5}});
    Input::QueuedEvent down;
    down.phase = TouchPhase::Began;
    down.id = 2;
    down.x = 160.1234567890123;
    down.y = 1.0 / 3.0;
    down.timeMs = 5 * kFrameMs;  // 83.33 ms
    r.event(down);
    Input::QueuedEvent key;
    key.isKey = true;
    key.keyName = "back";
    key.keyPhase = KeyPhase::Up;
    key.timeMs = 6 * kFrameMs;  // exactly 100 ms, however the sum rounds
    r.event(key);
    // A copy of the press, so the cancel carries the same touch id and position.
    Input::QueuedEvent cancel = down;
    cancel.phase = TouchPhase::Cancelled;
    cancel.timeMs = 7 * kFrameMs;
    r.event(cancel);
    r.resize(7 * kFrameMs, 1000, 700);
    r.end(60 * kFrameMs);
  }
  std::ifstream in(path_);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ScriptParseResult p = Script::parse(text);
  ASSERT_TRUE(p.ok()) << p.error << "\n" << text;
  using K = ScriptCommand::Kind;
  // Three settings, then press, key, cancel, resize and quit. The checks below index into this
  // list, so a wrong count stops the test.
  ASSERT_EQ(p.commands.size(), 8u) << text;
  // The settings first, at time 0.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.commands[i].kind, K::Setting);
    EXPECT_EQ(p.commands[i].timeMs, 0);
  }
  EXPECT_EQ(text.find("setting score 12.5\n") != std::string::npos, true) << text;
  EXPECT_EQ(text.find("setting hadXmasSpecial true\n") != std::string::npos, true) << text;
  const ScriptCommand& d = p.commands[3];
  EXPECT_EQ(d.kind, K::Down);
  EXPECT_EQ(d.timeMs, 83);  // within the frame's step: after 66.67, not after 83.33
  EXPECT_EQ(d.touchId, 2);
  // Compared exactly, not nearly: the recorder has to write enough digits for the same double to
  // be read back.
  EXPECT_EQ(d.x, 160.1234567890123);
  EXPECT_EQ(d.y, 1.0 / 3.0);
  EXPECT_EQ(p.commands[4].kind, K::KeyUp);
  EXPECT_EQ(p.commands[4].text, "back");
  // Six frame steps may add up to slightly less than 100, and cutting off the fraction then gives
  // 99. Either value is after 83.33, so the key still belongs to the same frame. The quit at 60
  // frames has the same leeway.
  EXPECT_GE(p.commands[4].timeMs, 99);
  EXPECT_LE(p.commands[4].timeMs, 100);
  EXPECT_EQ(p.commands[5].kind, K::Cancel);
  // 7 * 16.67 = 116.67 ms with the fraction dropped. Rounding up to 117 would pass the frame's own
  // time and deliver the cancel one frame late.
  EXPECT_EQ(p.commands[5].timeMs, 116);
  EXPECT_EQ(p.commands[6].kind, K::Resize);
  EXPECT_EQ(p.commands[6].width, 1000);
  EXPECT_EQ(p.commands[7].kind, K::Quit);
  EXPECT_GE(p.commands[7].timeMs, 999);

  // The session comes back as a list of command line arguments, each flag followed by its value,
  // with width and height joined as 540x960.
  const std::vector<std::string> flags = Recorder::headerFlags(path_);
  const std::vector<std::string> want = {"--seed", "8812", "--size", "540x960", "--platform", "android",
                                         "--clock", "2026-06-15T12:00", "--lang", "de_DE.UTF-8"};
  EXPECT_EQ(flags, want);
}

// Flags are read from lines starting with "#!". A plain comment between them is passed over, but
// the first command ends the header, so a flag line after it has no effect.
TEST_F(RecorderFile, OnlyTheTopCommentsAreAHeader) {
  struct Case {
    const char* text;
    std::vector<std::string> flags;
  };
  const Case cases[] = {
      {"at 0 quit\n", {}},
      {"# plain comment\nat 0 quit\n", {}},
      {"#! --seed 4\n# more\n#! --size 10x20\nat 0 quit\n", {"--seed", "4", "--size", "10x20"}},
      {"at 0 quit\n#! --seed 4\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Replaces the previous case's text and closes the file at the end of the statement, before
    // headerFlags() opens it.
    std::ofstream(path_) << c.text;
    EXPECT_EQ(Recorder::headerFlags(path_), c.flags);
  }
  // A recording may set the seed, but not where data is kept or whether a new recording is
  // written.
  EXPECT_TRUE(Recorder::headerFlagAllowed("--seed"));
  EXPECT_FALSE(Recorder::headerFlagAllowed("--data-dir"));
  EXPECT_FALSE(Recorder::headerFlagAllowed("--record"));
}

}  // namespace
}  // namespace qv
