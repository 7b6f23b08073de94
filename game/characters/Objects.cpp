/*
 * Loads the character packs into one ordered list and answers questions about it by number, name,
 * page and lock state. Records are checked one by one as they are appended, and when a check fails
 * loadData takes back what that pack added. A character's number is its list position plus one,
 * kept in an index by name, which leaves 0 free to mean unknown. Lock state is not cached: each
 * query asks the player data, so the lists and counts follow it.
 */
#include "game/characters/Objects.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/storage/JsonReader.h"
#include "game/app/App.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Notice.h"
#include "game/state/GameVars.h"
#include "game/state/ICloud.h"
#include "game/state/PlayerData.h"

namespace quorvel {

using nlohmann::json;

namespace {

// Reads one numeric field of a placement record; a missing field keeps the default, a field
// of the wrong type is a broken file.
bool readNumber(const json& obj, const char* field, double& out, std::string& why) {
  auto it = obj.find(field);
  if (it == obj.end()) return true;
  if (!it->is_number()) {
    why = std::string(field) + " is not a number";
    return false;
  }
  out = it->get<double>();
  return true;
}

// Unlike the placement numbers, a colour has no fallback: a missing field, a value that is no text
// and a text hex2rgb cannot read are all refused with the same message.
bool readColour(const json& colors, const char* field, qv::Color& out, std::string& why) {
  auto it = colors.find(field);
  std::optional<qv::Color> c;
  if (it != colors.end() && it->is_string()) c = hex2rgb(it->get<std::string>());
  if (!c) {
    why = std::string("colors.") + field + " is not a #rrggbb colour";
    return false;
  }
  out = *c;
  return true;
}

// The longest name, sprite, voice, unlock key or category a pack may give, in bytes. Ours are
// at most 17; a longer one is cut (logged): the name shows under the icon and becomes the
// store key "c_" + name, and a text of millions of characters would stall text shaping.
constexpr std::size_t kMaxTextBytes = 64;
// Our packs hold 64, 64 and 12 characters.
constexpr std::size_t kMaxCharactersPerPack = 500;

// Reads a text field, cut to kMaxTextBytes; `cuts` collects the fields that were cut.
std::string boundedText(const json& value, const std::string& field, std::vector<std::string>& cuts) {
  std::string text = value.get<std::string>();
  if (cutText(text, kMaxTextBytes))
    cuts.push_back(field + " of " + std::to_string(value.get_ref<const std::string&>().size()) + " bytes");
  return text;
}

// Fills out field by field and stops at the first fault, so after false the record may be half
// filled and has to be dropped. The text in why is worded to follow the caller's prefix, as in
// "characters[3].name is missing".
bool parseRecord(const json& r, CharacterRecord& out, std::string& why, std::vector<std::string>& cuts) {
  if (!r.is_object()) { why = "is not a record"; return false; }
  for (const char* f : {"name", "sprite"}) {
    if (!r.contains(f) || !r[f].is_string() || r[f].get_ref<const std::string&>().empty()) {
      why = std::string(f) + " is missing";
      return false;
    }
  }
  out.name = boundedText(r["name"], "name", cuts);
  out.sprite = boundedText(r["sprite"], "sprite", cuts);
  if (!r.contains("colors") || !r["colors"].is_object()) { why = "colors is missing"; return false; }
  if (!readColour(r["colors"], "blood1", out.blood1, why)) return false;
  if (!readColour(r["colors"], "blood2", out.blood2, why)) return false;
  // The integer test comes before the comparisons, so a floating-point value such as 2.5 is
  // refused although it lies between 1 and 5.
  if (!r.contains("faceType") || !r["faceType"].is_number_integer() || r["faceType"] < 1 ||
      r["faceType"] > 5) {
    why = "faceType is not 1 to 5";
    return false;
  }
  out.faceType = r["faceType"];
  if (auto v = r.find("voice"); v != r.end()) {
    if (!v->is_string()) { why = "voice is not a text"; return false; }
    out.voice = boundedText(*v, "voice", cuts);
  }
  if (auto u = r.find("unlock"); u != r.end()) {
    if (!u->is_string()) { why = "unlock is not a text"; return false; }
    out.unlock = boundedText(*u, "unlock", cuts);
  }
  // Stands in for a placement that is absent or not an object: readNumber finds no field in it, so
  // the defaults of CharacterRecord remain.
  static const json empty = json::object();
  const json& f = r.contains("facePos") && r["facePos"].is_object() ? r["facePos"] : empty;
  const json& a = r.contains("angel") && r["angel"].is_object() ? r["angel"] : empty;
  const json& h = r.contains("hat") && r["hat"].is_object() ? r["hat"] : empty;
  return readNumber(f, "x", out.facePos.x, why) && readNumber(f, "y", out.facePos.y, why) &&
         readNumber(f, "rotation", out.facePos.rotation, why) &&
         readNumber(f, "scale", out.facePos.scale, why) && readNumber(a, "x", out.angel.x, why) &&
         readNumber(a, "y", out.angel.y, why) && readNumber(a, "rotation", out.angel.rotation, why) &&
         readNumber(a, "wingScale", out.angel.wingScale, why) &&
         readNumber(a, "wingDistance", out.angel.wingDistance, why) &&
         readNumber(a, "haloScale", out.angel.haloScale, why) &&
         readNumber(a, "haloDistance", out.angel.haloDistance, why) &&
         readNumber(h, "rotation", out.hat.rotation, why) && readNumber(h, "x", out.hat.x, why) &&
         readNumber(h, "y", out.hat.y, why);
}

}  // namespace

Objects::Objects(App& app) : app_(app) {}

// Appends straight to the shared list and index, so a failure halfway leaves the pack's earlier
// records behind for loadData to undo. The count is set only after the last record has passed.
bool Objects::loadPack(std::size_t position, Pack& pack, std::string& reason) {
  const std::string path = app_.config.shareDir + "/data/" + pack.file + ".json";
  auto fail = [&](const std::string& why) {
    reason = why;
    app_.print("Broken character pack " + path + ": " + why + " (its characters are left out)");
    return false;
  };
  std::string error;
  auto read = qv::JsonReader::readFile(path, error);
  if (!read) return fail(error);
  const json& doc = *read;
  if (!doc.is_object()) return fail("is not a JSON record");
  if (!doc.contains("categories") || !doc["categories"].is_array())
    return fail("categories is missing");
  if (!doc.contains("characters") || !doc["characters"].is_array())
    return fail("characters is missing");
  std::vector<std::string> cuts;
  for (const auto& c : doc["categories"]) {
    if (!c.is_string()) return fail("a category is not a text");
    pack.categories.push_back(boundedText(c, "a category", cuts));
  }
  for (const auto& cut : cuts)
    app_.print("Character pack " + path + ": " + cut + " cut to " + std::to_string(kMaxTextBytes));
  const json& chars = doc["characters"];
  if (chars.size() > kMaxCharactersPerPack)
    return fail(std::to_string(chars.size()) + " characters, more than the " +
                std::to_string(kMaxCharactersPerPack) + " a pack may have");
  for (std::size_t i = 0; i < chars.size(); ++i) {
    CharacterRecord r;
    std::string why;
    cuts.clear();
    if (!parseRecord(chars[i], r, why, cuts))
      return fail("characters[" + std::to_string(i) + "]." + why);
    for (const auto& cut : cuts)
      app_.print("Character pack " + path + ": characters[" + std::to_string(i) + "]." + cut +
                 " cut to " + std::to_string(kMaxTextBytes));
    // The index spans the packs loaded so far, so a name from an earlier pack is refused too, and
    // two long names that become equal when cut collide. The undo in loadData erases by name and
    // relies on this: a repeated name would take the earlier pack's entry with it.
    if (objectIndex_.count(r.name)) return fail("characters[" + std::to_string(i) + "].name \"" +
                                                r.name + "\" is used twice");
    r.page = static_cast<int>(position) + 1;
    objectData_.push_back(std::move(r));
    // The size after the push is the number counted from 1: behind a first pack of 64, the next
    // record gets 65. The name is read back from the list because r has been moved from.
    objectIndex_[objectData_.back().name] = static_cast<int>(objectData_.size());
  }
  pack.count = static_cast<int>(chars.size());
  return true;
}

bool Objects::load() {
  bool ok = loadData();
  // firstSeriesNames() may have loaded the packs already, so the set-up depends on its own flag
  // and not on whether this call did the loading.
  if (loaded_ && !firstLaunchDone_) {
    firstLaunchDone_ = true;
    firstLaunch();
  }
  return ok;
}

bool Objects::loadData() {
  if (tried_) return loaded_ && refusedPacks_.empty();
  tried_ = true;
  packs_ = {{"series01", "MULPABLES SERIES 1", 0, {}},
            {"series02", "MULPABLES SERIES 2", 0, {}},
            {"seriesChristmas", "MULPABLES XMAS SPECIAL", 0, {}}};
  // A broken pack is left out whole and the others play on: one bad file must not leave the
  // first launch with nobody to pick. Its page stays, empty.
  for (std::size_t i = 0; i < packs_.size(); ++i) {
    const std::size_t before = objectData_.size();
    std::string why;
    if (loadPack(i, packs_[i], why)) continue;
    // The index entries go first, while the records still hold their names. With 64 characters
    // before and 10 accepted from this pack, positions 64 to 73 are erased and the list shrinks to
    // 64; the next pack then starts at number 65 but keeps its own page.
    for (std::size_t k = before; k < objectData_.size(); ++k) objectIndex_.erase(objectData_[k].name);
    objectData_.resize(before);
    packs_[i].categories.clear();
    packs_[i].count = 0;
    refusedPacks_.push_back({packs_[i].file, why});
    app_.notice.packRefused(packs_[i].title);
  }
  loaded_ = !objectData_.empty();
  return loaded_ && refusedPacks_.empty();
}

nlohmann::json Objects::state() const {
  json refused = json::array();
  for (const auto& r : refusedPacks_) refused.push_back({{"pack", r.file}, {"reason", r.reason}});
  json packs = json::array();
  for (const auto& p : packs_) packs.push_back({{"pack", p.file}, {"count", p.count}});
  return {{"characters", objectData_.size()}, {"packs", packs}, {"refusedPacks", refused}};
}

void Objects::firstLaunch() {
  auto& s = app_.playerData.settings();
  if (s.has("firstPlay") || objectData_.empty()) return;
  // Both settings are written before the unlock so that its save includes them. Number 1 and
  // front() are the same character, whichever pack supplied it.
  s.set("firstPlay", qv::StoreValue::yes());
  s.set("selectedCharacter", 1);
  app_.playerData.unlockCharacter(objectData_.front().name);  // saves the store
}

// The 0 that getObjectNum gives for an unknown name falls outside the range and so ends in null as
// well. The pointer reaches into the list, which does not change once loading is over.
const CharacterRecord* Objects::record(int number) const {
  if (number < 1 || number > static_cast<int>(objectData_.size())) return nullptr;
  return &objectData_[static_cast<std::size_t>(number - 1)];
}

const CharacterRecord* Objects::record(const std::string& name) const {
  return record(getObjectNum(name));
}

int Objects::getPage(int number) const {
  const CharacterRecord* r = record(number);
  return r ? r->page : 0;
}

int Objects::getObjectNum(const std::string& name) const {
  auto it = objectIndex_.find(name);
  return it == objectIndex_.end() ? 0 : it->second;
}

std::string Objects::getObjectByNumber(int number) const {
  const CharacterRecord* r = record(number);
  return r ? r->name : std::string();
}

std::vector<std::string> Objects::getObjectList() const {
  std::vector<std::string> names;
  for (const auto& r : objectData_) names.push_back(r.name);
  return names;
}

bool Objects::isUnlocked(const std::string& name) {
  return app_.playerData.characterUnlocked(name).has_value();
}

// More than a query: unlocked characters without a mark in iCloud get one, and the save runs on
// each call, even when nothing was added.
std::vector<std::string> Objects::getUnlockedObjects() {
  std::vector<std::string> names;
  for (const auto& r : objectData_) {
    if (!isUnlocked(r.name)) continue;
    names.push_back(r.name);
    if (!app_.iCloud.get("c_" + r.name)) app_.iCloud.set("c_" + r.name, 1);
  }
  app_.iCloud.save();
  return names;
}

// Characters with an unlock key are left out, as they are released through checkUnlocks. The
// filter has to match the one in getRandomUnlock, so that a count above 0 means a name can be
// drawn there.
int Objects::getAvailableCharacterCount() {
  int n = 0;
  for (const auto& r : objectData_)
    if (!r.unlock && !isUnlocked(r.name)) ++n;
  return n;
}

std::optional<std::string> Objects::getRandomUnlock() {
  std::vector<std::string> names;
  for (const auto& r : objectData_)
    if (!r.unlock && !isUnlocked(r.name)) names.push_back(r.name);
  if (names.empty()) return std::nullopt;
  return shuffle(names, app_.engine.random()).front();
}

// With nobody unlocked it falls back to the first character, and the result is empty only when no
// characters are loaded. Drawing also updates iCloud through getUnlockedObjects.
std::string Objects::getRandomObject() {
  auto names = getUnlockedObjects();
  if (names.empty()) return objectData_.empty() ? std::string() : objectData_.front().name;
  return names[static_cast<std::size_t>(app_.engine.random().between(0, static_cast<int>(names.size()) - 1))];
}

// Several locked characters may share a key; one of them is drawn per call. True means that a name
// was queued, not that the unlock is stored.
bool Objects::checkUnlocks(const std::string& key) {
  std::vector<std::string> names;
  for (const auto& r : objectData_)
    if (r.unlock && *r.unlock == key && !isUnlocked(r.name)) names.push_back(r.name);
  if (names.empty()) return false;
  addToUnlocks({shuffle(names, app_.engine.random()).front()});
  return true;
}

void Objects::addToUnlocks(const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (!isUnlocked(n)) app_.gameVars.unlockCharacters.push_back(n);
}

void Objects::resetLocks() {
  if (!objectData_.empty()) app_.playerData.lockCharacter(objectData_.front().name);
}

std::vector<std::string> Objects::firstSeriesNames() {
  // loadData() rather than load(), so asking for the names does not set off the first-launch
  // set-up. If the first pack was refused the result is empty, since the second pack's characters
  // still carry page 2.
  loadData();
  std::vector<std::string> names;
  for (const auto& r : objectData_)
    if (r.page == 1) names.push_back(r.name);
  return names;
}

}  // namespace quorvel
