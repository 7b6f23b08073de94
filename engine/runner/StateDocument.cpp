#include "engine/runner/StateDocument.h"

#include <unistd.h>

#include <fstream>

#include "engine/device/Device.h"
#include "engine/display/ContentArea.h"
#include "engine/display/Display.h"
#include "engine/input/ControllerInput.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Game.h"
#include "engine/runner/Suspension.h"
#include "engine/runner/WindowState.h"
#include "engine/scene/SceneManager.h"

namespace qv {

namespace {

// The process's resident memory in KiB (Linux; 0 where /proc is not there): a soak compares
// it across many runs.
long long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

nlohmann::json StateDocument::build(Engine& engine, Game* game) {
  using nlohmann::json;
  const ContentArea& a = engine.area();
  const Device& dev = engine.device();
  json env = {
      {"contentWidth", a.width},
      {"contentHeight", a.height},
      {"W", a.visibleWidth},
      {"H", a.visibleHeight},
      {"H2", a.visibleHeight},
      {"C", {{"x", a.width / 2.0}, {"y", a.height / 2.0}}},
      {"T", a.screenOriginY},
      {"screenOriginX", a.screenOriginX},
      {"screenOriginY", a.screenOriginY},
      {"imageScale", a.imageScale},
      {"scale", a.scale},
      {"pixelWidth", a.pixelWidth},
      {"pixelHeight", a.pixelHeight},
      {"headless", engine.options().headless},
      {"renderer", engine.display().rendererName()},  // "opengl", "software", ...
      {"platform", Device::nameOfPlatform(dev.platform())},
      {"platformName", dev.platformName()},
      {"model", dev.model()},
      {"simulator", dev.isSimulator()},
      {"language", dev.language()},
      {"localTime", dev.localTimeText()},
      {"seed", engine.random().seed()},
      {"assetRoot", engine.options().assetRoot},  // the share folder the assets came from
  };
  json touch = nullptr;  // the last touch delivered: where a click or tap arrived
  if (const auto& t = engine.input().lastTouch()) {
    static const char* kPhases[] = {"began", "moved", "ended", "cancelled"};
    touch = {{"phase", kPhases[static_cast<int>(t->phase)]}, {"id", t->id}, {"x", t->x},
             {"y", t->y}, {"time", t->timeMs}};
  }
  json log = json::array();
  for (const auto& line : engine.log().recent()) log.push_back(line);
  json doc = {
      {"time", engine.clock().nowMs()},
      {"scene", engine.scenes().currentName()},
      {"screens", json::array()},
      {"env", env},
      {"touch", touch},
      {"log", log},
      // In the background (focus lost, minimised) the game clock above stands still.
      {"app", engine.suspension().state()},
      {"window", engine.windowState() ? engine.windowState()->state() : json(nullptr)},
      {"controllers", engine.controllers() ? engine.controllers()->state() : json(nullptr)},
      {"process", {{"residentKiB", residentKiB()}}},
  };
  if (game) engine.errors().run([&] { game->addState(doc); });
  return doc;
}

std::string StateDocument::write(const nlohmann::json& doc, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot write \"" + path + "\"";
  // Replacement characters rather than a throw for any invalid UTF-8 in log lines.
  out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out.flush();
  if (!out) return "cannot write \"" + path + "\"";
  return "";
}

}  // namespace qv
