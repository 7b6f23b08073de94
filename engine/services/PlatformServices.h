#pragma once
// Every platform service in one record, owned here. The game reaches them through the record
// it is given; tests fill one with the fakes of FakeServices.h.

#include <memory>

#include "engine/services/Analytics.h"
#include "engine/services/CloudStore.h"
#include "engine/services/Haptics.h"
#include "engine/services/Leaderboards.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/UrlOpener.h"

namespace qv {

class DocumentsFolder;
class Log;

struct PlatformServices {
  std::unique_ptr<Leaderboards> leaderboards;
  std::unique_ptr<CloudStore> cloud;
  std::unique_ptr<ShareSheet> shareSheet;
  std::unique_ptr<Analytics> analytics;
  std::unique_ptr<Haptics> haptics;
  std::unique_ptr<UrlOpener> urlOpener;

  // The desktop set: no leaderboards, cloud, analytics or haptics; shares stay in the
  // documents folder; addresses open with xdg-open. Folder and log are not owned.
  static PlatformServices desktop(const DocumentsFolder& folder, Log& log);
};

}  // namespace qv
