#include "game/services/ShareGroup.h"

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "game/app/App.h"

namespace quorvel {

std::shared_ptr<qv::DisplayObject> ShareGroup::picture(qv::DisplayObject& group) {
  // The play field's layers hold bodies far outside the screen (the side walls reach hundreds
  // of screens down): a picture of all that would be mostly empty and beyond what an image file
  // holds. Such a group is shared as the player sees it, the screen as drawn now.
  const qv::Rect box = group.contentBounds();
  const Env& env = app_.env;
  if (box.w <= kMaxScreens * env.W && box.h <= kMaxScreens * env.H) return group.shared_from_this();
  app_.print("Share: " + group.name + " reaches past the screen; the screen is shared");
  if (auto screen = app_.engine.display().captureScreen()) return screen;
  return group.shared_from_this();
}

bool ShareGroup::share(const ShareRequest& request) {
  if (!request.group) {
    app_.print("Share: nothing to render for " + request.filename);
    return false;
  }
  auto path = app_.documents.pathFor(request.filename);  // an unsafe name is logged there
  if (!path) return false;
  std::string error;
  if (!app_.documents.ensureExists(error) || !app_.engine.display().saveObject(*picture(*request.group), path->string())) {
    app_.print("Share failed: " + request.filename);
    return false;
  }
  written_.push_back({request.filename, request.group->name});
  app_.print("File saved");
  if (app_.env.Platform.simulator) return true;  // no share sheet in the simulator
  if (auto* sheet = app_.services().shareSheet.get())
    sheet->share({request.filename, app_.env.game.storePage, request.message});
  return true;
}

nlohmann::json ShareGroup::state() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Written& w : written_) list.push_back({{"filename", w.filename}, {"group", w.groupName}});
  return {{"written", list}};
}

}  // namespace quorvel
