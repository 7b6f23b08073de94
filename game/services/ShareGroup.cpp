#include "game/services/ShareGroup.h"

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "game/app/App.h"

namespace quorvel {

bool ShareGroup::share(const ShareRequest& request) {
  if (!request.group) {
    app_.print("Share: nothing to render for " + request.filename);
    return false;
  }
  auto path = app_.documents.pathFor(request.filename);  // an unsafe name is logged there
  if (!path) return false;
  std::string error;
  if (!app_.documents.ensureExists(error) ||
      !app_.engine.display().saveObject(*request.group, path->string())) {
    app_.print("Share failed: " + request.filename);
    return false;
  }
  written_.push_back(request.filename);
  app_.print("File saved");
  if (app_.env.Platform.simulator) return true;  // no share sheet in the simulator
  if (auto* sheet = app_.services().shareSheet.get())
    sheet->share({request.filename, app_.env.game.storePage, request.message});
  return true;
}

nlohmann::json ShareGroup::state() const { return {{"written", written_}}; }

}  // namespace quorvel
