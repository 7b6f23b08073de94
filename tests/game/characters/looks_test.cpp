// What the characters look like on the sky: every mode, every face layout, the visual states.
// Pictures go to the build folder for a person to look at; the checks are that no sprite fell
// back to the placeholder and that the face sits on the body art.
#include <cstdlib>
#include <filesystem>

#include "engine/display/Sprite.h"
#include "game/characters/Objects.h"
#include "game/presentation/SpriteManager.h"
#include "tests/game/characters/CharacterFixture.h"

namespace quorvel::test {
namespace {

class Looks : public CharacterFixture {
 protected:
  // Every sprite under the object shows a frame of a sheet (none is the red placeholder).
  static void expectNoPlaceholder(const qv::DisplayObject& o, const std::string& path = "") {
    if (const qv::Group* g = o.asGroup()) {
      for (const auto& c : g->children()) expectNoPlaceholder(*c, path + "/" + c->name);
      return;
    }
    EXPECT_NE(dynamic_cast<const qv::Sprite*>(&o), nullptr) << "placeholder at " << path;
  }
  std::string picture(const std::string& file) {
    const char* chosen = std::getenv("QV_SHOT_DIR");
    const auto dir = chosen ? std::filesystem::path(chosen)
                            : std::filesystem::temp_directory_path() / "quorvel-characters";
    std::filesystem::create_directories(dir);
    return (dir / file).string();
  }
};

TEST_F(Looks, EveryFaceLayoutSitsOnItsBody) {
  // The first character of each face type, in a row.
  std::vector<std::shared_ptr<CharacterBody>> bodies;
  for (int type = 1; type <= 5; ++type) {
    for (const CharacterRecord& r : app().objects.objectData()) {
      if (r.faceType != type) continue;
      auto b = make(r.name, {}, 40 + (type - 1) * 60.0, 140);
      bodies.push_back(b);
      break;
    }
  }
  ASSERT_EQ(bodies.size(), 5u);
  blades_ = {{160, 470}};
  h().frames(30);
  for (const auto& b : bodies) {
    SCOPED_TRACE(b->data.name);
    expectNoPlaceholder(*b);
    // The face's centre lies on the body art.
    const qv::Rect art = b->body->contentBounds();
    const qv::Vec2 face = b->faceRoot()->localToContent({0, 0});
    EXPECT_TRUE(art.contains(face)) << face.x << "," << face.y;
  }
  EXPECT_TRUE(h().shot(picture("face_layouts.png")));
}

TEST_F(Looks, ModesAndStates) {
  auto playable = make("Banana", {}, 60, 100);
  auto corpse = make("Orange", {.corpse = true}, 160, 100);
  auto icon = make("Apple", {.icon = true}, 260, 100);
  auto angel = make("Orange", {}, 60, 260);
  angel->angel(true);
  auto hat = make("Apple", {}, 160, 260);
  hat->xmas();
  auto star = make("Banana", {}, 260, 260);
  star->setStarMan(true);
  auto burnt = make("Apple", {}, 60, 400);
  burnt->body->setTint(CharacterBody::kCharredR, CharacterBody::kCharredG, CharacterBody::kCharredB);
  burnt->deadEyes();
  auto white = make("Orange", {.icon = true}, 160, 400);
  white->hideFace();
  white->setWhite(true);
  auto micro = make("Banana", {}, 260, 400);
  micro->makeMicro(true);
  blades_ = {{160, 470}};
  h().frames(30);
  for (const auto& b : {playable, corpse, icon, angel, hat, star, burnt, white, micro}) {
    SCOPED_TRACE(b->data.name);
    expectNoPlaceholder(*b);
  }
  EXPECT_TRUE(h().shot(picture("modes.png")));
}

}  // namespace
}  // namespace quorvel::test
