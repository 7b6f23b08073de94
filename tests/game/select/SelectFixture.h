#pragma once
// A launched game with the character select at hand: a returning player (a starter picked,
// some characters unlocked) or a first launch, the select opened as the home menu's button
// opens it, and taps on its icons and buttons where the player sees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "game/characters/Objects.h"
#include "game/gameplay/Gameplay.h"
#include "game/screens/Button.h"
#include "game/screens/CharacterIcon.h"
#include "game/screens/CharacterSelect.h"
#include "game/screens/HiddenTriggers.h"
#include "game/screens/UnlockReveal.h"
#include "game/state/PlayerData.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {

class SelectFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  }

  bool screenOpen(const std::string& name) {
    auto s = app().openScreens();
    return std::find(s.begin(), s.end(), name) != s.end();
  }
  // Frames until the condition holds (at most `ms`); whether it did.
  template <class F>
  bool until(F condition, double ms = 20000) {
    for (double t = 0; t < ms && !condition(); t += 1000.0 / 60.0) h().frames(1);
    return condition();
  }
  Gameplay* game() {
    if (scene() != "gameplay") return nullptr;
    return static_cast<Gameplay*>(h().engine().scenes().current());
  }
  CharacterSelect* select() {
    Gameplay* g = game();
    CharacterSelect* s = g ? g->characterSelect() : nullptr;
    return s && !s->closed() ? s : nullptr;
  }

  // The roster's names, in order.
  std::vector<std::string> names() { return app().objects.getObjectList(); }
  std::string name(int num) { return app().objects.getObjectByNumber(num); }
  // The secret character that answers a trigger; "" when none does.
  std::string secretFor(const std::string& trigger) {
    for (const auto& r : app().objects.objectData())
      if (r.unlock && *r.unlock == trigger) return r.name;
    return "";
  }
  std::string secretWithPrefix(const std::string& prefix, std::string* trigger) {
    for (const auto& r : app().objects.objectData())
      if (r.unlock && r.unlock->rfind(prefix, 0) == 0) {
        *trigger = *r.unlock;
        return r.name;
      }
    return "";
  }
  bool unlocked(const std::string& n) { return app().playerData.characterUnlocked(n).has_value(); }

  // A returning player on the home menu: a starter picked, characters 1..unlockedUpTo
  // unlocked (ordinary ones), the selection stored, plus any further settings.
  void launchReturning(int selected = 1, int unlockedUpTo = 8,
                       const std::vector<std::pair<std::string, std::string>>& more = {},
                       qv::test::HarnessOptions options = {}) {
    launch(options);
    h().setting("hasPickedStarter", "1");
    h().setting("hadXmasSpecial", "1");
    h().setting("selectedCharacter", std::to_string(selected));
    for (int n = 1; n <= unlockedUpTo; ++n) h().setting("c_" + name(n), "1");
    for (const auto& [k, v] : more) h().setting(k, v);
    ASSERT_EQ(h().error(), "");
    ASSERT_TRUE(until([&] { return screenOpen("homeMenu"); }, 8000));
  }
  // Opens the select as the home menu's character button does, and waits for its list.
  CharacterSelect& openSelect() {
    game()->openCharacterSelect();
    EXPECT_TRUE(until([&] { return select() && select()->loaded(); }, 3000));
    return *select();
  }
  // Lets the eased scroll settle on its target.
  void settle() { h().advance(1500); }

  qv::Vec2 where(const std::shared_ptr<qv::DisplayObject>& o) { return o->localToContent({0, 0}); }
  qv::Vec2 iconAt(int num) { return where(select()->icon(num)->icon); }
  void tapAt(qv::Vec2 p) { h().tap(p.x, p.y); h().advance(200); }
  void tapButton(const std::shared_ptr<Button>& b) { tapAt(where(b)); }
};

}  // namespace quorvel::test
