// The shared helpers: angles, smoothing, number texts, colours, shuffling.
#include <gtest/gtest.h>

#include <cmath>

#include "game/presentation/Ease.h"
#include "game/presentation/Helpers.h"

namespace quorvel {
namespace {

// Angles are in degrees and wrap into 0 up to but not including 360, so -90 becomes 270.
TEST(Angles, ConventionAndWrapping) {
  struct Case { double in, out; };
  for (auto c : {Case{0, 0}, Case{360, 0}, Case{-360, 0}, Case{370, 10}, Case{-90, 270},
                 Case{720.5, 0.5}})
    EXPECT_DOUBLE_EQ(absAngle(c.in), c.out) << c.in;
  // Screen y grows downwards, so up is 270 and down is 90. With two points the angle runs from the
  // first to the second.
  EXPECT_DOUBLE_EQ(directionAngle({0, -1}), 270);
  EXPECT_DOUBLE_EQ(directionAngle({-1, 0}), 180);
  EXPECT_DOUBLE_EQ(directionAngle({0, 1}), 90);
  EXPECT_DOUBLE_EQ(directionAngle({1, 1}, {1, 3}), 90);
  qv::Vec2 up = getPower(270, 500);
  // The exact comparison is deliberate: the cosine of 270 degrees comes out near -1.8e-16 in
  // floating point, and 500 times that is not 0.
  EXPECT_EQ(up.x, 0.0);
  EXPECT_DOUBLE_EQ(up.y, -500);
  // The result is the first angle minus the second, taken the short way: 10 - 350 = -340 becomes
  // +20. A half turn comes out as +180.
  EXPECT_DOUBLE_EQ(smallestAngleDiff(10, 350), 20);
  EXPECT_DOUBLE_EQ(smallestAngleDiff(350, 10), -20);
  EXPECT_DOUBLE_EQ(smallestAngleDiff(180, 0), 180);
}

// The argument is the share of the remaining gap closed by this call: 0 stays at 5, 1 jumps to 9.
// Passing true to create makes the gap an angle.
TEST(Ease, RatesAndTheShortWayRound) {
  Ease e = Ease::create(5);
  e.actual = 9;
  EXPECT_DOUBLE_EQ(e.getEased(0), 5);
  EXPECT_DOUBLE_EQ(e.getEased(1), 9);
  Ease a = Ease::create(350, true);
  a.actual = 10;
  EXPECT_DOUBLE_EQ(a.getEased(0.5), 360);  // +20 in total, half of it now
  EXPECT_DOUBLE_EQ(a.getEased(1), 370);    // never wrapped by the smoother itself
  EXPECT_DOUBLE_EQ(Ease::create().eased, 1);
}

// The width is a minimum, so longer numbers are not cut. For ordinals the last two digits are
// looked at first: 111 ends in 11 and takes "th", while 101 takes "st".
TEST(NumberTexts, PaddingAndOrdinals) {
  EXPECT_EQ(zeroBasedNumber(9), "09");
  EXPECT_EQ(zeroBasedNumber(10), "10");
  EXPECT_EQ(zeroBasedNumberN(42, 5), "00042");
  EXPECT_EQ(zeroBasedNumberN(123456, 5), "123456");
  struct Case { long n; const char* s; };
  for (auto c : {Case{1, "st"}, Case{21, "st"}, Case{101, "st"}, Case{11, "th"}, Case{12, "th"},
                 Case{13, "th"}, Case{111, "th"}, Case{22, "nd"}, Case{103, "rd"}, Case{0, "th"}})
    EXPECT_EQ(ordinal_number_suffix(c.n), c.s) << c.n;
}

TEST(Colours, HexRoundsUpToThousandths) {
  auto white = hex2rgb("#FFFFFF");
  ASSERT_TRUE(white);
  EXPECT_FLOAT_EQ(white->r, 1.f);
  auto ink = hex2rgb("#383530");
  ASSERT_TRUE(ink);
  // 0x38 is 56, and 56 / 255 = 0.2196 goes up to 0.22. The blue 48 / 255 = 0.1882 becomes 0.189,
  // where ordinary rounding would give 0.188.
  EXPECT_FLOAT_EQ(ink->r, 0.22f);
  EXPECT_FLOAT_EQ(ink->g, 0.208f);
  EXPECT_FLOAT_EQ(ink->b, 0.189f);
  EXPECT_TRUE(hex2rgb("#33cc99"));  // either case
  EXPECT_FALSE(hex2rgb("383530"));
  EXPECT_FALSE(hex2rgb("#38353"));
  EXPECT_FALSE(hex2rgb("#38353g"));
  EXPECT_FALSE(hex2rgb("#+1f00f"));  // strtol would take a sign or a blank
  EXPECT_FALSE(hex2rgb("# f-100"));
  EXPECT_DOUBLE_EQ(roundUpThousandths(51.0 / 255.0), 0.2);  // exact values stay exact
}

TEST(Shuffle, KeepsTheElementsAndTheInput) {
  qv::Random r(7);
  std::vector<int> in{1, 2, 3, 4, 5, 6, 7, 8};
  auto out = shuffle(in, r);
  EXPECT_EQ(in, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The order depends on the generator, so only the sorted contents are compared.
  auto sorted = out;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, in);
  EXPECT_TRUE(shuffle(std::vector<int>{}, r).empty());
}

TEST(Maths, ClampAndDistance) {
  EXPECT_EQ(clamp(-1, 0, 5), 0);
  EXPECT_EQ(clamp(9, 0, 5), 5);
  EXPECT_EQ(clamp(3, 0, 5), 3);
  EXPECT_DOUBLE_EQ(distanceBetween({3, 4}), 5);
  EXPECT_DOUBLE_EQ(distanceBetween({1, 1}, {4, 5}), 5);
}

}  // namespace
}  // namespace quorvel
