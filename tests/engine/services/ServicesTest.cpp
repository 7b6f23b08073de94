// Desktop services and the fakes the game's tests use.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/services/AbsentServices.h"
#include "engine/services/DesktopShareSheet.h"
#include "engine/services/DesktopUrlOpener.h"
#include "engine/services/FakeServices.h"
#include "engine/services/PlatformServices.h"
#include "engine/storage/DocumentsFolder.h"

namespace qv {
namespace {

// Gives each test an empty folder of its own and a log. The folder and all that the test left in
// it go when the test ends.
class ServicesTest : public testing::Test {
 protected:
  ServicesTest() {
    // mkdtemp writes the name it chose over the six X in place, so it needs a buffer it may
    // change, and pattern holds the real path afterwards.
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "qvsvcXXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  ~ServicesTest() override {
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  Log log;
};

TEST(UrlOpener, OnlyPlainHttpAndHttpsAddressesAreOpenable) {
  struct Case {
    const char* address;
    bool openable;
  };
  // The scheme may be in capitals, but something must follow the slashes, and a blank or line
  // break anywhere refuses the address. Shell characters such as $( and ` are allowed, because the
  // address is not handed to a shell.
  for (const Case& c : {Case{"https://example.com/quorvel", true}, Case{"HTTP://example.com", true},
                        Case{"http://x/?a=$(id)&b=`id`;c", true}, Case{"https://", false},
                        Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                        Case{"-h", false}, Case{"", false}, Case{"mailto:a@b", false},
                        Case{"https://a b", false}, Case{"https://a\nb", false},
                        Case{"itms-apps://apps.apple.com/x", false}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(UrlOpener::isOpenable(c.address), c.openable);
  }
}

TEST(UrlOpener, APhoneTakesAnyAddressWithAScheme) {
  struct Case {
    const char* address;
    bool taken;
  };
  // Here the scheme is free but must have the right form: a letter first, then letters, digits,
  // plus, minus or dot, then a colon with something after it. So x-a.b+c:1 is taken, while 1abc:x,
  // :x and market: are not.
  for (const Case& c : {Case{"https://example.com/quorvel", true}, Case{"itms-apps://apps.apple.com/developer/id1", true},
                        Case{"market://search?q=pub:Maker", true}, Case{"x-a.b+c:1", true},
                        Case{"market:", false}, Case{":x", false}, Case{"1abc:x", false},
                        Case{"-h", false}, Case{"", false}, Case{"ma rket://x", false},
                        Case{"market://a b", false}, Case{"market://a\tb", false}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(UrlOpener::isAddress(c.address), c.taken);
  }
}

TEST_F(ServicesTest, DesktopOpenerRefusesAPhoneStoreAddress) {
  // This program succeeds whatever it is given, so a false from open can come only from the
  // refusal of the address.
  DesktopUrlOpener opener(log, "/bin/true");
  EXPECT_FALSE(opener.open("itms-apps://apps.apple.com/developer/id1"));
  EXPECT_FALSE(opener.open("market://search?q=pub:Maker"));
  EXPECT_TRUE(log.contains("Open: refused address"));
}

TEST_F(ServicesTest, DesktopOpenerPassesTheAddressAsOneArgumentWithoutAShell) {
  // A stand-in for xdg-open that writes how many arguments it got and the first one.
  auto out = dir / "args.txt";
  auto script = dir / "fake-open";
  {
    std::ofstream s(script);
    // The answer is written to a second name and then moved into place, so the loop that waits for
    // the file cannot see it half written.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp' && mv '"
      << out.string() << ".tmp' '" << out.string() << "'\n";
  }
  ::chmod(script.c_str(), 0755);
  // The addresses below use ${IFS} where a shell command needs a space, since a real space would
  // make them not openable.
  DesktopUrlOpener opener(log, script.string());
  // Through a shell these would create the two marker files.
  const std::string address = "https://example.com/?q=$(touch${IFS}" + (dir / "pwned").string() +
                              ");x=`touch${IFS}" + (dir / "pwned2").string() + "`&y=1";
  ASSERT_TRUE(UrlOpener::isOpenable(address));
  // True here means that the program was started, not that it has finished; the answer file comes
  // later.
  ASSERT_TRUE(opener.open(address));

  // The opener runs on its own; wait (bounded) for its answer file.
  for (int i = 0; i < 5000 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  // The 1 is the argument count and the rest is the first argument, byte for byte. A split at a
  // special character or an expansion would change one of them.
  EXPECT_EQ(text.str(), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned2"));
}

TEST_F(ServicesTest, DesktopOpenerRefusesOtherSchemesWithoutStartingAnything) {
  // The script creates this file if it runs at all, so its absence shows that nothing was started.
  auto marker = dir / "ran";
  auto script = dir / "fake-open";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  }
  ::chmod(script.c_str(), 0755);
  DesktopUrlOpener opener(log, script.string());
  EXPECT_FALSE(opener.open("file:///etc/passwd"));
  // An address with a leading dash could be read by the program as an option.
  EXPECT_FALSE(opener.open("--help"));
  EXPECT_TRUE(log.contains("Open: refused address"));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ServicesTest, DesktopShareLogsWhereTheImageIs) {
  DocumentsFolder docs(dir, log);
  DesktopShareSheet sheet(docs);
  // The image has not been written yet, so the sheet reports the path where it looked.
  sheet.share({"share.jpg", "https://example.com/store", "#quorvel"});
  EXPECT_TRUE(log.contains("Share: no image at " + (dir / "share.jpg").string()));

  std::string error;
  ASSERT_TRUE(docs.writeText("share.jpg", "jpeg bytes", error));
  sheet.share({"share.jpg", "https://example.com/store", "#quorvel"});
  EXPECT_TRUE(log.contains("Share: image saved at " + (dir / "share.jpg").string() +
                           " with https://example.com/store \"#quorvel\""));

  // The earlier success line has to go, or the check that no image was saved would find it.
  log.clear();
  sheet.share({"../share.jpg", "", ""});
  EXPECT_FALSE(log.contains("Share: image saved"));
  EXPECT_TRUE(log.contains("refused file name"));
}

// Every service is present, so the game can call each one without testing for null; those that the
// desktop lacks answer with nothing.
TEST_F(ServicesTest, DesktopSetHasNoCloudNoLeaderboardAnswersAndNoHaptics) {
  DocumentsFolder docs(dir, log);
  PlatformServices s = PlatformServices::desktop(docs, log);
  ASSERT_TRUE(s.leaderboards && s.cloud && s.shareSheet && s.analytics && s.haptics && s.urlOpener);
  // The value is dropped and not kept for later: get finds nothing and the table stays empty.
  s.cloud->set("c_apple", 1);
  EXPECT_FALSE(s.cloud->available());
  EXPECT_FALSE(s.cloud->get("c_apple"));
  EXPECT_TRUE(s.cloud->table().empty());
  bool calledBack = false;
  // All three callbacks set the same flag, so one check covers them. Code that waits for such an
  // answer would wait for ever on the desktop.
  s.leaderboards->init([&](const SignInEvent&) { calledBack = true; });
  s.leaderboards->submitScore("megaScore", 10, [&] { calledBack = true; });
  s.leaderboards->loadScores({}, [&](const ScoreAnswer&) { calledBack = true; });
  EXPECT_FALSE(calledBack);
  EXPECT_FALSE(s.leaderboards->isConnected());
  EXPECT_FALSE(s.haptics->available());
}

// Requests are only stored when made. The test later answers them one by one, and each answer runs
// the callback of the oldest waiting request of its kind.
TEST(FakeLeaderboards, RecordsRequestsAndAnswersThemInOrderWhenTold) {
  FakeLeaderboards gc;
  std::vector<std::string> heard;
  gc.init([&](const SignInEvent& e) { heard.push_back(e.hasData ? "signed in" : "screen"); });
  gc.submitScore("megaScore", 1200, [&] { heard.push_back("sent 1200"); });
  // A score may be sent without a completion function; confirming it must not call the empty one.
  gc.submitScore("mystery", 3, nullptr);
  gc.unlockAchievement("score100a", 100, true);
  gc.loadScores({"topScore", PlayerScope::FriendsOnly, TimeScope::Today, true, std::pair{1, 5}},
                [&](const ScoreAnswer& a) { heard.push_back("rank " + std::to_string(a.localPlayer->rank)); });
  ASSERT_EQ(gc.scores.size(), 2u);
  EXPECT_EQ(gc.scores[0].boardId, "megaScore");
  EXPECT_EQ(gc.achievements.at(0).id, "score100a");
  EXPECT_EQ(gc.scoreQueries.at(0).timeScope, TimeScope::Today);
  EXPECT_TRUE(heard.empty()) << "nothing answers until the test says so";

  EXPECT_TRUE(gc.sendSignInEvent({false, true, "p1"}));
  EXPECT_TRUE(gc.isConnected());
  EXPECT_TRUE(gc.confirmScore());
  EXPECT_TRUE(gc.confirmScore());  // the one without a completion function
  // Two scores were sent and two confirmed, so nothing is waiting and the answer is false.
  EXPECT_FALSE(gc.confirmScore());
  EXPECT_TRUE(gc.answerScores({ScoreEntry{"p1", 40, 3}, {}}));
  // The only query has been answered, so its callback does not run again; it reads localPlayer,
  // which an empty answer would not hold.
  EXPECT_FALSE(gc.answerScores({}));
  EXPECT_EQ(heard, (std::vector<std::string>{"signed in", "sent 1200", "rank 3"}));
}

TEST(FakeCloudStore, HoldsValuesAndSettingNothingRemoves) {
  FakeCloudStore cloud;
  cloud.set("c_apple", 1);
  cloud.set("hasPickedStarter", 1);
  // Setting a key to nothing removes it, so the table ends with one entry instead of two.
  cloud.set("c_apple", std::nullopt);
  cloud.synchronize();
  EXPECT_FALSE(cloud.get("c_apple"));
  EXPECT_EQ(cloud.get("hasPickedStarter"), MaybeStoreValue(1));
  EXPECT_EQ(cloud.table().size(), 1u);
  EXPECT_EQ(cloud.syncs, 1);
}

TEST(FakeServices, RecordWhatTheGameSends) {
  FakeAnalytics analytics;
  analytics.init("Quorvel", "tracking");
  analytics.logEvent("userAction", "Finished game", "Got Score", 42);
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].action, "Finished game");
  EXPECT_EQ(analytics.events[0].value, 42);

  FakeHaptics haptics;
  haptics.prepare();
  haptics.impact();
  // Only the impact is counted; prepare leaves the number alone.
  EXPECT_EQ(haptics.impacts, 1);

  FakeUrlOpener opener;
  EXPECT_TRUE(opener.open("https://example.com"));
  // The fake follows the wider rule of the phones: a market address is opened here, though the
  // desktop opener refuses it. Refused addresses go to a list of their own.
  EXPECT_TRUE(opener.open("market://details?id=x"));
  EXPECT_FALSE(opener.open("-h"));
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.com", "market://details?id=x"}));
  EXPECT_EQ(opener.refused, std::vector<std::string>{"-h"});

  FakeShareSheet sheet;
  sheet.share({"characterSelect.jpg", "https://example.com/store", "My mulpables!"});
  ASSERT_EQ(sheet.shared.size(), 1u);
  EXPECT_EQ(sheet.shared[0].imageFile, "characterSelect.jpg");
}

}  // namespace
}  // namespace qv
