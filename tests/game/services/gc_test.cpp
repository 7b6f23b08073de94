// The leaderboard module against a fake service: sign-in and its staggered requests, scores,
// achievements reported once, ranks, friends' scores and the local bests raised from the service.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/AppEvents.h"
#include "game/app/Startup.h"
#include "game/screens/ScoreBoard.h"
#include "game/services/Gc.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/services/ServicesFixture.h"

namespace quorvel::test {
namespace {

using qv::PlayerScope;
using qv::TimeScope;

// The tests drive the module on a chosen platform and play the service's part by hand: the fake
// queues each request, and a test answers, confirms or ignores it before checking settings, log
// and further requests. Every launch replaces the game and its fakes but keeps the documents
// folder, so call lb(), gc() and settings() afresh after a launch and don't hold their references
// across one. Counts in the fake therefore restart at zero, while saved settings and achievements
// carry over.
class GcTest : public ServicesFixture {
 protected:
  qv::FakeLeaderboards& lb() { return *fakes.leaderboards; }
  Gc& gc() { return app().gc; }
  qv::KeyValueStore& settings() { return app().playerData.settings(); }
  bool logged(const std::string& text) { return h().engine().log().contains(text); }
  // The player's own entry and the list are separate parts of an answer. The list stays empty
  // unless given, and the player isn't added to it automatically.
  static qv::ScoreAnswer mine(std::int64_t value, std::int64_t rank = 3, std::vector<qv::ScoreEntry> list = {}) {
    qv::ScoreAnswer a;
    a.localPlayer = qv::ScoreEntry{"me", value, rank};
    a.entries = std::move(list);
    return a;
  }
};

TEST_F(GcTest, SignInOnIosAsksForRanksAndOwnScoresOneStepApart) {
  launch(on(qv::PlatformKind::IOS));
  EXPECT_EQ(lb().inits, 1) << "signed in at start-up";
  // The event's first flag asks for the sign-in screen and its second reports success. The second
  // wait is twice as long as the whole request sequence below, so any request started by this
  // event would have been caught.
  ASSERT_TRUE(lb().sendSignInEvent({true, false, ""})) << "a request for the sign-in screen";
  h().advance(1000);
  EXPECT_TRUE(lb().scoreQueries.empty()) << "is ignored";
  EXPECT_FALSE(gc().loggedIntoGC);

  ASSERT_TRUE(lb().sendSignInEvent({false, true, "me"}));
  EXPECT_TRUE(gc().loggedIntoGC);
  struct Step { double at; std::string board; PlayerScope scope; TimeScope time; bool ranged; };
  // The order matters as well as the times, because answers are matched to requests in turn. The
  // first and third requests are identical; only the last two, for the player's own scores, carry
  // a range.
  const Step steps[] = {
      {100, "topScore", PlayerScope::FriendsOnly, TimeScope::AllTime, false},
      {200, "topScore", PlayerScope::FriendsOnly, TimeScope::Today, false},
      {300, "topScore", PlayerScope::FriendsOnly, TimeScope::AllTime, false},
      {400, "topScore", PlayerScope::Global, TimeScope::AllTime, true},
      {500, "megaScore", PlayerScope::Global, TimeScope::AllTime, true},
  };
  double clock = 0;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("request at " + std::to_string(s.at));
    // Stops one millisecond short of the due time, then steps over it. For the request at 200 the
    // clock stands at 100, so this steps 99 and the next step makes 200.
    h().step(s.at - 1 - clock);
    EXPECT_EQ(lb().scoreQueries.size(), i) << "not yet one ms before";
    h().step(1);
    clock = s.at;
    ASSERT_EQ(lb().scoreQueries.size(), i + 1);
    const qv::ScoreQuery& q = lb().scoreQueries.back();
    EXPECT_EQ(q.boardId, s.board);
    EXPECT_EQ(q.playerScope, s.scope);
    EXPECT_EQ(q.timeScope, s.time);
    EXPECT_EQ(q.range.has_value(), s.ranged) << "friends-only on iOS asks for no range";
  }
  // The platform's start event signs in again.
  h().engine().appEvents().fire(qv::AppEventType::Start);
  EXPECT_EQ(lb().inits, 2);
}

TEST_F(GcTest, TheLocalBestsAreRaisedFromTheServiceAndNeverLowered) {
  struct Case { double local; std::int64_t service; double expected; };
  // The expected value is the larger of the two: 120 against 340 gives 340, while 500 against 340
  // stays 500. A negative service score must not replace a local 80.
  const Case cases[] = {{120, 340, 340}, {500, 340, 500}, {0, 0, 0}, {80, -5, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE("local " + std::to_string(c.local) + " service " + std::to_string(c.service));
    launch(on(qv::PlatformKind::IOS));
    settings().set("score", c.local);
    settings().set("totalScore", c.local);
    // The launch at the end of the case reads the stored settings again, so the local values have
    // to be on disk even when the service raises nothing.
    settings().save();
    ASSERT_TRUE(lb().sendSignInEvent({false, true, "me"}));
    // The last request leaves 500 ms after sign-in, so 600 ms puts all five in the queue before
    // the first answer.
    h().advance(600);
    ASSERT_EQ(lb().scoreQueries.size(), 5u);
    // The friends' rank answers first; then the own entries of topScore and megaScore.
    ASSERT_TRUE(lb().answerScores(mine(c.service)));
    EXPECT_EQ(settings().getNumber("score"), c.expected) << "from the all-time friends' rank";
    // These two empty answers use up today's friends' rank and the repeated all-time one. Without
    // them the next two answers would reach those requests instead of the player's own topScore
    // and megaScore entries.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(lb().answerScores(qv::ScoreAnswer{}));
    ASSERT_TRUE(lb().answerScores(mine(c.service)));
    ASSERT_TRUE(lb().answerScores(mine(c.service)));
    EXPECT_EQ(settings().getNumber("totalScore"), c.expected);
    launch(on(qv::PlatformKind::IOS));
    EXPECT_EQ(settings().getNumber("score"), c.expected) << "and it was saved";
  }
}

TEST_F(GcTest, TodaysBestFromTheServiceLeavesTheAllTimeBestAlone) {
  launch(on(qv::PlatformKind::IOS));
  settings().set("score", 10);
  // Asks directly, without a sign-in event first. The answer of 900 is far above the local 10, so
  // it would show if today's score were taken for the all-time best.
  gc().getLeaderBoardScore("topScore", TimeScope::Today);
  ASSERT_TRUE(lb().answerScores(mine(900)));
  EXPECT_EQ(settings().getNumber("score"), 10);
}

TEST_F(GcTest, AchievementsAreReportedOnceAndRecordedWhenComplete) {
  launch(on(qv::PlatformKind::IOS));
  struct Case { std::string name; std::string id; };
  // The name is what callers pass and what the store records; the id is what the service receives.
  // They differ for some score achievements, such as score100 and score100a.
  const Case cases[] = {{"bronze", "bronze"},     {"silver", "silver"}, {"gold", "gold"},
                        {"platinum", "platinum"}, {"unlock", "unlock"}, {"unlockSecret", "unlockSecret"},
                        {"score0", "score0"},     {"score100", "score100a"}, {"score300", "score300a"},
                        {"score500", "score500a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one launch and the fake's list keeps growing, so each case measures its own
    // increase.
    const std::size_t before = lb().achievements.size();
    gc().unlock(c.name);
    gc().unlock(c.name);
    ASSERT_EQ(lb().achievements.size(), before + 1) << "the second report is not sent";
    EXPECT_EQ(lb().achievements.back().id, c.id);
    EXPECT_EQ(lb().achievements.back().percent, 100);
    EXPECT_TRUE(lb().achievements.back().banner);
    EXPECT_TRUE(app().playerData.achievements().has(c.name));
  }
  gc().unlock("noSuchThing");
  EXPECT_EQ(lb().achievements.size(), std::size(cases)) << "an unknown name reaches nothing";
  EXPECT_FALSE(app().playerData.achievements().has("noSuchThing"));
  // A relaunch remembers them.
  launch(on(qv::PlatformKind::IOS));
  // The new fake starts with an empty list, so it stays empty only if the achievements recorded
  // before the relaunch hold every one of these reports back.
  for (const Case& c : cases) gc().unlock(c.name);
  EXPECT_TRUE(lb().achievements.empty());
}

TEST_F(GcTest, PartialProgressIsSentOnIosOnlyAndNeverRecorded) {
  // One achievement a case: the documents folder, and so the store, stays across launches.
  struct Case { qv::PlatformKind platform; std::string name; double percent; bool sent; bool recorded; };
  // Only a full 100 is recorded. At 99.9 iOS still sends the progress, while Android sends nothing
  // and leaves the achievement open.
  const Case cases[] = {
      {qv::PlatformKind::IOS, "silver", 99.9, true, false},
      {qv::PlatformKind::IOS, "gold", 100, true, true},
      {qv::PlatformKind::Android, "bronze", 99.9, false, false},
      {qv::PlatformKind::Android, "unlock", 100, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " at " + std::to_string(c.percent));
    launch(on(c.platform));
    gc().unlock(c.name, c.percent);
    EXPECT_EQ(lb().achievements.size(), c.sent ? 1u : 0u);
    EXPECT_EQ(app().playerData.achievements().has(c.name), c.recorded);
    gc().unlock(c.name, c.percent);
    // The record is what suppresses a repeat. Silver at 99.9 is sent twice, gold at 100 once, and
    // the Android bronze at 99.9 not at all.
    EXPECT_EQ(lb().achievements.size(), c.sent ? (c.recorded ? 1u : 2u) : 0u) << "sent again until complete";
  }
}

TEST_F(GcTest, AndroidUsesTheServiceIssuedIdsAndReportsNothingWithoutOne) {
  launch(on(qv::PlatformKind::Android));
  gc().unlock("bronze");
  ASSERT_EQ(lb().achievements.size(), 1u);
  EXPECT_EQ(lb().achievements[0].id, "A_bronze");
  gc().unlock("gold");  // no id configured
  EXPECT_EQ(lb().achievements.size(), 1u);
  // On Android the record doesn't depend on a report having been sent: gold has no entry in the
  // test's id list, yet it counts as achieved locally.
  EXPECT_TRUE(app().playerData.achievements().has("gold")) << "recorded all the same";
  gc().submitScore("megaScore", 77);
  ASSERT_EQ(lb().scores.size(), 1u);
  EXPECT_EQ(lb().scores[0].boardId, "A_mega");
  gc().openLeaderboard("topScore");
  ASSERT_EQ(lb().leaderboardScreens.size(), 1u);
  EXPECT_EQ(lb().leaderboardScreens[0].first, "A_top");
  // The screen opens on today's scores although the caller names only the board.
  EXPECT_EQ(lb().leaderboardScreens[0].second, TimeScope::Today);
}

TEST_F(GcTest, AConfirmedScoreRunsItsCompletionThreeHundredMillisecondsLater) {
  launch(on(qv::PlatformKind::IOS));
  int completions = 0;
  gc().submitScore("topScore", 250, [&] { ++completions; });
  ASSERT_EQ(lb().scores.size(), 1u);
  EXPECT_EQ(lb().scores[0].boardId, "topScore");
  EXPECT_EQ(lb().scores[0].value, 250);
  h().advance(1000);
  EXPECT_EQ(completions, 0) << "nothing before the service confirms";
  EXPECT_FALSE(logged("Sent score topScore 250"));
  // Taken just before the confirmation, so the difference is exactly what the confirmation itself
  // triggers.
  const std::size_t queries = lb().scoreQueries.size();
  ASSERT_TRUE(lb().confirmScore());
  EXPECT_TRUE(logged("Sent score topScore 250"));
  ASSERT_EQ(lb().scoreQueries.size(), queries + 1) << "the friends' rank is fetched again";
  EXPECT_EQ(lb().scoreQueries.back().playerScope, PlayerScope::FriendsOnly);
  h().step(299);  // the completion comes 300 ms after the confirmation
  EXPECT_EQ(completions, 0);
  h().step(1);
  EXPECT_EQ(completions, 1);
  // A board name without an id is dropped before the service, so the count stays at the one score
  // sent above.
  gc().submitScore("noBoard", 1);
  EXPECT_EQ(lb().scores.size(), 1u);
}

TEST_F(GcTest, FriendsComeWithTheirAliasesAndAnEmptyAnswerKeepsWhatWasShown) {
  launch(on(qv::PlatformKind::IOS));
  // The three values differ so that each can be traced: the friends' entry must take its old score
  // from the stored 300 and its new one from the current run's 55, not from the daily 40.
  settings().set("score", 300);
  settings().set("dailyHighScore", 40);
  app().gameVars.score = 55;
  ASSERT_TRUE(lb().sendSignInEvent({false, true, "me"}));
  // Stops between the second request at 200 ms and the third at 300, so just the first all-time
  // and today's request are waiting.
  h().advance(250);  // the all-time and today's friends' ranks are out
  ASSERT_EQ(lb().scoreQueries.size(), 2u);
  // The list holds the player and two friends. Only the friends' ids go into the alias request,
  // and their entry is published when the names arrive.
  ASSERT_TRUE(lb().answerScores(mine(300, 2, {{"me", 300, 2}, {"f1", 500, 1}, {"f2", 20, 3}})));
  ASSERT_EQ(lb().aliasQueries.size(), 1u);
  EXPECT_EQ(lb().aliasQueries[0], (std::vector<std::string>{"f1", "f2"})) << "the player is not a friend";
  EXPECT_EQ(gc().friendsData("AllTime"), nullptr) << "not before the names";
  ASSERT_TRUE(lb().answerAliases({{"f1", "Ana"}, {"f2", "Bo"}}));
  const FriendsEntry* all = gc().friendsData("AllTime");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->myOld, 300);
  EXPECT_EQ(all->myNew, 55);
  ASSERT_EQ(all->friends.size(), 2u);
  EXPECT_EQ(all->friends[0].name, "Ana");
  EXPECT_EQ(all->friends[0].score, 500);
  // Today's answer names nobody but the player: the scope stays empty.
  ASSERT_TRUE(lb().answerScores(mine(40, 1, {{"me", 40, 1}})));
  // With the player filtered out there are no ids left to look up, so no alias request is made and
  // no entry appears for today.
  EXPECT_EQ(lb().aliasQueries.size(), 1u);
  EXPECT_EQ(gc().friendsData("Today"), nullptr);
  // A later all-time answer without friends leaves the all-time friends in place.
  h().advance(100);
  // The clock now stands at 350 ms, so the repeated all-time request sent at 300 is the one
  // answered. Its list has no friends, and the two found earlier must survive.
  ASSERT_TRUE(lb().answerScores(mine(300, 1, {{"me", 300, 1}})));
  ASSERT_NE(gc().friendsData("AllTime"), nullptr);
  EXPECT_EQ(gc().friendsData("AllTime")->friends.size(), 2u);
  // The game-over panel reads them through the app's score board.
  EXPECT_EQ(app().scoreBoard->friendsData("AllTime"), gc().friendsData("AllTime"));
}

TEST_F(GcTest, AndroidRanksComeFromASecondRequestAndAnEmptyListIsTheLastRank) {
  launch(on(qv::PlatformKind::Android));
  std::vector<std::int64_t> ranks;
  // Takes the service's own board id, not the game's board name. The callback runs once for each
  // answer, so one call here gives two ranks.
  gc().getLocalPosition(PlayerScope::Global, "A_top", [&](std::int64_t r) { ranks.push_back(r); });
  ASSERT_EQ(lb().scoreQueries.size(), 1u);
  EXPECT_EQ(lb().scoreQueries[0].range, std::make_pair(1, 5));
  h().step(59);  // the follow-up request goes 60 ms after the first
  EXPECT_EQ(lb().scoreQueries.size(), 1u);
  h().step(1);
  // The follow-up doesn't wait for the first answer: both requests are open at this point and are
  // answered in the order they were sent.
  ASSERT_EQ(lb().scoreQueries.size(), 2u);
  EXPECT_EQ(lb().scoreQueries[1].range, std::make_pair(1, 1));
  ASSERT_TRUE(lb().answerScores(qv::ScoreAnswer{}));
  ASSERT_EQ(ranks.size(), 1u);
  EXPECT_EQ(ranks[0], Gc::kNoRank);
  qv::ScoreAnswer second;
  // The local player's field is left unset, so rank 17 can only come from the first list entry.
  second.entries = {{"me", 90, 17}};
  ASSERT_TRUE(lb().answerScores(second));
  ASSERT_EQ(ranks.size(), 2u);
  EXPECT_EQ(ranks[1], 17);
  EXPECT_TRUE(logged("MY RANK: 17"));
}

TEST_F(GcTest, AndroidSignsInOnlyWhenAskedToOrRemembered) {
  struct Case { double autoLogIn; bool userInitiated; int inits; };
  // A remembered sign-in or a user's request is enough on its own; only the case with neither
  // leaves the service alone.
  const Case cases[] = {{1, false, 1}, {0, false, 0}, {0, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("gcAutoLogIn " + std::to_string(c.autoLogIn) + (c.userInitiated ? " asked" : ""));
    launch(on(qv::PlatformKind::Android));
    // The launch has already signed in once, so the cases count from here.
    const int atStart = lb().inits;
    EXPECT_EQ(atStart, 1) << "a fresh install signs in: gcAutoLogIn starts at 1";
    // Deliberately not followed by save(): the next launch uses the same folder and must again
    // find the starting value of 1, or its start-up count would be wrong.
    settings().set("gcAutoLogIn", c.autoLogIn);
    gc().init(c.userInitiated);
    EXPECT_EQ(lb().inits - atStart, c.inits);
  }
  // Each successful user sign-in asked for by a handler call fetches the friends' ranks of
  // the handler's three scopes (all time, today, the default all time), a step apart.
  launch(on(qv::PlatformKind::Android));
  ASSERT_TRUE(lb().sendSignInEvent({true, false, ""}));
  const std::size_t before = lb().scoreQueries.size();
  // Answers every pending sign-in until the fake has none left. How many there are depends on how
  // often the handler asked, which is why the checks below use multiples of three.
  while (lb().answerSignIn(true)) {}
  EXPECT_TRUE(gc().loggedIntoGC);
  h().advance(500);
  const std::size_t asked = lb().scoreQueries.size() - before;
  ASSERT_GE(asked, 3u);
  ASSERT_EQ(asked % 3, 0u);
  std::size_t today = 0, allTime = 0;
  for (std::size_t i = before; i < lb().scoreQueries.size(); ++i) {
    const qv::ScoreQuery& q = lb().scoreQueries[i];
    EXPECT_EQ(q.boardId, gc().getLeaderBoardId("topScore"));
    EXPECT_EQ(q.playerScope, PlayerScope::FriendsOnly);
    (q.timeScope == TimeScope::Today ? today : allTime) += 1;
  }
  // One answered sign-in gives three requests, one for today and two for all time; two would give
  // six, split two and four.
  EXPECT_EQ(today, asked / 3);
  EXPECT_EQ(allTime, 2 * asked / 3);
  gc().saveLoggedIn();
  EXPECT_EQ(settings().getNumber("gcAutoLogIn"), 1);
}

TEST_F(GcTest, TheDesktopReachesNoServiceButStillRemembersAchievements) {
  launch(on(qv::PlatformKind::Desktop));
  // The fake is installed on the desktop too, so zero counts mean that the module itself held the
  // calls back. Even the user-initiated init below must not reach it.
  EXPECT_EQ(lb().inits, 0);
  gc().init(true);
  gc().unlock("gold");
  gc().submitScore("megaScore", 10);
  gc().openLeaderboard("topScore");
  gc().openAchievments();
  EXPECT_EQ(lb().inits, 0);
  EXPECT_TRUE(lb().achievements.empty());
  EXPECT_TRUE(lb().scores.empty());
  EXPECT_TRUE(lb().leaderboardScreens.empty());
  EXPECT_EQ(lb().achievementScreens, 0);
  EXPECT_TRUE(app().playerData.achievements().has("gold"));
  EXPECT_FALSE(gc().isLoggedIn());
}

TEST(GcIds, AndroidIdsFromTheBuildSettingSkipWhatTheyCannotUse) {
  // Parsing is checked through what the service receives.
  struct Case { std::string pairs; std::string board; std::string expected; };
  // An empty item, an item without an equals sign and a board the game doesn't know are each
  // skipped without losing the valid pairs beside them. A board left without an id gives an empty
  // string.
  const Case cases[] = {
      {"topScore=T1", "topScore", "T1"},
      {"topScore=T1,,megaScore=M2", "megaScore", "M2"},
      {"nonsense,topScore=T1", "topScore", "T1"},
      {"unknownBoard=X,topScore=T1", "unknownBoard", ""},
      {"", "topScore", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    qv::test::HarnessOptions o;
    o.platform = qv::PlatformKind::Android;
    // Declared before the app, which is built on its engine, so that the engine outlives the app
    // when both are destroyed in reverse order.
    qv::test::Harness harness(o);
    AppConfig config;
    config.shareDir = qv::test::shareDir();
    App app(harness.engine(), config);
    buildEnvironment(app);
    app.gc.setAndroidIds(c.pairs);
    EXPECT_EQ(app.gc.getLeaderBoardId(c.board), c.expected);
  }
}

}  // namespace
}  // namespace quorvel::test
