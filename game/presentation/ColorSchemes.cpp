/*
 * Holds the colour schemes as tables from entry name to colour and answers lookups against the
 * scheme in force, whose name lives in gameVars rather than here. init reads the file and passes
 * it to load, setScheme picks a scheme, and the getters all go through find, where an empty scheme
 * name means the current one. A missing colour is printed and answered with kMissing, so drawing
 * goes on.
 */
#include "game/presentation/ColorSchemes.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/storage/JsonReader.h"
#include "game/app/App.h"
#include "game/presentation/Helpers.h"
#include "game/state/GameVars.h"
#include "game/state/PlayerData.h"

namespace quorvel {

namespace {

std::string levelEntry(int level) { return "grad_0" + std::to_string(level) + "_01"; }

}  // namespace

// The order is part of the saved data: setScheme stores a scheme's place in this list, so
// reordering or inserting names would change what a stored number means.
const std::vector<std::string>& ColorSchemes::schemeNames() {
  static const std::vector<std::string> names = {"morning", "day1", "day2",    "day3",
                                                 "day4",    "day5", "evening", "xmas"};
  return names;
}

// Counts from 1, so "morning" is 1 and "xmas" is 8; 0 is left to mean an unknown name, which load
// relies on to reject it.
int ColorSchemes::schemePosition(std::string_view name) {
  const auto& names = schemeNames();
  auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? 0 : static_cast<int>(it - names.begin()) + 1;
}

ColorSchemes::ColorSchemes(App& app) : app_(app) {}

void ColorSchemes::init() {
  // Emptied before reading, so after a failed read no scheme is left and lookups end in kMissing.
  schemes_.clear();
  const auto path = std::filesystem::path(app_.config.shareDir) / "data" / "colorSchemes.json";
  std::string error;
  const auto table = qv::JsonReader::readFile(path, error);
  if (!table) {
    app_.print("colorSchemes.json: cannot read " + path.string() + ": " + error);
    return;
  }
  load(*table, "colorSchemes.json");
}

// A faulty scheme or colour is reported and skipped while the rest still loads, so false can mean
// a partly loaded table. Schemes the table does not name keep their earlier colours.
bool ColorSchemes::load(const nlohmann::json& table, std::string_view source) {
  const std::string file(source);
  if (!table.is_object()) {
    app_.print(file + ": not a table of schemes");
    return false;
  }
  bool clean = true;
  for (const auto& [name, entries] : table.items()) {
    if (schemePosition(name) == 0) {
      app_.print(file + ": unknown scheme " + name);
      clean = false;
      continue;
    }
    if (!entries.is_object()) {
      app_.print(file + ": " + name + " is not a table of colours");
      clean = false;
      continue;
    }
    Scheme& scheme = schemes_[name];
    // A scheme that is loaded again is replaced whole; entries missing from the new table do not
    // linger from the old one.
    scheme.clear();
    for (const auto& [entry, value] : entries.items()) {
      const std::string text = value.is_string() ? value.get<std::string>() : std::string();
      const auto colour = hex2rgb(text);  // exactly "#" and six hexadecimal digits
      if (!colour) {
        app_.print(file + ": " + name + "." + entry + " is not a \"#rrggbb\" colour");
        clean = false;
        continue;
      }
      scheme[entry] = *colour;
    }
  }
  return clean;
}

bool ColorSchemes::setScheme(const std::string& name, bool noSave) {
  // Checked before anything is written, so a name that is not found leaves both the current scheme
  // and the saved setting alone.
  if (!find(name)) {
    app_.print("Missing scheme: " + name);
    return false;
  }
  app_.gameVars.colorScheme = name;
  app_.gameVars.colorSchemeUI = name;
  if (!noSave && app_.playerData.ready()) {
    auto& settings = app_.playerData.settings();
    settings.set("scheme", schemePosition(name));
    settings.save();
  }
  return true;
}

const std::string& ColorSchemes::getScheme() const { return app_.gameVars.colorScheme; }

const ColorSchemes::Scheme* ColorSchemes::find(std::string_view scheme) const {
  auto it = schemes_.find(scheme.empty() ? std::string_view(getScheme()) : scheme);
  return it == schemes_.end() ? nullptr : &it->second;
}

// The pointer leads into the stored scheme, so it must not be kept across another init or load;
// get copies the colour for that reason.
const qv::Color* ColorSchemes::lookup(std::string_view entry, std::string_view scheme) {
  if (const Scheme* s = find(scheme)) {
    if (auto it = s->find(entry); it != s->end()) return &it->second;
  }
  const std::string shown = scheme.empty() ? getScheme() : std::string(scheme);
  app_.print("Missing scheme: " + (shown.empty() ? std::string("(none)") : shown) + " " +
             std::string(entry));
  return nullptr;
}

qv::Color ColorSchemes::get(std::string_view entry, std::string_view scheme) {
  const qv::Color* c = lookup(entry, scheme);
  return c ? *c : kMissing;
}

// The colour is looked up once, here: the returned function goes on giving it after the scheme
// changes.
ColorSchemes::ColorFunction ColorSchemes::getF(std::string_view entry, std::string_view scheme) {
  const qv::Color c = get(entry, scheme);
  return [c] { return c; };
}

std::vector<double> ColorSchemes::getTable(std::string_view entry) {
  const qv::Color c = get(entry);
  return {c.r, c.g, c.b};
}

// Unlike get, prints nothing when the entry is missing, which lets levelCount probe one level past
// the last.
bool ColorSchemes::check(std::string_view entry, std::string_view scheme) const {
  const Scheme* s = find(scheme);
  return s && s->count(entry) > 0;
}

// Counts up to the first gap, judging a level by its "_01" entry alone: with levels 1, 2 and 4
// present the answer is 2.
int ColorSchemes::levelCount(std::string_view scheme) const {
  // The entry names carry the level as one digit, so nine is the most a scheme can name.
  int levels = 0;
  while (levels < 9 && check(levelEntry(levels + 1), scheme)) ++levels;
  return levels;
}

}  // namespace quorvel
