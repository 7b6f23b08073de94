// The roster reached by number: the shipped packs give numbers 1 to 140, and nothing past them.
#include <gtest/gtest.h>

#include "game/characters/Objects.h"
#include "tests/game/GameFixture.h"

namespace quorvel::test {
namespace {

class Roster : public GameFixture {};

TEST_F(Roster, TheLastCharacterIsReachedByItsNumberAndOnePastItIsRefused) {
  if (!hasAssets()) GTEST_SKIP() << "the roster needs the generated data";
  launch();
  const Objects& objects = app().objects;
  ASSERT_EQ(objects.objectData().size(), 140u) << "64 + 64 + 12 characters in the three packs";

  struct Case { int number; const char* name; int page; };
  const Case cases[] = {
      {1, objects.objectData().front().name.c_str(), 1},
      {64, "Yo-Yo", 1},           // the last of the first pack
      {65, objects.objectData()[64].name.c_str(), 2},
      {128, "Bowling Pin", 2},
      {140, "Snow Globe", 3},     // the last of the roster
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ASSERT_NE(objects.record(c.number), nullptr);
    EXPECT_EQ(objects.record(c.number)->name, c.name);
    EXPECT_EQ(objects.getObjectByNumber(c.number), c.name);
    EXPECT_EQ(objects.getObjectNum(c.name), c.number);
    EXPECT_EQ(objects.getPage(c.number), c.page);
  }
  for (int past : {0, 141}) {
    SCOPED_TRACE(past);
    EXPECT_EQ(objects.record(past), nullptr);
    EXPECT_EQ(objects.getObjectByNumber(past), "");
    EXPECT_EQ(objects.getPage(past), 0);
  }
}

}  // namespace
}  // namespace quorvel::test
