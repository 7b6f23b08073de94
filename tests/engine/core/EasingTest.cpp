/*
 * Checks the easing curves against fixed values. Each listed curve is tested at both ends, at a
 * quarter and outside 0 to 1, and its name is converted to text and back. The other tests cover
 * single curves, the form that takes time, duration, start and change, and a name that must be
 * refused.
 */
#include <gtest/gtest.h>

#include "engine/core/Easing.h"

namespace qv {
namespace {

struct EasingCase {
  Easing easing;
  double atQuarter;  // Penner's value at t = 0.25
};

class EasingEnds : public ::testing::TestWithParam<EasingCase> {};

TEST_P(EasingEnds, StartsAtZeroEndsAtOneAndMatchesItsCurve) {
  const auto& c = GetParam();
  // The bare InExpo formula, 2^(10(t - 1)), gives about 0.001 at 0, so the exponential curves need
  // their ends set exactly to pass.
  EXPECT_DOUBLE_EQ(ease(c.easing, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(ease(c.easing, 1.0), 1.0);
  EXPECT_NEAR(ease(c.easing, 0.25), c.atQuarter, 1e-9);
  // Out of range progress is clamped, never extrapolated.
  EXPECT_DOUBLE_EQ(ease(c.easing, -0.5), 0.0);
  EXPECT_DOUBLE_EQ(ease(c.easing, 1.5), 1.0);
  // The name round-trips.
  EXPECT_EQ(easingFromName(easingName(c.easing)), c.easing);
}

INSTANTIATE_TEST_SUITE_P(
    All, EasingEnds,
    ::testing::Values(EasingCase{Easing::Linear, 0.25}, EasingCase{Easing::InQuad, 0.0625},
                      EasingCase{Easing::OutQuad, 0.4375}, EasingCase{Easing::InOutQuad, 0.125},
                      EasingCase{Easing::OutBounce, 7.5625 * 0.0625},
                      EasingCase{Easing::InExpo, 0.005524271728019903},
                      EasingCase{Easing::OutExpo, 0.8232233047033631}));

TEST(Easing, InOutQuadIsSymmetricAboutTheMiddle) {
  EXPECT_DOUBLE_EQ(ease(Easing::InOutQuad, 0.5), 0.5);
  EXPECT_NEAR(ease(Easing::InOutQuad, 0.8), 1.0 - ease(Easing::InOutQuad, 0.2), 1e-12);
}

TEST(Easing, OutBounceStaysWithinRange) {
  for (int i = 0; i <= 100; ++i) {
    double v = ease(Easing::OutBounce, i / 100.0);
    EXPECT_GE(v, 0.0);
    // The slack allows for rounding where a bounce touches 1.
    EXPECT_LE(v, 1.0 + 1e-12);
  }
}

TEST(Easing, PennerFourArgumentForm) {
  // Progress is 50 / 200 = 0.25, so the result is 10 + 0.25 * 40 = 20.
  EXPECT_DOUBLE_EQ(ease(Easing::Linear, 50, 200, 10, 40), 20);
  EXPECT_DOUBLE_EQ(ease(Easing::InQuad, 100, 200, 0, 100), 25);
  EXPECT_DOUBLE_EQ(ease(Easing::OutQuad, 0, 0, 3, 4), 7);  // zero duration: at the end
}

TEST(Easing, UnknownNameIsRejected) { EXPECT_FALSE(easingFromName("inOutBounce")); }

}  // namespace
}  // namespace qv
