// The character in a real run: placed by the game scene over the sky, watching the main blades.
#include <cstdlib>
#include <filesystem>

#include "engine/display/Sprite.h"
#include "engine/scene/SceneManager.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/Gameplay.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

class InPlay : public GameFixture {
 protected:
  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
  void toHover() {
    launch();
    h().setting("hasPickedStarter", "true");
    h().setting("hadXmasSpecial", "true");
    h().advance(5100);
    ASSERT_EQ(scene(), "gameplay");
    game().startRun();
    h().advance(3600);  // placed at 1000 ms, the intro float takes 2500
  }
};

int placeholders(const qv::DisplayObject& o) {
  if (const qv::Group* g = o.asGroup()) {
    int n = 0;
    for (const auto& c : g->children()) n += placeholders(*c);
    return n;
  }
  return dynamic_cast<const qv::Sprite*>(&o) ? 0 : 1;
}

TEST_F(InPlay, TheHoveringCharacterWatchesTheMainBlades) {
  if (!hasAssets()) GTEST_SKIP() << "no generated assets";
  toHover();
  auto body = std::dynamic_pointer_cast<CharacterBody>(app().objectInPlay);
  ASSERT_TRUE(body);
  EXPECT_EQ(placeholders(*body), 0);
  // The main blades at the bottom are the nearest danger: the face knows how far they are.
  ASSERT_TRUE(body->nearestBladeDistance());
  EXPECT_LT(*body->nearestBladeDistance(), app().env.H);
  EXPECT_GT(body->faceScaleTarget(), 1.0);
  // The face sits on the body art.
  EXPECT_TRUE(body->body->contentBounds().contains(body->faceRoot()->localToContent({0, 0})));
  const char* dir = std::getenv("QV_SHOT_DIR");
  if (dir) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(h().shot(std::string(dir) + "/hover.png"));
  }
}

}  // namespace
}  // namespace quorvel::test
