#include "game/state/GameSettings.h"

#include "game/app/App.h"
#include "game/state/SettingsCipher.h"
#include "game/state/TuningTable.h"

namespace quorvel {

using Json = nlohmann::json;

namespace {

const Json& nullJson() {
  static const Json n;
  return n;
}

// The last non-empty line of a text: the stored file is one line, but an older writer may
// have left earlier lines above it.
std::string lastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  std::size_t start = text.find_last_of('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, end - start + 1);
}

}  // namespace

GameSettings::GameSettings(App& app) : app_(app) {}

GameSettings::~GameSettings() {
  for (auto id : requests_) app_.http().cancel(id);
}

void GameSettings::fetch(const std::string& url,
                         std::function<void(const qv::HttpResponse&)> handler) {
  // The callback never runs inside get(), so the id is recorded before any answer.
  requests_.insert(app_.http().get(url, [this, handler = std::move(handler)](const qv::HttpResponse& r) {
    requests_.erase(r.requestId);
    handler(r);
  }));
}

void GameSettings::print(const std::string& line) const { app_.print(line); }

void GameSettings::setDefaults() { table_ = tuningDefaults(app_.builtInSequences()); }

void GameSettings::init() {
  setDefaults();
  if (app_.env.Platform.simulator) return;  // development builds always play the defaults
  readFile();
  checkOnlineFile();
}

bool GameSettings::useData(const Json& ciphered) {
  if (!ciphered.is_object()) return false;
  auto plain = decipherNames(ciphered, config_.cipherKey);
  if (!plain) {
    print("Settings rejected: a member name is not readable");
    return false;
  }
  return usePlainData(*plain);
}

bool GameSettings::usePlainData(const Json& plain) {
  if (!plain.is_object()) return false;
  auto version = plain.find("settingsVersion");
  if (version == plain.end() || !version->is_number()) return false;
  if (version->get<double>() <= number("settingsVersion")) return false;
  // A set is all or nothing: one broken value refuses the whole set.
  for (auto it = plain.begin(); it != plain.end(); ++it) {
    auto current = table_.find(it.key());
    if (current != table_.end() && *current == it.value()) continue;  // changes nothing
    if (auto why = checkTuningValue(it.key(), it.value())) {
      print("Settings rejected: " + it.key() + " " + *why);
      return false;
    }
  }
  for (auto it = plain.begin(); it != plain.end(); ++it) table_[it.key()] = it.value();
  return true;
}

std::string GameSettings::fileLine() const {
  return encipherNames(table_, config_.cipherKey).dump(-1, ' ', false,
                                                       Json::error_handler_t::replace);
}

double GameSettings::number(const std::string& key) const {
  auto it = table_.find(key);
  return it != table_.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool GameSettings::flag(const std::string& key) const {
  auto it = table_.find(key);
  if (it == table_.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_number() && it->get<double>() != 0.0;
}

qv::Vec2 GameSettings::grav() const {
  const Json& g = value("grav");
  if (!g.is_object()) return {0, 38};
  return {g.value("x", 0.0), g.value("y", 38.0)};
}

void GameSettings::readFile() {
  std::string error;
  auto text = app_.documents.readText(kSettingsFileName, error);
  if (!text) return;  // no stored file: the defaults stay
  Json data = Json::parse(lastLine(*text), nullptr, false);
  if (data.is_discarded()) {
    print("Settings rejected: the stored file is not JSON");
    return;
  }
  useData(data);
}

void GameSettings::checkOnlineFile() {
  if (config_.remoteFolder.empty()) return;  // no server configured: the check is skipped
  fetch(config_.remoteFolder + versionFileName(), [this](const qv::HttpResponse& r) {
    if (r.isError()) {
      print("Network error: " + r.error);
      return;
    }
    Json answer = Json::parse(r.body, nullptr, false);
    if (answer.is_discarded() || !answer.is_array() || answer.empty() || !answer[0].is_number()) {
      print("couldn't get version number");
      return;
    }
    double online = answer[0].get<double>();
    if (online > number("settingsVersion")) {
      print("loading online version");
      loadFile();
    } else {
      print("onlineVersionNumber " + answer[0].dump());
      print("online version outdated");
    }
  });
}

void GameSettings::loadFile() {
  fetch(config_.remoteFolder + kSettingsFileName, [this](const qv::HttpResponse& r) {
    if (r.isError()) {
      print("Network error: " + r.error);
      return;
    }
    Json data = Json::parse(r.body, nullptr, false);
    if (data.is_discarded()) return;  // not applied, not stored
    if (useData(data)) saveFile();
  });
}

void GameSettings::saveFile() {
  std::string error;
  if (!app_.documents.writeText(kSettingsFileName, fileLine() + "\n", error)) {
    print("File error: " + error);
    return;
  }
  print("File saved");
}

const Json& GameSettings::value(const std::string& key) const {
  auto it = table_.find(key);
  return it == table_.end() ? nullJson() : *it;
}

}  // namespace quorvel
