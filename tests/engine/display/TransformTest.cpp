#include <gtest/gtest.h>

#include <string>

#include "engine/display/CircleShape.h"
#include "engine/display/Group.h"
#include "engine/display/RectShape.h"
#include "engine/display/Snapshot.h"

namespace qv {
namespace {

void expectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(Transform, RotationIsClockwiseOnScreen) {
  auto r = newRect(10, 10);
  r->setRotation(90);
  // A point to the right of the centre ends up below it (y grows downwards).
  expectNear(r->localToContent({1, 0}), {0, 1});
  r->setRotation(-90);
  expectNear(r->localToContent({1, 0}), {0, -1});
}

TEST(Transform, NestedGroupsComposeAndRoundTrip) {
  auto outer = std::make_shared<Group>();
  auto inner = std::make_shared<Group>();
  auto leaf = newRect(4, 4);
  outer->setPosition(100, 50);
  outer->setRotation(90);
  inner->setPosition(10, 0);
  inner->setScale(2);
  leaf->setPosition(3, 0);
  outer->insert(inner);
  inner->insert(leaf);
  // leaf origin: inner (3*2, 0) + (10, 0) = (16, 0) in outer, rotated 90 -> (0, 16), +(100, 50).
  expectNear(leaf->localToContent({0, 0}), {100, 66});
  // One local unit to the right is two units (scale) rotated to point down.
  expectNear(leaf->localToContent({1, 0}), {100, 68});
  for (Vec2 p : {Vec2{0, 0}, Vec2{-7.5, 3.25}, Vec2{120, -40}})
    expectNear(leaf->contentToLocal(leaf->localToContent(p)), p);
  // Moving an ancestor moves the content position of the leaf.
  outer->translate(5, 0);
  expectNear(leaf->localToContent({0, 0}), {105, 66});
}

TEST(Transform, AnchorPlacesTheBox) {
  auto r = newRect(20, 10);
  r->setPosition(100, 100);
  Rect b = r->contentBounds();
  EXPECT_DOUBLE_EQ(b.x, 90);
  EXPECT_DOUBLE_EQ(b.y, 95);
  r->setAnchor(0, 0);
  b = r->contentBounds();
  EXPECT_DOUBLE_EQ(b.x, 100);
  EXPECT_DOUBLE_EQ(b.y, 100);
  EXPECT_TRUE(r->hitTest({119, 109}));
  EXPECT_FALSE(r->hitTest({99, 105}));
}

TEST(Transform, OrderInsertToFrontToBackRemove) {
  auto g = std::make_shared<Group>();
  auto a = newRect(1, 1), b = newRect(1, 1), c = newRect(1, 1);
  g->insert(a);
  g->insert(b);
  g->insert(0, c);  // c, a, b
  EXPECT_EQ(g->child(0), c);
  a->toBack();      // a, c, b
  EXPECT_EQ(g->child(0), a);
  a->toFront();     // c, b, a
  EXPECT_EQ(g->child(2), a);
  b->removeSelf();
  EXPECT_EQ(g->numChildren(), 2u);
  EXPECT_TRUE(b->isRemoved());
  EXPECT_EQ(b->parent(), nullptr);
}

TEST(Transform, ContentsOfARenderToImageContainerConvertThroughIt) {
  auto stage = std::make_shared<Group>();
  stage->setPosition(10, 0);
  auto snap = newSnapshot(100, 50);
  snap->setPosition(160, 240);
  stage->insert(snap);
  auto leaf = newRect(4, 4);
  leaf->setPosition(5, -5);
  snap->group().insert(leaf);
  snap->group().setPosition(-20, 0);
  expectNear(leaf->localToContent({0, 0}), {155, 235});  // 10 + 160 - 20 + 5, 240 - 5
  snap->setAnchor(0, 0);  // the contents stay on the box's centre: 50, 25 further on
  expectNear(leaf->localToContent({0, 0}), {205, 260});
  expectNear(leaf->contentToLocal({205, 260}), {0, 0});
  EXPECT_TRUE(leaf->hitTest({205, 260}));
  auto kept = snap->groupPtr();
  snap.reset();
  stage.reset();  // the container is gone: its contents no longer point at it
  expectNear(leaf->localToContent({0, 0}), {-15, -5});
}

TEST(Transform, ChildOutlivingItsGroupHasNoParent) {
  auto child = newRect(1, 1);
  {
    auto g = std::make_shared<Group>();
    g->insert(child);
  }
  EXPECT_EQ(child->parent(), nullptr);
  auto other = std::make_shared<Group>();
  other->insert(child);  // must not touch the destroyed group
  EXPECT_EQ(child->parent(), other.get());
  child->toFront();
  EXPECT_EQ(other->numChildren(), 1u);
}

struct FlatCase {
  const char* what;
  double xScale, yScale;
  bool circle;
};

class FlattenedHitTest : public ::testing::TestWithParam<FlatCase> {};

// A button popping in from scale 0 covers nothing yet: it must not take a touch far away
// (with no inverse, every content point used to land on its local origin).
TEST_P(FlattenedHitTest, TakesNoTouchesAnywhere) {
  const FlatCase& c = GetParam();
  std::shared_ptr<DisplayObject> o;
  if (c.circle) o = newCircle(20);
  else o = newRect(40, 40);
  o->setPosition(50, 50);
  o->setScale(c.xScale, c.yScale);
  EXPECT_FALSE(o->hitTest({300, 400})) << c.what;
  EXPECT_FALSE(o->hitTest({50, 50})) << c.what;
  o->setScale(1);
  EXPECT_TRUE(o->hitTest({50, 50})) << c.what;
  EXPECT_FALSE(o->hitTest({300, 400})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Scales, FlattenedHitTest,
                         ::testing::Values(FlatCase{"rect at scale 0", 0, 0, false},
                                           FlatCase{"rect flat across", 1, 0, false},
                                           FlatCase{"circle at scale 0", 0, 0, true},
                                           FlatCase{"circle flat along", 0, 1, true}),
                         [](const ::testing::TestParamInfo<FlatCase>& info) {
                           std::string n = info.param.what;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace qv
