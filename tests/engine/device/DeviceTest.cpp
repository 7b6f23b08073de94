/*
 * Checks how a device turns clock text into local time, and how it reports its platform, model and
 * language. Parsed text gives seconds that set the wall clock, which then moves only as the game
 * clock is stepped, so a test can cross midnight without waiting.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/device/Device.h"

namespace qv {
namespace {

struct ClockCase {
  const char* text;
  bool valid;
  // Days count from 1, so 29 February is 31 + 29 = 60. Rows with invalid text hold zeros here,
  // which are not compared.
  int hour, dayOfYear;
};

class DeviceClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(DeviceClock, ParsesLocalTimeAndAnswersHourAndDay) {
  const auto& c = GetParam();
  auto secs = Device::parseClock(c.text);
  // Has to stop the test on a mismatch, because the code below dereferences secs.
  ASSERT_EQ(secs.has_value(), c.valid) << c.text;
  if (!c.valid) return;
  Clock clock;
  Device device(clock);
  device.setWallClock(*secs);
  EXPECT_EQ(device.localHour(), c.hour) << c.text;
  EXPECT_EQ(device.dayOfYear(), c.dayOfYear) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceClock,
    ::testing::Values(ClockCase{"2026-01-01T00:00", true, 0, 1},
                      ClockCase{"2026-12-31T23:59", true, 23, 365},
                      ClockCase{"2024-12-31T12:00", true, 12, 366},  // leap year
                      ClockCase{"2024-02-29T08:30", true, 8, 60},
                      ClockCase{"2026-02-29T08:30", false, 0, 0},   // not a leap year
                      ClockCase{"2026-13-01T00:00", false, 0, 0},
                      ClockCase{"2026-01-01T24:00", false, 0, 0},
                      ClockCase{"2026-01-01 10:00", false, 0, 0},
                      ClockCase{"2026-1-01T10:00", false, 0, 0},
                      ClockCase{"", false, 0, 0}));

TEST(Device, WallClockRunsWithTheGameClock) {
  Clock clock;
  Device device(clock);
  device.setWallClock(*Device::parseClock("2026-03-01T23:59"), 3600);
  std::int64_t start = device.wallClockSeconds();
  EXPECT_EQ(device.localHour(), 23);
  // At 60 frames a second these 3660 steps take 23:59:00 to 00:00:01 on 2 March, which is day 31 +
  // 28 + 2 = 61 of 2026.
  for (int i = 0; i < 60 * 61; ++i) clock.step();  // 61 s of frames
  EXPECT_EQ(device.wallClockSeconds() - start, 61);
  EXPECT_EQ(device.localHour(), 0);
  EXPECT_EQ(device.dayOfYear(), 61);
  EXPECT_EQ(device.localTimeText(), "2026-03-02T00:00:01");
}

TEST(Device, PlatformsAndLanguages) {
  Clock clock;
  Device device(clock);
  ASSERT_EQ(Device::platformFromName("android"), PlatformKind::Android);
  EXPECT_FALSE(Device::platformFromName("amiga"));
  device.setPlatform(PlatformKind::IOS);
  EXPECT_EQ(device.platformName(), "iPhone OS");
  EXPECT_FALSE(device.isSimulator());
  device.setModel("iPad");
  EXPECT_EQ(device.model(), "iPad");
  device.setPlatform(PlatformKind::Simulator);
  EXPECT_TRUE(device.isSimulator());
  struct Case { const char* in; const char* language; const char* locale; };
  // The language is the part before the first separator, in lower case, while the locale keeps the
  // text as given. "C", an empty string and a single letter give no usable language, so both fall
  // back to "en".
  for (auto c : {Case{"de_DE.UTF-8", "de", "de_DE.UTF-8"}, Case{"pt-BR", "pt", "pt-BR"},
                 Case{"zh-Hant-TW", "zh", "zh-Hant-TW"}, Case{"FR", "fr", "FR"},
                 Case{"C", "en", "en"}, Case{"", "en", "en"}, Case{"x", "en", "en"}}) {
    device.setLanguage(c.in);
    EXPECT_EQ(device.language(), c.language) << c.in;
    EXPECT_EQ(device.locale(), c.locale) << c.in;  // region and script kept for translations
  }
}

}  // namespace
}  // namespace qv
