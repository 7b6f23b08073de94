// The sprite manager: which sheet serves a frame name, and what a missing frame gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/display/CircleShape.h"
#include "engine/display/Group.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Sprite.h"
#include "game/app/App.h"
#include "game/characters/Objects.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/PlayerData.h"
#include "tests/support/Harness.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test builds its App through start, over either the generated assets or a small folder of
// its own. Only the second kind fills root_.
class SpriteManagerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    app_.reset();
    harness_.reset();
    // root_ stays empty when the generated assets are used, so the clean-up never touches that
    // folder.
    if (!root_.empty()) {
      std::error_code ec;
      fs::remove_all(root_, ec);
    }
  }
  // An App over the share folder given, with its sheets loaded as start-up loads them.
  App& start(const std::string& share) {
    // An App from an earlier start goes before its engine is replaced. Player data is then set up
    // ahead of the sprite manager, and that order is kept here.
    app_.reset();
    qv::test::HarnessOptions o;
    o.assetRoot = share;
    harness_ = std::make_unique<qv::test::Harness>(o);
    AppConfig config;
    config.shareDir = share;
    app_ = std::make_unique<App>(harness_->engine(), config);
    app_->playerData.init();
    app_->spriteManager.init();
    return *app_;
  }
  // Counts whole lines that match exactly. Callers compare the count before and after a step,
  // since the same line may already be in the log.
  int logLines(const std::string& line) {
    int n = 0;
    for (const auto& l : harness_->engine().log().recent()) n += l == line;
    return n;
  }

  fs::path root_;
  std::unique_ptr<qv::test::Harness> harness_;
  std::unique_ptr<App> app_;
};

// Gives an empty name for anything that is not a sprite, so a placeholder circle can never pass
// for the frame asked for.
std::string frameOf(const std::shared_ptr<qv::DisplayObject>& o) {
  auto* s = dynamic_cast<qv::Sprite*>(o.get());
  return s ? s->frameName() : "";
}

// The position is part of the test, so this has to be asked before the object is moved.
bool isPlaceholder(const std::shared_ptr<qv::DisplayObject>& o) {
  auto* c = dynamic_cast<qv::CircleShape*>(o.get());
  return c && c->radius() == 10 && c->tint().r == 1 && c->tint().g == 0 && c->tint().b == 0 &&
         o->x() == 0 && o->y() == 0;
}

TEST_F(SpriteManagerTest, EachNameIsServedByTheSheetThatHoldsIt) {
  const std::string share = qv::test::shareDir();
  if (share.empty() || !fs::exists(fs::path(share) / "sprites" / "uI.json"))
    GTEST_SKIP() << "no generated assets (QV_SHARE_DIR)";
  App& app = start(share);
  ASSERT_EQ(app.spriteManager.sheets(), SpriteManager::sheetNames());
  struct Case {
    const char* frame;
    const char* sheet;
  };
  for (const Case& c : {Case{"buttonPlayUp", "uI"}, Case{"medalHolder", "uI02"}, Case{"anvil", "game"},
                        Case{"mulperLayer02Rag", "game"}, Case{"shareSplat03_00018", "splats"}}) {
    SCOPED_TRACE(c.frame);
    // The sheets are compared as objects, so a second copy loaded from the same files would not
    // pass.
    EXPECT_EQ(app.spriteManager.sheetFor(c.frame), app.spriteManager.sheet(c.sheet));
    auto sprite = app.spriteManager.getSprite(c.frame);
    EXPECT_EQ(frameOf(sprite), c.frame);
  }
  // A character's picture in the character sheet; its silhouette a sheet of its own, made
  // when first asked for and kept while a sprite shows it.
  ASSERT_TRUE(app.objects.load());
  const CharacterRecord* record = app.objects.record(1);
  ASSERT_NE(record, nullptr);
  const std::string sprite = record->sprite;
  EXPECT_EQ(app.spriteManager.sheetFor(sprite), app.spriteManager.sheet("objects"));
  EXPECT_EQ(app.spriteManager.silhouettesAlive(), 0);
  auto white = app.spriteManager.getSprite(sprite + "White");
  EXPECT_EQ(frameOf(white), sprite + "White");
  // A plain pointer into the sprite that `white` holds. It is cleared together with it below, so
  // nothing reads it afterwards.
  auto* whiteSprite = dynamic_cast<qv::Sprite*>(white.get());
  ASSERT_NE(whiteSprite, nullptr);
  EXPECT_NE(whiteSprite->sheet(), app.spriteManager.sheet("objects"));
  EXPECT_EQ(app.spriteManager.silhouettesAlive(), 1);
  EXPECT_EQ(app.spriteManager.sheetFor(sprite + "White"), whiteSprite->sheet()) << "the same one while shown";
  const auto body = app.spriteManager.getSprite(sprite);
  EXPECT_EQ(white->localBounds().w, body->localBounds().w) << "the frame's own size";
  EXPECT_EQ(white->localBounds().h, body->localBounds().h);
  // `white` is the last holder: the sheets looked up above were only compared, not kept. If the
  // manager itself held on to the silhouette, the count would stay at 1.
  white.reset();
  whiteSprite = nullptr;
  EXPECT_EQ(app.spriteManager.silhouettesAlive(), 0) << "gone with its last sprite";
  // Only the character sheet's frames have silhouettes.
  EXPECT_EQ(app.spriteManager.sheetFor("buttonPlayUpWhite"), nullptr);
  // With the ending taken off, no name is left to look up, and the answer is again no sheet.
  EXPECT_EQ(app.spriteManager.sheetFor("White"), nullptr);
}

TEST_F(SpriteManagerTest, ANameInTwoSheetsComesFromTheEarlierOne) {
  const std::string share = qv::test::shareDir();
  if (share.empty() || !fs::exists(fs::path(share) / "sprites" / "uI.png"))
    GTEST_SKIP() << "no generated assets (QV_SHARE_DIR)";
  std::random_device rd;
  root_ = fs::temp_directory_path() / ("quorvel-sprites-" + std::to_string(rd()));
  fs::create_directories(root_ / "sprites");
  // Two small sheets over the images of the real first sheet, sharing the frame "both".
  const json frames = json::array({{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}},
                                   {{"x", 20}, {"y", 0}, {"width", 10}, {"height", 10}}});
  // The descriptions will point at the real sheet's images, so they have to state that sheet's
  // content size as well.
  json d = json::parse(std::ifstream(fs::path(share) / "sprites" / "uI.json"));
  // "both" is frame 1 in one sheet and frame 2 in the other, so the frame number alone tells which
  // sheet served it. The map writes "game" before "uI", so the order of writing cannot explain the
  // order of loading.
  const std::map<std::string, json> indexes = {{"uI", {{"both", 1}, {"onlyFirst", 2}}},
                                               {"game", {{"onlyLater", 1}, {"both", 2}}}};
  for (const auto& [sheet, index] : indexes) {
    json desc = {{"frames", frames}, {"frameIndex", index},
                 {"sheetContentWidth", d["sheetContentWidth"]}, {"sheetContentHeight", d["sheetContentHeight"]}};
    std::ofstream(root_ / "sprites" / (sheet + ".json")) << desc.dump();
    // Each of the three image names is linked, so the sheet opens whichever of them the display
    // asks for.
    for (const char* suffix : {"", "@2x", "@4x"})
      fs::create_symlink(fs::path(share) / "sprites" / (std::string("uI") + suffix + ".png"),
                         root_ / "sprites" / (sheet + suffix + ".png"));
  }
  App& app = start(root_.string());
  EXPECT_EQ(app.spriteManager.sheets(), (std::vector<std::string>{"uI", "game"}))
      << "the four missing sheets are skipped, the two there load in order";
  EXPECT_EQ(app.spriteManager.sheetFor("both"), app.spriteManager.sheet("uI"));
  EXPECT_EQ(app.spriteManager.sheetFor("onlyLater"), app.spriteManager.sheet("game"));
  const auto both = app.spriteManager.getSprite("both");  // held while it is looked at
  auto* sprite = dynamic_cast<qv::Sprite*>(both.get());
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->frame(), 1) << "index 1 of the first sheet, not index 2 of the later";
  // An animation takes the sheet of its first frame for every frame.
  auto anim = app.spriteManager.getAnimation({.frames = {"onlyLater", "both"}, .time = 100, .loopCount = 1});
  auto* a = dynamic_cast<qv::Sprite*>(anim.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->sheet(), app.spriteManager.sheet("game"));
}

TEST_F(SpriteManagerTest, AnAnimationWithoutALoopCountKeepsCyclingAndOneWithACountStops) {
  const std::string share = qv::test::shareDir();
  if (share.empty() || !fs::exists(fs::path(share) / "sprites" / "game.json"))
    GTEST_SKIP() << "no generated assets (QV_SHARE_DIR)";
  App& app = start(share);
  // The two animations differ only in the loop count, so any difference in how they end comes from
  // it.
  auto endless = app.spriteManager.getAnimation({.frames = {"bombFrame01", "bombFrame02"}, .time = 100, .loopCount = std::nullopt});
  auto once = app.spriteManager.getAnimation({.frames = {"bombFrame01", "bombFrame02"}, .time = 100, .loopCount = 1});
  auto* e = dynamic_cast<qv::Sprite*>(endless.get());
  auto* o = dynamic_cast<qv::Sprite*>(once.get());
  ASSERT_TRUE(e && o);
  e->play();
  o->play();
  // Ten passes of 100 ms, then one more watched frame by frame: both frames still come round.
  double now = 0;
  // Steps of a 60th of a second, about 16.7 ms. The time is carried on into the next loop, so the
  // sprite never sees it run backwards.
  for (; now <= 1000; now += 1000.0 / 60) {
    e->advance(now);
    o->advance(now);
  }
  EXPECT_TRUE(e->isPlaying()) << "the default repeats without end";
  EXPECT_FALSE(o->isPlaying()) << "one pass, then it stops";
  std::set<int> shown;
  // `end` is fixed once, 100 ms on. That is one full pass of about six steps, enough to meet both
  // 50 ms frames.
  for (const double end = now + 100; now < end; now += 1000.0 / 60) {
    e->advance(now);
    shown.insert(e->frame());
  }
  EXPECT_EQ(shown, (std::set<int>{1, 2}));
}

TEST_F(SpriteManagerTest, AMissingFrameIsARedCircleAndOneLogLine) {
  const std::string share = qv::test::shareDir();
  if (share.empty() || !fs::exists(fs::path(share) / "sprites" / "uI.json"))
    GTEST_SKIP() << "no generated assets (QV_SHARE_DIR)";
  App& app = start(share);
  struct Case {
    const char* what;
    // A function and not a finished object, so that it is made inside the loop, after the log
    // lines have been counted.
    std::function<std::shared_ptr<qv::DisplayObject>()> make;
    bool placeholder;
    const char* line;
  };
  // A missing first frame gives the circle even though "eye" exists, and the log then speaks of
  // the animation as a whole. A missing later frame is logged by its own name, and the sprite
  // still shows.
  const Case cases[] = {
      {"a still", [&] { return app.spriteManager.getSprite("noSuchFrame"); }, true, "NO SPRITE FOR noSuchFrame"},
      {"an animation whose first frame is missing",
       [&] { return app.spriteManager.getAnimation({.frames = {"noSuchFrame2", "eye"}, .time = 100, .loopCount = {}}); },
       true, "NO SPRITE FOR animation"},
      {"an animation without frames",
       [&] { return app.spriteManager.getAnimation({.frames = {}, .time = 100, .loopCount = {}}); }, true,
       "NO SPRITE FOR animation"},
      {"a later frame missing shows the first",
       [&] { return app.spriteManager.getAnimation({.frames = {"eye", "noSuchFrame3"}, .time = 100, .loopCount = {}}); },
       false, "NO SPRITE FOR noSuchFrame3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = logLines(c.line);
    auto o = c.make();
    ASSERT_TRUE(o);
    EXPECT_EQ(isPlaceholder(o), c.placeholder);
    // Two of the cases share one log line, so the check is for one more than before and not for a
    // total of one.
    EXPECT_EQ(logLines(c.line), before + 1);
    // The caller goes on with it as with any object.
    harness_->engine().stage().insert(o);
    o->setPosition(40, 50);
    o->setTint(0.f, 0.f, 1.f);
    o->setScale(2, 2);
    harness_->frames(2);
    EXPECT_EQ(o->x(), 40);
    // Taken off the stage again, so that the next case draws without it.
    o->removeSelf();
  }
}

}  // namespace
}  // namespace quorvel::test
