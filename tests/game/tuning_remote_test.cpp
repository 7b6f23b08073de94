// The tuning table against a real server on 127.0.0.1: the version check, the download, the
// stored copy and every way they can fail.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/storage/JsonReader.h"
#include "game/state/GameSettings.h"
#include "game/state/PlayerData.h"
#include "game/state/SettingsCipher.h"
#include "tests/game/GameFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace quorvel::test {
namespace {

using nlohmann::json;
using qv::test::LoopbackRoute;

// Runs the game against a loopback server that plays the part of the remote tuning folder. A test
// first publishes a version file and an enciphered settings file, then launches, because the
// launch starts the version check, and then settles, which runs frames until the requests are
// answered. Results are read from the live tuning table, the log, the server's hit counts and the
// stored settings.json. A relaunch keeps the data folder, so it shows what the stored copy does at
// the next start.
class TuningRemote : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(server_.running());
    // Must be set before a launch to have an effect. The trailing slash matters, since the file
    // names follow it directly to reach the routes /data/v.json and /data/settings.json. Tests
    // that want no network clear this value after SetUp.
    remoteFolder_ = server_.url("/data/");
  }

  std::string key() const { return AppConfig{}.settings.cipherKey; }
  std::string ciphered(const json& plain) const { return encipherNames(plain, key()).dump(); }
  // The version file is a list of one number, such as [7]. It is independent of the
  // settingsVersion inside the settings, so a test can announce 7 and deliver 6.
  void publish(int version, const json& settings) {
    server_.route("/data/v.json", LoopbackRoute::ok(json::array({version}).dump()));
    server_.route("/data/settings.json", LoopbackRoute::ok(ciphered(settings)));
  }
  // Runs frames until every request has been answered (the network is real).
  void settle() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits on the number of pending requests rather than on one answer, because a higher version
    // number leads to a second request for the settings. The limit of 10 real seconds keeps a
    // stuck request from hanging the run; reaching it reports nothing here, and the test's own
    // expectations fail instead.
    while (app().http().pending() > 0 && std::chrono::steady_clock::now() < until) {
      h().frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    h().frames(2);
  }
  // Reads the first line only. A missing file leaves the line empty and json::parse throws, which
  // fails the test; names that cannot be deciphered give a null value, which matches no expected
  // number.
  json storedPlain() {
    std::ifstream in(dataDir() / "settings.json");
    std::string line;
    std::getline(in, line);
    auto p = decipherNames(json::parse(line), key());
    return p ? *p : json();
  }
  bool logged(const std::string& s) { return h().engine().log().contains(s); }
  int logLines(const std::string& prefix) {
    int n = 0;
    // Counts lines that begin with the prefix, each match adding 1, whereas logged() only tells
    // whether the text occurs.
    for (const auto& line : h().engine().log().recent()) n += line.rfind(prefix, 0) == 0;
    return n;
  }

  qv::test::LoopbackHttpServer server_;
};

TEST_F(TuningRemote, PublishedSixUnderVersionSevenIsAppliedStoredThenNotAppliedAgain) {
  // Two comparisons decide here. The announced 7 is higher than the built-in 5, so the file is
  // fetched; the file's own 6 is also higher than 5, so it is applied, and the table then stands
  // at 6, not 7.
  publish(7, {{"settingsVersion", 6}, {"bounceFrames", 20}, {"grav", {{"x", 0}, {"y", 40}}}});
  launch();
  settle();
  EXPECT_TRUE(logged("loading online version"));
  EXPECT_EQ(app().gameSettings.settingsVersion(), 6);
  EXPECT_EQ(app().gameSettings.number("bounceFrames"), 20);
  EXPECT_EQ(app().gameSettings.grav().y, 40);
  EXPECT_TRUE(logged("File saved"));
  json stored = storedPlain();
  EXPECT_EQ(stored["settingsVersion"], 6);
  // minPower was not published, so 130 is the default: the whole table is saved, not just the
  // downloaded members.
  EXPECT_EQ(stored["minPower"], 130) << "the stored file holds every value";

  relaunch();
  EXPECT_EQ(app().gameSettings.number("bounceFrames"), 20) << "the stored copy applies at start";
  // Empties the log so that the check for "File saved" below sees only what this second download
  // writes.
  h().engine().log().clear();
  settle();
  // The server counts hits across both launches, one download for each.
  EXPECT_EQ(server_.hits("/data/settings.json"), 2) << "7 is still higher than 6";
  EXPECT_FALSE(logged("File saved")) << "6 is not higher than 6: not applied, not stored";
  EXPECT_EQ(app().gameSettings.settingsVersion(), 6);
}

TEST_F(TuningRemote, EqualVersionIsOutdatedAndNothingIsFetched) {
  // The comparison is strict: 5 against the built-in 5 is not newer, so the check ends after the
  // version file.
  publish(5, {{"settingsVersion", 5}});
  launch();
  settle();
  EXPECT_TRUE(logged("onlineVersionNumber 5"));
  EXPECT_TRUE(logged("online version outdated"));
  EXPECT_EQ(server_.hits("/data/settings.json"), 0);
}

TEST_F(TuningRemote, AbsentGravityKeepsItsValueAndUnknownMembersAreKept) {
  publish(6, {{"settingsVersion", 6}, {"futureKnob", 3}});
  launch();
  settle();
  EXPECT_EQ(app().gameSettings.grav().y, 38);
  EXPECT_EQ(app().gameSettings.value("futureKnob"), 3);
  EXPECT_EQ(storedPlain()["futureKnob"], 3) << "written back into the stored file";
}

// A member nested `levels` deep: {"settingsVersion":6,"deep":[[[...]]]} with enciphered names.
std::string deeplyNested(const std::string& cipheredHead, int levels) {
  // Cuts off the closing brace and splices the new member in as text, so the head must already
  // hold at least one member for the comma to follow. The record itself is one more level: 63
  // brackets make 64 levels in all, and 64 brackets make 65.
  return cipheredHead.substr(0, cipheredHead.size() - 1) + ",\"deep\":" + std::string(levels, '[') +
         std::string(levels, ']') + "}";
}

TEST_F(TuningRemote, FailuresChangeNothingAndEachRejectionSaysWhyInOneLine) {
  struct Case {
    const char* what;
    LoopbackRoute version;
    LoopbackRoute settings;
    const char* logLine;
  };
  const std::string download = "Settings rejected: downloaded settings.json: ";
  json bad = {{"settingsVersion", 6}, {"bounceFrames", "fourteen"}};
  json noSequences = {{"settingsVersion", 6}, {"sequenceData", json::array({{{"difficulty", 1}}})}};
  // Carries bounceFrames 3 so that a set applied by mistake would show up against the default of
  // 14.
  const std::string six = ciphered({{"settingsVersion", 6}, {"bounceFrames", 3}});
  // To reach the settings file at all, a case must announce a version above 5, hence the [7] and
  // [9]. The first four cases fail at the version file, before any settings are asked for.
  const Case cases[] = {
      {"version not JSON", LoopbackRoute::ok("<html>"), LoopbackRoute::ok("{}"),
       "couldn't get version number"},
      {"version nested past the limit", LoopbackRoute::ok(std::string(100000, '[')),
       LoopbackRoute::ok("{}"), "couldn't get version number"},
      {"version 404", LoopbackRoute::answer(404, "gone"), LoopbackRoute::ok("{}"), "Network error: "},
      {"version garbage bytes", LoopbackRoute::notHttp(), LoopbackRoute::ok("{}"), "Network error: "},
      {"settings not JSON", LoopbackRoute::ok("[7]"), LoopbackRoute::ok("{{{"), "downloaded settings.json: "},
      {"settings garbage bytes", LoopbackRoute::ok("[7]"), LoopbackRoute::ok("\x9c\xff\x01garbage"),
       "downloaded settings.json: "},
      {"settings truncated", LoopbackRoute::ok("[7]"), LoopbackRoute::ok(six.substr(0, six.size() / 2)),
       "downloaded settings.json: "},
      {"settings empty", LoopbackRoute::ok("[7]"), LoopbackRoute::ok(""),
       "downloaded settings.json: the answer is empty"},
      {"settings a list", LoopbackRoute::ok("[7]"), LoopbackRoute::ok("[6]"),
       "downloaded settings.json: the file is not one record of values"},
      {"settings names not enciphered", LoopbackRoute::ok("[7]"),
       LoopbackRoute::ok(json{{"settingsVersion", 6}, {"bounceFrames", 3}}.dump()),
       "downloaded settings.json: its member names are not enciphered"},
      {"settings version as text", LoopbackRoute::ok("[7]"),
       LoopbackRoute::ok(ciphered({{"settingsVersion", "6"}})),
       "downloaded settings.json: its settingsVersion is not a number"},
      {"settings without a version", LoopbackRoute::ok("[9]"),
       LoopbackRoute::ok(ciphered({{"bounceFrames", 3}})), "downloaded settings.json: it has no settingsVersion"},
      {"settings version not higher", LoopbackRoute::ok("[9]"),
       LoopbackRoute::ok(ciphered({{"settingsVersion", 5}, {"bounceFrames", 3}})),
       "downloaded settings.json: version 5 is not higher than 5"},
      {"settings 500", LoopbackRoute::ok("[9]"), LoopbackRoute::answer(500, ""), "Network error: "},
      {"settings with a broken value", LoopbackRoute::ok("[9]"), LoopbackRoute::ok(ciphered(bad)),
       "downloaded settings.json: bounceFrames is not a number"},
      {"settings missing difficulties", LoopbackRoute::ok("[9]"),
       LoopbackRoute::ok(ciphered(noSequences)), "downloaded settings.json: sequenceData"},
      {"a member nested 100,000 levels", LoopbackRoute::ok("[7]"),
       LoopbackRoute::ok(deeplyNested(six, 100000)), "downloaded settings.json: nested deeper than 64"},
      {"a member one level past the limit", LoopbackRoute::ok("[7]"),
       LoopbackRoute::ok(deeplyNested(six, 64)), "downloaded settings.json: nested deeper than 64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server_.route("/data/v.json", c.version);
    server_.route("/data/settings.json", c.settings);
    // The data folder is shared by all the cases, so a file left from an earlier one would be read
    // at launch and would also spoil the last check of the loop.
    std::filesystem::remove(dataDir() / "settings.json");
    launch();
    settle();
    EXPECT_TRUE(logged(c.logLine)) << c.logLine;
    // At most one, not exactly one, because network errors and an unreadable version number are
    // logged under other words.
    EXPECT_LE(logLines("Settings rejected: "), 1);
    // A refused set is dropped as a whole: the case with a broken bounceFrames carries a valid
    // settingsVersion of 6, and even that must not be taken over.
    EXPECT_EQ(app().gameSettings.settingsVersion(), 5);
    EXPECT_EQ(app().gameSettings.number("bounceFrames"), 14);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "settings.json"));
  }
}

TEST_F(TuningRemote, AMemberNestedOneLevelShortOfTheLimitIsAppliedStoredAndReadBack) {
  // The file's record is level 1, so a member of 63 levels reaches the limit exactly.
  publish(7, {{"settingsVersion", 6}});
  // Replaces the settings route that publish() has just set; the version file keeps announcing 7.
  server_.route("/data/settings.json",
                LoopbackRoute::ok(deeplyNested(ciphered({{"settingsVersion", 6}}), 63)));
  launch();
  settle();
  EXPECT_EQ(app().gameSettings.settingsVersion(), 6);
  EXPECT_TRUE(logged("File saved"));
  // No settle() follows, so the 6 is checked as the start left it. The stored copy must therefore
  // pass the same depth limit as the download, or a set that was accepted once would be lost at
  // the next start.
  relaunch();
  EXPECT_EQ(app().gameSettings.settingsVersion(), 6) << "the stored copy reads back";
}

TEST_F(TuningRemote, ADamagedStoredCopyLeavesTheDefaultsAndEverySavedValue) {
  remoteFolder_.clear();
  launch();
  // Puts a known value into the saved store, so that the loop can show that a bad tuning file does
  // not harm the player's data.
  h().setting("totalPlays", "12");
  h().advance(50);
  ASSERT_EQ(h().error(), "");
  struct Case {
    const char* what;
    std::string line;
    const char* logLine;
  };
  const std::string seven = ciphered({{"settingsVersion", 7}, {"bounceFrames", 3}});
  const Case cases[] = {
      {"nested 200,000 levels", deeplyNested(seven, 200000), "nested deeper than 64"},
      {"not JSON", seven.substr(0, 9), "stored settings.json: "},
      {"a list", "[7]", "the file is not one record of values"},
      // With its line end, one byte past the 8 MiB limit.
      {"larger than the limit", std::string(8 * 1024 * 1024, ' '), "is larger than 8388608 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The unnamed stream closes at the end of this statement, so the whole line is on disk before
    // the relaunch reads it.
    std::ofstream(dataDir() / "settings.json", std::ios::binary | std::ios::trunc) << c.line << "\n";
    relaunch();
    h().advance(6000);  // through the splash into the game scene, which saves the store
    EXPECT_EQ(scene(), "gameplay");
    EXPECT_EQ(logLines("Settings rejected: stored settings.json"), 1);
    EXPECT_TRUE(logged(c.logLine));
    EXPECT_EQ(app().gameSettings.settingsVersion(), 5);
    EXPECT_EQ(app().gameSettings.number("bounceFrames"), 14);
    // At least 12 rather than exactly 12, because entering the game scene counts a play of its
    // own.
    EXPECT_GE(app().playerData.settings().getNumber("totalPlays"), 12) << "saved values are kept";
  }
}

TEST_F(TuningRemote, RefusedConnectionIsANetworkError) {
  int fd = -1;
  // The descriptor stays open until the requests have settled, which keeps the port reserved;
  // closing it sooner would let another process take the port and answer.
  int port = qv::test::LoopbackHttpServer::reserveRefusingPort(fd);
  remoteFolder_ = "http://127.0.0.1:" + std::to_string(port) + "/data/";
  launch();
  settle();
  qv::test::LoopbackHttpServer::closeSocket(fd);
  EXPECT_TRUE(logged("Network error: "));
  EXPECT_EQ(app().gameSettings.settingsVersion(), 5);
}

// A machine without libcurl: the check fails with a clear network error (once in the log, with
// the reason the library could not be loaded), the tuning stays the defaults, the server is
// never asked, and the game goes on to its splash and plays offline.
TEST_F(TuningRemote, WithoutLibcurlTheCheckIsANetworkErrorAndTheGamePlaysOffline) {
  // Offers a newer version on purpose: if the check got through after all, the table would not
  // stay at 5.
  publish(7, {{"settingsVersion", 7}, {"gravity", 30}});
  ::setenv("QV_CURL_LIBRARY", "libcurl-not-on-this-machine.so.4", 1);
  // The variable is set only around this call, so the library has to be looked up during the
  // launch. Taking it away right afterwards keeps it from reaching later tests in the same
  // process.
  launch();
  ::unsetenv("QV_CURL_LIBRARY");
  settle();
  EXPECT_TRUE(logged("Network error: the network library is not available: libcurl-not-on-this-machine.so.4"));
  // Differs from the line above: that one is the failure of the request, this one the failure to
  // load the library, which must be logged just once.
  EXPECT_EQ(logLines("Network error: libcurl could not be loaded (libcurl-not-on-this-machine.so.4"), 1);
  EXPECT_EQ(app().gameSettings.settingsVersion(), 5);
  EXPECT_EQ(server_.hits("/data/v.json"), 0);
  h().frames(60);
  EXPECT_EQ(scene(), "splash");
}

TEST_F(TuningRemote, StoredFileAtTheDefaultVersionIsIgnoredAndAHigherOneApplies) {
  remoteFolder_.clear();  // no server: only the stored copy matters here
  auto write = [&](const json& plain) {
    std::ofstream(dataDir() / "settings.json") << "an older line\n" << ciphered(plain) << "\n";
  };
  // The same version as the defaults is not higher, so the stored 99 is passed over and
  // bounceFrames stays 14.
  write({{"settingsVersion", 5}, {"bounceFrames", 99}});
  launch();
  EXPECT_EQ(app().gameSettings.number("bounceFrames"), 14);
  write({{"settingsVersion", 8}, {"bounceFrames", 99}});
  relaunch();
  EXPECT_EQ(app().gameSettings.number("bounceFrames"), 99) << "the last line of the file counts";
  EXPECT_EQ(app().gameSettings.settingsVersion(), 8);
}

TEST_F(TuningRemote, StoredFileRoundTripKeepsCipherBytesAboveAscii) {
  remoteFolder_.clear();
  launch();
  // Takes plain names; they are enciphered on the way to the file. Both gravity values differ from
  // the defaults of 0 and 38, so after the relaunch they can only have come from the stored copy.
  app().gameSettings.usePlainData({{"settingsVersion", 9}, {"grav", {{"x", 1}, {"y", 2}}}});
  app().gameSettings.saveFile();
  relaunch();
  EXPECT_EQ(app().gameSettings.settingsVersion(), 9);
  EXPECT_EQ(app().gameSettings.grav().x, 1);
  EXPECT_EQ(app().gameSettings.grav().y, 2);
}

TEST_F(TuningRemote, SimulatorNeverReadsOrFetches) {
  // Publishes a set that would be applied on another platform, so zero hits and a value of 14 show
  // that the simulator did not even ask.
  publish(7, {{"settingsVersion", 6}, {"bounceFrames", 20}});
  qv::test::HarnessOptions o;
  o.platform = qv::PlatformKind::Simulator;
  launch(o);
  settle();
  EXPECT_EQ(server_.hits("/data/v.json"), 0);
  EXPECT_EQ(app().gameSettings.number("bounceFrames"), 14);
}

TEST_F(TuningRemote, ATableThatGoesFirstDropsTheAnswersStillOnTheirWay) {
  publish(7, {{"settingsVersion", 6}, {"bounceFrames", 20}});
  // Declared before the App so that the engine and its request queue are still there after the App
  // has been destroyed.
  qv::test::Harness harness;  // an engine that outlives the App below
  AppConfig config;
  config.shareDir = qv::test::shareDir();
  config.settings.remoteFolder = remoteFolder_;
  auto gone = std::make_unique<App>(harness.engine(), config);
  gone->gameSettings.init();
  ASSERT_EQ(harness.engine().http().pending(), 1u) << "the version check is on its way";
  // Destroying the App must withdraw its pending request, since the answer would otherwise be
  // delivered to an object that no longer exists.
  gone.reset();
  EXPECT_EQ(harness.engine().http().pending(), 0u) << "its answer would reach a table that is gone";
  // The answer arrives and finds nobody waiting for it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits for the server to see the request, so that an answer really can come back late. If the
  // request was withdrawn before it got that far, the loop ends after 10 seconds and the test goes
  // on.
  while (server_.hits("/data/v.json") == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Fifty frames with 2 ms between them give a late answer at least 100 ms to be delivered. Had
  // anyone handled it, 7 would have counted as newer than 5 and settings.json would have been
  // requested, which the hit count would show.
  for (int i = 0; i < 50; ++i) {
    harness.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(server_.hits("/data/settings.json"), 0) << "nobody was left to ask for the file";
}

}  // namespace
}  // namespace quorvel::test
