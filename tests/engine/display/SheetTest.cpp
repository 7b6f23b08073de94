/*
 * Checks how a sheet's JSON becomes a description, which image file is picked for a display scale,
 * and how sprites look frames up by name or number. The parsing tests feed JSON text straight in
 * and read the outcome from the returned value and a Log local to the test. The sprite tests build
 * an ImageSheet from the same sample JSON with a null texture, so they cover frame lookup and
 * geometry without drawing.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Sprite.h"

namespace qv {
namespace {

// Frame numbers in frameIndex count from 1, so buttonPlayDown is the second entry, frames[1] in
// C++. That frame ends at 10 + 30 = 40, exactly the sheet's width, which the parser must accept.
constexpr const char* kSheet = R"({
  "frames": [{"x": 0, "y": 0, "width": 10, "height": 20},
             {"x": 10, "y": 0, "width": 30, "height": 5}],
  "sheetContentWidth": 40, "sheetContentHeight": 20,
  "frameIndex": {"buttonPlayUp": 1, "buttonPlayDown": 2}
})";

TEST(SheetDescription, ParsesFramesSizesAndNames) {
  Log log;
  auto d = parseSheetDescription(kSheet, "uI.json", log);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->frames.size(), 2u);
  EXPECT_EQ(d->frames[1].x, 10);
  EXPECT_EQ(d->frames[1].width, 30);
  EXPECT_EQ(d->sheetContentWidth, 40);
  EXPECT_EQ(d->frameIndex.at("buttonPlayDown"), 2);
}

// Here the frames and sizes sit under "sheet" while frameIndex stays beside it at the top level.
TEST(SheetDescription, AcceptsTheNestedForm) {
  Log log;
  auto d = parseSheetDescription(
      R"({"sheet": {"frames": [{"x":0,"y":0,"width":4,"height":4}], "sheetContentWidth": 4,
          "sheetContentHeight": 4}, "frameIndex": {"dot": 1}})", "dot.json", log);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->frameIndex.at("dot"), 1);
}

struct BrokenCase {
  const char* json;
  const char* field;  // what the log line must name
};

// Runs the test body once per BrokenCase, so a new kind of bad input needs only another entry in
// the list.
class BrokenSheet : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSheet, IsRefusedWithTheFileAndField) {
  Log log;
  // A refusal comes back as an empty result, and the log must hold both the file and the field at
  // fault.
  EXPECT_FALSE(parseSheetDescription(GetParam().json, "sprites/game.json", log));
  EXPECT_TRUE(log.contains("sprites/game.json")) << log.recent().back();
  EXPECT_TRUE(log.contains(GetParam().field)) << log.recent().back();
}

// Frames are numbered from 1 in the log too: the only frame is frames[1]. Its bounds case fails
// because 2 + 4 = 6 exceeds the width of 4, and frameIndex.a fails because it asks for frame 2 of
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSheet,
    ::testing::Values(
        BrokenCase{"{not json", "not a JSON object"},
        BrokenCase{"[1,2]", "not a JSON object"},
        BrokenCase{R"({"frames": [], "sheetContentHeight": 4, "frameIndex": {}})", "sheetContentWidth"},
        BrokenCase{R"({"frames": [], "sheetContentWidth": 0, "sheetContentHeight": 4, "frameIndex": {}})", "sheetContentWidth"},
        BrokenCase{R"({"frames": {}, "sheetContentWidth": 4, "sheetContentHeight": 4, "frameIndex": {}})", "frames"},
        BrokenCase{R"({"frames": [{"x":0,"y":0,"width":"4","height":4}], "sheetContentWidth": 4,
                      "sheetContentHeight": 4, "frameIndex": {}})", "frames[1].width"},
        BrokenCase{R"({"frames": [{"x":2,"y":0,"width":4,"height":4}], "sheetContentWidth": 4,
                      "sheetContentHeight": 4, "frameIndex": {}})", "frames[1]."},
        BrokenCase{R"({"frames": [{"x":0,"y":0,"width":4,"height":4}], "sheetContentWidth": 4,
                      "sheetContentHeight": 4, "frameIndex": {"a": 2}})", "frameIndex.a"},
        BrokenCase{R"({"frames": [{"x":0,"y":0,"width":4,"height":4}], "sheetContentWidth": 4,
                      "sheetContentHeight": 4})", "frameIndex"}));

TEST(SheetDescription, MissingFileIsLoggedNotThrown) {
  Log log;
  EXPECT_FALSE(loadSheetDescription("/nonexistent/sheet.json", log));
  EXPECT_TRUE(log.contains("/nonexistent/sheet.json"));
}

TEST(ImageVariant, PicksTheLargestExistingNotAboveTheScale) {
  struct Case {
    int scale;
    std::set<std::string> files;
    std::string expected;
  } cases[] = {
      {1, {"s/a.png", "s/a@2x.png", "s/a@4x.png"}, "s/a.png"},
      {2, {"s/a.png", "s/a@2x.png", "s/a@4x.png"}, "s/a@2x.png"},
      {4, {"s/a.png", "s/a@2x.png", "s/a@4x.png"}, "s/a@4x.png"},
      {4, {"s/a.png", "s/a@2x.png"}, "s/a@2x.png"},  // falls back to the next smaller
      {4, {"s/a.png"}, "s/a.png"},
      {2, {"s/a.png", "s/a@4x.png"}, "s/a.png"},     // never a larger one than asked
      {2, {}, "s/a.png"},                           // nothing: the plain name, to be logged
  };
  for (const auto& c : cases) {
    // The set stands in for the disk, so the choice depends only on the listed names.
    auto exists = [&](const std::string& p) { return c.files.count(p) > 0; };
    EXPECT_EQ(chooseImageVariant("s/a.png", c.scale, exists), c.expected) << c.scale;
  }
  // A dot in a folder name is not the extension.
  EXPECT_EQ(chooseImageVariant("v1.2/sheet", 2, [](const std::string& p) { return p == "v1.2/sheet@2x"; }),
            "v1.2/sheet@2x");
}

class SheetSprites : public ::testing::Test {
 protected:
  // The parse result is dereferenced unchecked, so kSheet must stay valid or these tests break
  // during construction. GoogleTest makes a new fixture for each test, hence a new sheet.
  std::shared_ptr<ImageSheet> sheet = [] {
    Log log;
    return std::make_shared<ImageSheet>(*parseSheetDescription(kSheet, "uI.json", log), nullptr, "uI.png");
  }();
};

TEST_F(SheetSprites, SpriteShowsItsFrameAndSize) {
  auto s = newSprite(sheet, "buttonPlayDown");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frameName(), "buttonPlayDown");
  EXPECT_EQ(s->sheetFrame(), 2);
  const Rect b = s->localBounds();  // 1x sheet pixels are content units, centred by default
  EXPECT_DOUBLE_EQ(b.w, 30);
  EXPECT_DOUBLE_EQ(b.h, 5);
  // Centring puts the left edge at minus half the width: -30 / 2 = -15.
  EXPECT_DOUBLE_EQ(b.x, -15);
  // An unknown name gives no sprite, and the sheet's own lookup gives nullopt.
  EXPECT_FALSE(newSprite(sheet, "noSuchFrame"));
  EXPECT_EQ(sheet->frameIndex("noSuchFrame"), std::nullopt);
  EXPECT_EQ(sheet->frameName(99), "");
}

TEST_F(SheetSprites, MultiFrameSpriteChosenByHand) {
  // Buttons and faces use an animation as a sprite with several looks.
  auto s = newAnimation(sheet, {{1, 2}, 100, 0});
  EXPECT_EQ(s->frameName(), "buttonPlayUp");
  // With the list {1, 2}, a position in the animation equals the sheet's frame number, so 2 is
  // buttonPlayDown by either count.
  s->setFrame(2);
  EXPECT_EQ(s->frameName(), "buttonPlayDown");
  EXPECT_FALSE(s->isPlaying());
  s->setFrame(7);  // clamped
  EXPECT_EQ(s->frame(), 2);
  // Positions start at 1, so 0 is raised to 1, just as 7 was lowered to the last, 2.
  s->setFrame(0);
  EXPECT_EQ(s->frame(), 1);
}

}  // namespace
}  // namespace qv
