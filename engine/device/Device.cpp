/*
 * Holds the platform, language and wall-clock facts that callers ask for. The constructor fills
 * them from the host and the setters replace them later. Local time is kept as a count of seconds
 * that already includes the UTC offset, fixed at game time 0; the time queries add the whole
 * seconds of the game clock, then split the sum into date fields or take the offset off again to
 * give UTC.
 */
#include "engine/device/Device.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/core/Clock.h"

namespace qv {

namespace {

std::string hostPlatformName() {
#if defined(_WIN32)
  return "Win";
#elif defined(__APPLE__)
  return "Mac OS X";
#else
  return "Linux";
#endif
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end of one and needs no special case.
  // For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 is
  // 719468, and taking off that same constant gives day 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::tm civil(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm out{};
  gmtime_r(&t, &out);  // local civil seconds: no zone is applied again
  return out;
}

}  // namespace

Device::Device(const Clock& clock) : clock_(clock) {
  setPlatform(PlatformKind::Desktop);
  // LANG may be unset; the language and locale then keep their "en" defaults.
  if (const char* lang = std::getenv("LANG")) setLanguage(lang);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is the number of seconds local time is ahead of UTC, so adding it to the system time
  // gives local civil seconds.
  setWallClock(static_cast<std::int64_t>(now) + local.tm_gmtoff, local.tm_gmtoff);
}

std::optional<PlatformKind> Device::platformFromName(std::string_view name) {
  if (name == "desktop") return PlatformKind::Desktop;
  if (name == "ios") return PlatformKind::IOS;
  if (name == "android") return PlatformKind::Android;
  if (name == "simulator") return PlatformKind::Simulator;
  return std::nullopt;
}

const char* Device::nameOfPlatform(PlatformKind kind) {
  switch (kind) {
    case PlatformKind::Desktop: return "desktop";
    case PlatformKind::IOS: return "ios";
    case PlatformKind::Android: return "android";
    case PlatformKind::Simulator: return "simulator";
  }
  return "desktop";
}

void Device::setPlatform(PlatformKind kind) {
  platform_ = kind;
  switch (kind) {
    case PlatformKind::IOS: platformName_ = "iPhone OS"; model_ = "iPhone"; break;
    case PlatformKind::Android: platformName_ = "Android"; model_ = "Android"; break;
    case PlatformKind::Desktop:
    case PlatformKind::Simulator: platformName_ = hostPlatformName(); model_ = "Desktop"; break;
  }
}

void Device::setLanguage(std::string code) {
  // "de_DE.UTF-8" and "pt-BR" give "de" and "pt"; anything without two letters stays English.
  std::string two;
  for (char c : code) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    two += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // "C.UTF-8" and "POSIX" name no language, so both give "en", as does an empty code.
  language_ = two.size() >= 2 && two != "c" && two != "posix" ? two.substr(0, 2) : "en";
  // A code that fell back to English has its locale replaced by "en" too, while "en_GB" keeps its
  // region.
  locale_ = language_ == "en" && two != "en" ? "en" : code;
}

std::optional<std::int64_t> Device::parseClock(std::string_view text) {
  // Exactly YYYY-MM-DDTHH:MM.
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':')
    return std::nullopt;
  auto num = [&](std::size_t at, std::size_t len) -> int {
    int v = 0;
    for (std::size_t i = at; i < at + len; ++i) {
      // -1 lies below the lower limit of every field, so the range checks that follow also reject
      // text that is not a number.
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2);
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59)
    return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Checked above: mo is 1 to 12 here, so the table index stays in range.
  int monthDays = kDays[mo - 1] + (mo == 2 && isLeap(y) ? 1 : 0);
  if (d > monthDays) return std::nullopt;
  // 1970-01-02T01:30 gives 1 * 86400 + 3600 + 1800 = 91800.
  return daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
         h * 3600 + mi * 60;
}

void Device::setWallClock(std::int64_t localSeconds, std::int64_t utcOffsetSeconds) {
  // Counted from game time 0, so a clock set after start still reads as set "at start".
  localStartSeconds_ = localSeconds;
  utcOffsetSeconds_ = utcOffsetSeconds;
}

std::int64_t Device::localNowSeconds() const {
  // Only whole seconds count: at 1999 ms of game time the clock has moved on by 1.
  return localStartSeconds_ + static_cast<std::int64_t>(std::floor(clock_.nowMs() / 1000.0));
}

std::int64_t Device::wallClockSeconds() const { return localNowSeconds() - utcOffsetSeconds_; }
int Device::localHour() const { return civil(localNowSeconds()).tm_hour; }
// tm_yday starts at 0 for January 1, hence the 1 added.
int Device::dayOfYear() const { return civil(localNowSeconds()).tm_yday + 1; }
int Device::year() const { return civil(localNowSeconds()).tm_year + 1900; }

std::string Device::localTimeText() const {
  std::tm t = civil(localNowSeconds());
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

}  // namespace qv
