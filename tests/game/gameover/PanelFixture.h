#pragma once
// A run of a fresh install ready to end: a starter picked, the game scene created, the run
// started and the character hovering, with a leaderboard fake that records what reached it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/characters/CharacterBody.h"
#include "game/gameplay/Gameplay.h"
#include "game/hazards/Sequences.h"
#include "game/screens/GameOver.h"
#include "game/screens/ScoreBoard.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {

class FakeScoreBoard : public ScoreBoard {
 public:
  void unlock(const std::string& a, double) override { unlocked.push_back(a); }
  void submitScore(const std::string& board, long value) override { submitted.push_back({board, value}); }
  void openLeaderboard(const std::string& board) override { opened.push_back(board); }
  const FriendsEntry* friendsData(const std::string& scope) const override {
    auto it = friends.find(scope);
    return it == friends.end() ? nullptr : &it->second;
  }
  std::vector<std::string> unlocked, opened;
  std::vector<std::pair<std::string, long>> submitted;
  std::map<std::string, FriendsEntry> friends;
};

class PanelFixture : public GameFixture {
 protected:
  void toHover(qv::test::HarnessOptions options = {}) {
    if (!hasAssets()) GTEST_SKIP() << "no generated assets";
    launch(options);
    h().setting("hasPickedStarter", "true");
    h().setting("hadXmasSpecial", "true");
    auto fake = std::make_unique<FakeScoreBoard>();
    board = fake.get();
    app().scoreBoard = std::move(fake);
    h().advance(5100);
    ASSERT_EQ(scene(), "gameplay");
    app().sequences.setTestRecord(2);  // a few stars: no hazard cuts into a test
    game().startRun();
    h().advance(3600);
    ASSERT_TRUE(game().character());
  }
  // The run ends with this score; the panel opens 1000 ms later.
  void dieWith(long score) {
    app().gameVars.score = score;
    game().character()->killObject();
    h().advance(1100);
    ASSERT_NE(panel(), nullptr);
    ASSERT_NE(panel()->phase(), GameOver::Phase::Idle);
  }
  void tapObject(const std::shared_ptr<qv::DisplayObject>& o) {
    const qv::Vec2 p = o->localToContent({0, 0});
    h().tap(p.x, p.y);
    h().advance(100);
  }
  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
  GameOver* panel() { return game().gameOver(); }
  qv::KeyValueStore& settings() { return app().playerData.settings(); }

  FakeScoreBoard* board = nullptr;
};

}  // namespace quorvel::test
