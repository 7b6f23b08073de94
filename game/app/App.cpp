#include "game/app/App.h"

#include <fstream>

namespace quorvel {

App::App(qv::Engine& e, AppConfig c)
    : engine(e),
      config(std::move(c)),
      documents(config.documentsDir.empty() ? qv::DocumentsFolder::platformDefault()
                                            : std::filesystem::path(config.documentsDir),
                engine.log()),
      services(config.makeServices ? config.makeServices(documents, engine.log())
                                   : qv::PlatformServices::desktop(documents, engine.log())),
      playerData(*this),
      spriteManager(*this),
      gameSettings(*this),
      colorSchemes(*this),
      languages(*this),
      iCloud(*this),
      objects(*this) {
  gameSettings.setConfig(config.settings);
  iCloud.setBackend(services.cloud.get());
  http_ = std::make_shared<qv::Http>(engine.errors(), engine.log(), config.http);
  std::weak_ptr<qv::Http> weak = http_;
  engine.addServicePump([weak](double) {
    if (auto h = weak.lock()) h->poll();  // the App may be gone before the engine
  });
}

void App::print(std::string_view line) {
  if (env.gameSettings.logging) engine.log().write(line);
}

const nlohmann::json& App::builtInSequences() {
  if (!builtInSequences_) {
    builtInSequences_ = std::make_unique<nlohmann::json>(nlohmann::json::array());
    std::ifstream in(std::filesystem::path(config.shareDir) / "data" / "sequences.json");
    if (in) {
      auto parsed = nlohmann::json::parse(in, nullptr, false);
      if (parsed.is_array()) *builtInSequences_ = std::move(parsed);
      else print("data/sequences.json is not a list of sequences");
    }
  }
  return *builtInSequences_;
}

void App::screenOpened(const std::string& name, const std::shared_ptr<qv::DisplayObject>& group) {
  screens_.emplace_back(name, group);
}

std::vector<std::string> App::openScreens() const {
  std::vector<std::string> names;
  for (const auto& [name, group] : screens_)
    if (qv::alive(group)) names.push_back(name);
  return names;
}

void App::chooseColorScheme(const std::string& name) {
  // setScheme saves the store; an unknown name does not, but the run-start keys still must be.
  if (!colorSchemes.setScheme(name)) playerData.settings().save();
}

// The sound module joins here; until then the shell stays silent.
void App::loadSounds() {}
void App::playSound(const std::string&, int) {}

}  // namespace quorvel
