#pragma once
// The tuning table `gameSettings`: every value that shapes the feel and difficulty, with its
// default, the stored copy "settings.json" in the documents folder and a newer set fetched from
// our server. A set is applied only when its settingsVersion is higher than the one in force,
// and only when every known value in it has the right type and sane bounds. Both files are
// read through the bounded JSON reader: one too large or nested too deep is treated like a
// corrupt one (the values in force stay).

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/Geometry.h"
#include "engine/net/HttpResponse.h"
#include "game/state/GameSettingsConfig.h"

namespace quorvel {

struct App;

class GameSettings {
 public:
  using Json = nlohmann::json;

  // Build settings: the cipher key and the remote folder.
  using Config = GameSettingsConfig;

  explicit GameSettings(App& app);
  // Drops the answers still on their way: their callbacks would reach a table that is gone.
  ~GameSettings();
  GameSettings(const GameSettings&) = delete;
  GameSettings& operator=(const GameSettings&) = delete;

  // Defaults, then (except in the simulator) the stored file and the remote check.
  void init();
  void setDefaults();

  // Reads the last line of the stored file and hands it to useData.
  void readFile();
  // Asks the server for the published version; a higher one fetches the settings file.
  void checkOnlineFile();
  void loadFile();
  // Writes every value, names enciphered, as one line to the stored file.
  void saveFile();

  // Applies a set whose member names are enciphered. True when applied; otherwise one log
  // line "Settings rejected: SOURCE: why" (source names the file, "stored settings.json").
  bool useData(const Json& ciphered, const std::string& source = "settings");
  // The same for a set whose names are already plain (after deciphering).
  bool usePlainData(const Json& plain, const std::string& source = "settings");

  // The stored-file form: one JSON line with enciphered names.
  std::string fileLine() const;

  // --- reading values ---
  double number(const std::string& key) const;  // 0 for absent or non-number
  bool flag(const std::string& key) const;
  qv::Vec2 grav() const;                         // metres per second squared
  const Json& value(const std::string& key) const;  // null when absent
  const Json& table() const { return table_; }
  int settingsVersion() const { return static_cast<int>(number("settingsVersion")); }

  const Config& config() const { return config_; }
  void setConfig(Config c) { config_ = std::move(c); }
  std::string versionFileName() const { return config_.liveBuild ? "v.json" : "vTEST.json"; }
  static constexpr const char* kSettingsFileName = "settings.json";

  // For the runner's state dump: the last set refused ("SOURCE: why") and the source of the
  // last set applied; empty when there was none.
  const std::string& lastRejection() const { return lastRejection_; }
  const std::string& lastApplied() const { return lastApplied_; }

 private:
  void print(const std::string& line) const;
  // Logs why a set from `source` is not applied; always false.
  bool reject(const std::string& source, const std::string& why);
  // An HTTP GET whose answer reaches `handler` only while this table exists.
  void fetch(const std::string& url, std::function<void(const qv::HttpResponse&)> handler);

  App& app_;
  Config config_;
  Json table_ = Json::object();
  std::set<std::uint64_t> requests_;
  std::string lastRejection_;
  std::string lastApplied_;  // the version checks and downloads still in flight
};

}  // namespace quorvel
