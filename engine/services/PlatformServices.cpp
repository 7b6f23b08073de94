/*
 * Builds the desktop's set of services, filling every pointer in the record so that none is left
 * null. Services the desktop lacks get an Absent implementation instead of an empty slot.
 */
#include "engine/services/PlatformServices.h"

#include "engine/services/AbsentServices.h"
#include "engine/services/DesktopShareSheet.h"
#include "engine/services/DesktopUrlOpener.h"

namespace qv {

PlatformServices PlatformServices::desktop(const DocumentsFolder& folder, Log& log) {
  PlatformServices s;
  s.leaderboards = std::make_unique<AbsentLeaderboards>();
  s.cloud = std::make_unique<AbsentCloudStore>();
  s.shareSheet = std::make_unique<DesktopShareSheet>(folder);
  s.analytics = std::make_unique<AbsentAnalytics>();
  s.haptics = std::make_unique<AbsentHaptics>();
  s.urlOpener = std::make_unique<DesktopUrlOpener>(log);
  return s;
}

}  // namespace qv
