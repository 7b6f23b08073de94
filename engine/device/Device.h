#pragma once
// Device facts from one provider: platform name, model, simulator flag, preferred language,
// the wall clock, the local hour and the day of the year. Tests and the runner set them; the
// wall clock starts where it was set and then runs with the game clock, so a scripted run
// always sees the same times.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Clock;

enum class PlatformKind { Desktop, IOS, Android, Simulator };

class Device {
 public:
  // Reads the host's facts (language from LANG, wall clock from the system). The clock is not
  // owned and must outlive this.
  explicit Device(const Clock& clock);

  // "desktop", "ios", "android", "simulator".
  static std::optional<PlatformKind> platformFromName(std::string_view name);
  // The name --platform takes for a kind ("desktop", "ios", "android", "simulator").
  static const char* nameOfPlatform(PlatformKind kind);
  // Sets the platform name and model that platform reports (iOS: "iPhone OS", "iPhone";
  // Android: "Android", "Android"; desktop and simulator: the host's name, "Desktop").
  void setPlatform(PlatformKind kind);
  PlatformKind platform() const { return platform_; }
  const std::string& platformName() const { return platformName_; }
  void setPlatformName(std::string name) { platformName_ = std::move(name); }
  const std::string& model() const { return model_; }
  void setModel(std::string model) { model_ = std::move(model); }
  bool isSimulator() const { return platform_ == PlatformKind::Simulator; }

  // Two-letter lower-case code ("en", "de").
  const std::string& language() const { return language_; }
  // The preferred language as the platform gave it ("pt-BR", "zh-Hant-TW", "de_DE.UTF-8"):
  // region and script matter to some translations.
  const std::string& locale() const { return locale_; }
  void setLanguage(std::string code);

  // "YYYY-MM-DDTHH:MM" (local time) to seconds of local civil time since 1970; nullopt when
  // the text is not a valid date and time.
  static std::optional<std::int64_t> parseClock(std::string_view text);
  // The local wall clock at game time 0 becomes `localSeconds` (as from parseClock), with the
  // given offset of local time from UTC.
  void setWallClock(std::int64_t localSeconds, std::int64_t utcOffsetSeconds = 0);

  // Seconds since 1970 UTC, now (start plus the game clock).
  std::int64_t wallClockSeconds() const;
  // Local time now.
  int localHour() const;   // 0..23
  int dayOfYear() const;   // 1..366
  int year() const;
  std::string localTimeText() const;  // "YYYY-MM-DDTHH:MM:SS"

 private:
  std::int64_t localNowSeconds() const;

  const Clock& clock_;
  PlatformKind platform_ = PlatformKind::Desktop;
  std::string platformName_, model_, language_ = "en", locale_ = "en";
  std::int64_t localStartSeconds_ = 0, utcOffsetSeconds_ = 0;
};

}  // namespace qv
