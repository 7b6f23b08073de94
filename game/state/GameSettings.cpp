/*
 * Keeps the tuning values in one JSON table and lets a newer set overlay it. Start-up fills in the
 * defaults, then offers the stored file, then asks the server for a version number and downloads
 * the settings only if that number is higher. Stored and downloaded sets take the same path:
 * useData deciphers the names, usePlainData checks version and values and merges. A download that
 * was applied is written back, so the next launch finds it in the stored file.
 */
#include "game/state/GameSettings.h"

#include "engine/storage/AtomicFile.h"
#include "engine/storage/JsonReader.h"
#include "game/app/App.h"
#include "game/state/SettingsCipher.h"
#include "game/state/TuningTable.h"

namespace quorvel {

using Json = nlohmann::json;

namespace {

// A static null lets value() return a reference even for an absent key.
const Json& nullJson() {
  static const Json n;
  return n;
}

// The last non-empty line of a text: the stored file is one line, but an older writer may
// have left earlier lines above it.
std::string lastLine(const std::string& text) {
  // For "a\nb\r\n" the last character that is no line break is b at 2, the break before it is at
  // 1, so the result is "b". A text of line breaks alone gives an empty string.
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
    // The id goes before the handler runs, because the handler may start another fetch, as the
    // version check does through loadFile. The set thus holds just the requests the destructor
    // still has to cancel.
    requests_.erase(r.requestId);
    handler(r);
  }));
}

void GameSettings::print(const std::string& line) const { app_.print(line); }

void GameSettings::setDefaults() { table_ = tuningDefaults(app_.builtInSequences()); }

void GameSettings::init() {
  // The defaults must come first: their settingsVersion is what the stored file has to beat. The
  // stored file in turn precedes the online check, so that the server's number is compared with
  // the version really in force.
  setDefaults();
  if (app_.env.Platform.simulator) return;  // development builds always play the defaults
  readFile();
  checkOnlineFile();
}

bool GameSettings::reject(const std::string& source, const std::string& why) {
  print("Settings rejected: " + source + ": " + why);
  lastRejection_ = source + ": " + why;
  return false;
}

bool GameSettings::useData(const Json& ciphered, const std::string& source) {
  if (!ciphered.is_object()) return reject(source, "the file is not one record of values");
  auto plain = decipherNames(ciphered, config_.cipherKey);
  if (!plain) return reject(source, "a member name is not readable");
  // A plain settingsVersion in the raw record shows that the names were never enciphered, which
  // gives a more useful reason than a missing version.
  if (!plain->contains("settingsVersion") && ciphered.contains("settingsVersion"))
    return reject(source, "its member names are not enciphered");
  return usePlainData(*plain, source);
}

bool GameSettings::usePlainData(const Json& plain, const std::string& source) {
  if (!plain.is_object()) return reject(source, "the file is not one record of values");
  auto version = plain.find("settingsVersion");
  if (version == plain.end()) return reject(source, "it has no settingsVersion");
  if (!version->is_number()) return reject(source, "its settingsVersion is not a number");
  // An equal version is refused too: with 7 in force, 7 is rejected and 8 goes on to the value
  // checks.
  if (version->get<double>() <= number("settingsVersion"))
    return reject(source, "version " + version->dump() + " is not higher than " +
                              value("settingsVersion").dump());
  // A set is all or nothing: one broken value refuses the whole set.
  for (auto it = plain.begin(); it != plain.end(); ++it) {
    auto current = table_.find(it.key());
    if (current != table_.end() && *current == it.value()) continue;  // changes nothing
    const ExprGeometry geometry{app_.env.W, app_.env.H, app_.env.C.x, app_.env.C.y};
    if (auto why = checkTuningValue(it.key(), it.value(), geometry))
      return reject(source, it.key() + " " + *why);
  }
  // Runs only after the whole set has passed, so a refusal leaves the table untouched. Names the
  // set lacks keep their present values, and settingsVersion is copied along, raising the bar for
  // the next set.
  for (auto it = plain.begin(); it != plain.end(); ++it) table_[it.key()] = it.value();
  lastApplied_ = source;
  return true;
}

std::string GameSettings::fileLine() const {
  // Indent -1 keeps the output on one line, which lastLine relies on when reading it back. The
  // replace handler substitutes invalid UTF-8 instead of throwing.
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
  // Numbers count as flags, on when not 0; text, null and other kinds read as off.
  return it->is_number() && it->get<double>() != 0.0;
}

qv::Vec2 GameSettings::grav() const {
  const Json& g = value("grav");
  if (!g.is_object()) return {0, 38};
  // Each missing part falls back on its own: {"x": 2} gives (2, 38).
  return {g.value("x", 0.0), g.value("y", 38.0)};
}

void GameSettings::readFile() {
  const std::string source = std::string("stored ") + kSettingsFileName;
  if (!app_.documents.exists(kSettingsFileName)) return;  // no stored file: the defaults stay
  auto path = app_.documents.pathFor(kSettingsFileName);
  std::string error;
  auto text = path ? qv::AtomicFile::read(*path, error, qv::JsonLimits::kDefaultMaxBytes)
                   : std::nullopt;
  if (!text) {
    reject(source, error);
    return;
  }
  // Like any corrupt copy: the values in force stay.
  auto data = qv::JsonReader::parse(lastLine(*text), error);
  if (!data) {
    reject(source, error);
    return;
  }
  useData(*data, source);
}

void GameSettings::checkOnlineFile() {
  if (config_.remoteFolder.empty()) return;  // no server configured: the check is skipped
  fetch(config_.remoteFolder + versionFileName(), [this](const qv::HttpResponse& r) {
    if (r.isError()) {
      print("Network error: " + r.error);
      return;
    }
    std::string error;
    auto parsed = qv::JsonReader::parse(r.body, error);
    // The expected answer is an array that starts with a number, such as [12]. The order of the
    // tests matters: each one makes the next access valid.
    if (!parsed || !parsed->is_array() || parsed->empty() || !(*parsed)[0].is_number()) {
      print("couldn't get version number");
      return;
    }
    const Json& answer = *parsed;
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
    const std::string source = std::string("downloaded ") + kSettingsFileName;
    std::string error;
    auto data = qv::JsonReader::parse(r.body, error);
    if (!data) {
      reject(source, r.body.empty() ? "the answer is empty" : error);  // not applied, not stored
      return;
    }
    // Saving writes the merged table, not the downloaded text, and a refused set never replaces
    // the stored file.
    if (useData(*data, source)) saveFile();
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
  // The reference points into the table, so don't hold it across setDefaults or an applied set.
  return it == table_.end() ? nullJson() : *it;
}

}  // namespace quorvel
