// The 140 characters as shipped: their records in the three pack files, their frames in the
// two character sheets, and the physics outlines the game builds their bodies from.

#include <SDL.h>
#include <box2d/box2d.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/Units.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The build tree this binary was built in (build/tests/test_assets -> build).
fs::path buildDir() {
  // The error code overload answers an unreadable link with an empty path instead of an exception.
  // Otherwise two parents are taken: one drops the binary's name, the other the tests directory.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path().parent_path();
}

// One entry of the build tree's CMake cache ("" when absent).
std::string cacheEntry(const std::string& key) {
  std::ifstream cache(buildDir() / "CMakeCache.txt");
  // Cache lines read KEY:TYPE=value. Matching the colon too keeps a key from matching a longer one
  // that starts the same way, and everything after the first = is the value, further = signs
  // included.
  for (std::string line; std::getline(cache, line);)
    if (line.rfind(key + ":", 0) == 0) return line.substr(line.find('=') + 1);
  return {};
}

// $QV_SHARE_DIR, else the build's share override, else the build tree's share/quorvel.
fs::path shareDir() {
  // A variable that is set but empty counts as unset, so the search goes on to the CMake cache.
  if (const char* v = std::getenv("QV_SHARE_DIR"); v && *v) return v;
  if (const std::string o = cacheEntry("QV_SHARE_DIR_OVERRIDE"); !o.empty()) return o;
  return buildDir() / "share" / "quorvel";
}

// $QV_SOURCE_DIR, else the source tree the build tree was configured from.
fs::path sourceDir() {
  if (const char* v = std::getenv("QV_SOURCE_DIR"); v && *v) return v;
  return cacheEntry("quorvel_SOURCE_DIR");
}

json readJson(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return json();
  // With exceptions off, broken text gives a discarded value, and an unopened file gives null
  // above. Neither is an object, so callers need only test is_object().
  return json::parse(in, nullptr, false);
}

// What one pack file must contain. The face type counts have to add up to characters, because the
// test tallies one type for each record.
struct PackExpectation {
  const char* file;
  std::size_t characters;
  std::size_t categories;
  std::size_t secrets;
  std::vector<int> faceTypes;  // how many records of faceType 1..5
};

// The order matters: tests reach a pack as (*packs_)[i] with the same index, and some use 0 and 1
// directly. The sizes add up to 64 + 64 + 12 = 140, the total the other tests expect.
const PackExpectation kPacks[] = {
    {"series01", 64, 16, 8, {13, 44, 1, 5, 1}},
    {"series02", 64, 16, 8, {17, 31, 4, 9, 3}},
    {"seriesChristmas", 12, 3, 0, {4, 6, 0, 2, 0}},
};

// Loads the packs once per suite and shares them between its tests, which only read them.
// CharacterAssets inherits the set-up, so its suite loads its own copy.
class CharacterPacks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    packs_ = new std::vector<json>();
    for (const PackExpectation& p : kPacks)
      packs_->push_back(readJson(sourceDir() / "data" / (std::string(p.file) + ".json")));
  }
  static void TearDownTestSuite() {
    delete packs_;
    // Cleared so that no stale pointer remains between the two suites that use this member.
    packs_ = nullptr;
  }
  // Joins the records in pack order, each a copy. A pack that did not load as an object adds
  // nothing.
  static std::vector<json> allRecords() {
    std::vector<json> out;
    for (const json& pack : *packs_)
      if (pack.is_object() && pack["characters"].is_array())
        for (const json& r : pack["characters"]) out.push_back(r);
    return out;
  }
  static std::vector<json>* packs_;
};
std::vector<json>* CharacterPacks::packs_ = nullptr;

// Tests contains() before each [], because [] on a const json must not be given a missing key. The
// record may therefore lack the group or the field, and the answer is simply false.
bool isNumber(const json& record, const char* group, const char* field) {
  return record.contains(group) && record[group].is_object() && record[group].contains(field) &&
         record[group][field].is_number();
}

TEST_F(CharacterPacks, EachPackHasItsCountsAndCategoriesOfFour) {
  for (std::size_t i = 0; i < std::size(kPacks); ++i) {
    SCOPED_TRACE(kPacks[i].file);
    const json& pack = (*packs_)[i];
    // ASSERT stops the test here, as the lookups below need an object; the EXPECT checks further
    // down let it carry on and report every wrong count.
    ASSERT_TRUE(pack.is_object()) << "missing or broken pack file";
    ASSERT_TRUE(pack["categories"].is_array());
    ASSERT_TRUE(pack["characters"].is_array());
    EXPECT_EQ(pack["categories"].size(), kPacks[i].categories);
    EXPECT_EQ(pack["characters"].size(), kPacks[i].characters);
    EXPECT_EQ(pack["characters"].size(), 4 * pack["categories"].size());
    std::set<std::string> names;
    for (const json& c : pack["categories"]) {
      ASSERT_TRUE(c.is_string());
      EXPECT_FALSE(c.get<std::string>().empty());
      names.insert(c.get<std::string>());
    }
    // The set drops repeats, so a smaller size than the list means that two categories share a
    // name.
    EXPECT_EQ(names.size(), pack["categories"].size()) << "category names repeat";

    std::vector<int> faceTypes(5, 0);
    std::size_t secrets = 0;
    for (const json& r : pack["characters"]) {
      if (r.contains("faceType") && r["faceType"].is_number_integer()) {
        const int t = r["faceType"].get<int>();
        // Type 1 goes to slot 0 and type 5 to slot 4. A missing or out-of-range type is not
        // tallied, which leaves the total short and fails the comparison below.
        if (t >= 1 && t <= 5) ++faceTypes[static_cast<std::size_t>(t - 1)];
      }
      if (r.contains("unlock")) ++secrets;
    }
    EXPECT_EQ(faceTypes, kPacks[i].faceTypes);
    EXPECT_EQ(secrets, kPacks[i].secrets);
  }
}

TEST_F(CharacterPacks, EveryRecordHasEveryFieldInRange) {
  const std::regex colour("#[0-9a-fA-F]{6}");
  const std::vector<json> records = allRecords();
  // Guards the loop: with no records loaded, it would run zero times and pass.
  ASSERT_EQ(records.size(), 140u);
  for (const json& r : records) {
    SCOPED_TRACE(r.dump());
    // Types are asserted before get<>() is called, since get<>() throws on the wrong type and
    // would end the test without a clear message.
    ASSERT_TRUE(r["name"].is_string());
    EXPECT_FALSE(r["name"].get<std::string>().empty());
    ASSERT_TRUE(r["sprite"].is_string());
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(r["sprite"].get<std::string>().rfind("object", 0), 0u) << "sprite names start with object";
    for (const char* c : {"blood1", "blood2"}) {
      ASSERT_TRUE(r["colors"][c].is_string());
      EXPECT_TRUE(std::regex_match(r["colors"][c].get<std::string>(), colour));
    }
    ASSERT_TRUE(r["faceType"].is_number_integer());
    EXPECT_GE(r["faceType"].get<int>(), 1);
    EXPECT_LE(r["faceType"].get<int>(), 5);
    for (const char* f : {"x", "y", "rotation", "scale"}) EXPECT_TRUE(isNumber(r, "facePos", f)) << f;
    EXPECT_GE(r["facePos"]["scale"].get<double>(), 0.6);
    EXPECT_LE(r["facePos"]["scale"].get<double>(), 1.1);
    ASSERT_TRUE(r["voice"].is_string());
    const std::string voice = r["voice"].get<std::string>();
    // Two digits with a leading zero, 01 to 18. Together with the next check, which rules out 12,
    // this leaves 17 voices.
    EXPECT_TRUE(std::regex_match(voice, std::regex("0[1-9]|1[0-8]"))) << voice;
    EXPECT_NE(voice, "12");
    for (const char* f : {"x", "y", "rotation", "wingScale", "wingDistance", "haloScale", "haloDistance"})
      EXPECT_TRUE(isNumber(r, "angel", f)) << f;
    EXPECT_EQ(r["angel"]["wingScale"].get<double>(), 1);
    EXPECT_GE(r["angel"]["wingDistance"].get<double>(), 40);
    EXPECT_LE(r["angel"]["wingDistance"].get<double>(), 140);
    // Distances are negative because y grows downward: the halo goes above the body.
    EXPECT_GE(r["angel"]["haloDistance"].get<double>(), -110);
    EXPECT_LE(r["angel"]["haloDistance"].get<double>(), -50);
    EXPECT_GT(r["angel"]["haloScale"].get<double>(), 0);
    for (const char* f : {"rotation", "x", "y"}) EXPECT_TRUE(isNumber(r, "hat", f)) << f;
    if (r.contains("unlock")) {
      EXPECT_TRUE(r["unlock"].is_string());
    }
    EXPECT_FALSE(r.contains("page")) << "the page is set by the roster, not stored";
  }
}

TEST_F(CharacterPacks, NamesAndSpritesAreUniqueAcrossPacks) {
  std::set<std::string> names, sprites;
  for (const json& r : allRecords()) {
    // insert() answers false in second when the value is already present, so the message names the
    // record that repeats an earlier one.
    EXPECT_TRUE(names.insert(r["name"].get<std::string>()).second) << "repeated name " << r["name"];
    EXPECT_TRUE(sprites.insert(r["sprite"].get<std::string>()).second) << "repeated sprite " << r["sprite"];
  }
  for (const char* required : {"objectBanana", "objectOrange", "objectAcorn"})
    EXPECT_TRUE(sprites.count(required)) << required;
}

// Seventeen themes at 2 to 5 uses each allow 34 to 85 characters, which leaves room for the 64 of
// a full pack. The 12 of the Christmas pack must all have different voices.
TEST_F(CharacterPacks, VoiceThemesAreSpreadOverEachPack) {
  for (std::size_t i = 0; i < std::size(kPacks); ++i) {
    SCOPED_TRACE(kPacks[i].file);
    std::map<std::string, int> uses;
    for (const json& r : (*packs_)[i]["characters"]) ++uses[r["voice"].get<std::string>()];
    const bool christmas = std::string(kPacks[i].file) == "seriesChristmas";
    for (int theme = 1; theme <= 18; ++theme) {
      if (theme == 12) continue;
      // Rebuilds the stored form, so theme 7 is looked up as 07.
      const std::string name = (theme < 10 ? "0" : "") + std::to_string(theme);
      // count() comes first so that an unused theme reads as 0 without adding an entry to the map.
      const int n = uses.count(name) ? uses[name] : 0;
      if (christmas) {
        EXPECT_LE(n, 1) << name;
      } else {
        EXPECT_GE(n, 2) << name;
        EXPECT_LE(n, 5) << name;
      }
    }
  }
}

TEST_F(CharacterPacks, SecretCharactersCarryTheUnlockKeysOfTheirPage) {
  std::set<std::string> first, second;
  for (const json& r : (*packs_)[0]["characters"])
    if (r.contains("unlock")) first.insert(r["unlock"].get<std::string>());
  const std::set<std::string> gestures = {"hold8",      "slowTap5",    "slowTap15", "mystery10",
                                          "mystery100", "mystery1000", "morse",     "rubMystery"};
  // Sets ignore repeats, but the pack must also have exactly 8 secrets, checked in the count test.
  // Eight records covering eight keys means that each key is used once.
  EXPECT_EQ(first, gestures);

  std::size_t combinations = 0;
  for (const json& r : (*packs_)[1]["characters"]) {
    if (!r.contains("unlock")) continue;
    ++combinations;
    const std::string key = r["unlock"].get<std::string>();
    // Four digits from 1 to 6 after the prefix: mystery2_1366 passes, mystery2_1370 does not.
    EXPECT_TRUE(std::regex_match(key, std::regex("mystery2_[1-6]{4}"))) << key;
    EXPECT_TRUE(second.insert(key).second) << "two characters share " << key;
  }
  EXPECT_EQ(combinations, 8u);

  // The first character is unlocked at first launch, so it must be an ordinary one.
  EXPECT_FALSE((*packs_)[0]["characters"][0].contains("unlock"));
}

// ---- The generated sheets and outlines -------------------------------------------------

struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
};

// A sheet description: frame rectangles (1x pixels) by name.
std::map<std::string, Frame> readSheet(const fs::path& path) {
  std::map<std::string, Frame> frames;
  json d = readJson(path);
  if (!d.is_object()) return frames;
  // Some descriptions nest the frames under sheet and keep frameIndex beside it. The index is
  // copied out first, because assigning d replaces the object that holds it; afterwards both
  // layouts look the same.
  if (d.contains("sheet")) {
    json index = d["frameIndex"];
    d = d["sheet"];
    d["frameIndex"] = index;
  }
  // d is not const, so [] on an absent member yields null, which fails the type test and gives an
  // empty map.
  if (!d["frames"].is_array() || !d["frameIndex"].is_object()) return frames;
  for (const auto& [name, index] : d["frameIndex"].items()) {
    // Indices in the description count from 1: a name with index 1 uses frames[0].
    const json& f = d["frames"][index.get<std::size_t>() - 1];
    frames[name] = {f["x"].get<int>(), f["y"].get<int>(), f["width"].get<int>(), f["height"].get<int>()};
  }
  return frames;
}

// Lets unique_ptr free surfaces, so the early return of a failed ASSERT releases them as well.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads an image as four bytes per pixel in the order r, g, b, a, the layout pixel() reads. The
// result is a converted copy, and the loaded surface is freed on return. Answers null when loading
// or converting fails, so callers assert on it before use.
Surface loadRgba(const fs::path& path) {
  Surface raw(IMG_Load(path.string().c_str()));
  if (!raw) return nullptr;
  return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

struct Rgba {
  Uint8 r = 0, g = 0, b = 0, a = 0;
};

// Expects a surface from loadRgba. A position outside the image reads as fully transparent, so an
// outline or face point that leaves the sheet fails its alpha check instead of reading foreign
// memory.
Rgba pixel(const SDL_Surface* s, int x, int y) {
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {};
  // pitch is the length of a row in bytes and may include padding, so it cannot be replaced by w *
  // 4.
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

using Polygon = std::vector<std::pair<double, double>>;

class CharacterAssets : public CharacterPacks {
 protected:
  void SetUp() override {
    share_ = shareDir();
    // Without the generated sheets the tests are skipped. Once objects.json exists, a missing or
    // broken companion file is a failure, not a skip.
    if (!fs::exists(share_ / "sprites" / "objects.json"))
      GTEST_SKIP() << "character sheets not generated (assets off in this build)";
    objects_ = readSheet(share_ / "sprites" / "objects.json");
    white_ = readSheet(share_ / "sprites" / "objectsWhite.json");
    outlines_ = readJson(share_ / "data" / "shapes.json");
  }

  // Every polygon of a sprite's outline, @4x pixels about the sprite centre.
  std::vector<Polygon> polygons(const std::string& sprite) const {
    std::vector<Polygon> out;
    if (!outlines_.is_object() || !outlines_.contains(sprite)) return out;
    for (const json& fixture : outlines_[sprite]) {
      Polygon p;
      const json& v = fixture["shape"];
      // The shape is a flat list x0, y0, x1, y1 and so on. A trailing number without a partner is
      // ignored here; the outline test checks separately that the count is even.
      for (std::size_t i = 0; i + 1 < v.size(); i += 2) p.push_back({v[i].get<double>(), v[i + 1].get<double>()});
      out.push_back(p);
    }
    return out;
  }

  fs::path share_;
  std::map<std::string, Frame> objects_, white_;
  json outlines_;
};

TEST_F(CharacterAssets, EveryCharacterHasArtAndASilhouetteOfTheSameSize) {
  EXPECT_EQ(objects_.size(), 140u);
  EXPECT_EQ(white_.size(), 140u);
  for (const json& r : allRecords()) {
    const std::string sprite = r["sprite"].get<std::string>();
    ASSERT_TRUE(objects_.count(sprite)) << sprite << " missing from objects";
    ASSERT_TRUE(white_.count(sprite + "White")) << sprite << "White missing from objectsWhite";
    // Equal sizes matter beyond this test: the silhouette comparison walks both frames with the
    // width and height of the art.
    const Frame a = objects_[sprite], w = white_[sprite + "White"];
    EXPECT_EQ(a.width, w.width) << sprite;
    EXPECT_EQ(a.height, w.height) << sprite;
    // Phone size: the body reads at roughly 60-90 pixels and nothing is huge.
    EXPECT_GE(std::max(a.width, a.height), 60) << sprite;
    EXPECT_LE(std::max(a.width, a.height), 130) << sprite;
  }
}

// Compares the two sheets pixel by pixel through their alpha. Each frame has its own origin, as
// the same sprite may lie at different places in the two sheets.
TEST_F(CharacterAssets, SilhouetteIsTheArtsOutlineFilledWhite) {
  const Surface art = loadRgba(share_ / "sprites" / "objects.png");
  const Surface white = loadRgba(share_ / "sprites" / "objectsWhite.png");
  ASSERT_TRUE(art && white) << IMG_GetError();
  for (const json& r : allRecords()) {
    const std::string sprite = r["sprite"].get<std::string>();
    const Frame a = objects_[sprite], w = white_[sprite + "White"];
    int opaque = 0, mismatched = 0, notWhite = 0;
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const Rgba pa = pixel(art.get(), a.x + x, a.y + y), pw = pixel(white.get(), w.x + x, w.y + y);
        if (pa.a > 0) ++opaque;
        // Alpha is promoted to int, so the difference can be negative before abs. Up to 16 of 255
        // is accepted as the same coverage.
        if (std::abs(pa.a - pw.a) > 16) ++mismatched;
        // Only pixels more than about half opaque are judged for colour. The darkest channel
        // decides, so a tint in any one of them counts.
        if (pw.a > 128 && std::min({pw.r, pw.g, pw.b}) < 235) ++notWhite;
      }
    }
    EXPECT_GT(opaque, a.width * a.height / 4) << sprite << " has almost nothing drawn";
    // With an 80 by 80 frame, more than 1600 pixels must be drawn and at most 31 may differ, which
    // is just under half a percent.
    EXPECT_LT(mismatched, a.width * a.height / 200) << sprite << ": silhouette and art differ in shape";
    EXPECT_EQ(notWhite, 0) << sprite << ": silhouette is not all white";
  }
}

// Cross product of the edges o to a and o to b. Its sign tells which way the path o, a, b turns,
// and zero means the three lie on one line: (0,0), (1,0), (1,1) gives 1.
double cross(std::pair<double, double> o, std::pair<double, double> a, std::pair<double, double> b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// Checks the stored fixture fields first, then the geometry of each polygon against the large
// silhouette sheet, so a body can neither be malformed nor reach outside what the player sees.
TEST_F(CharacterAssets, OutlinesAreConvexFixturesInsideTheArt) {
  ASSERT_TRUE(outlines_.is_object()) << "shapes.json missing or broken";
  EXPECT_EQ(outlines_.size(), 140u);
  const Surface white = loadRgba(share_ / "sprites" / "objectsWhite@4x.png");
  ASSERT_TRUE(white) << IMG_GetError();
  for (const json& r : allRecords()) {
    const std::string sprite = r["sprite"].get<std::string>();
    SCOPED_TRACE(sprite);
    ASSERT_TRUE(outlines_.contains(sprite));
    ASSERT_TRUE(outlines_[sprite].is_array());
    ASSERT_FALSE(outlines_[sprite].empty());
    for (const json& f : outlines_[sprite]) {
      EXPECT_EQ(f["pe_fixture_id"], "");
      EXPECT_EQ(f["density"], 2);
      EXPECT_EQ(f["friction"], 0);
      EXPECT_EQ(f["bounce"], 0);
      EXPECT_EQ(f["filter"], (json{{"categoryBits", 1}, {"maskBits", 65535}, {"groupIndex", 0}}));
      ASSERT_TRUE(f["shape"].is_array());
      EXPECT_EQ(f["shape"].size() % 2, 0u);
    }
    const Frame frame = white_[sprite + "White"];
    // Frames are in 1x pixels but this sheet is four times as large. A frame at x = 10 with width
    // 80 has its centre at (10 + 40) * 4 = 200.
    const double cx = (frame.x + frame.width / 2.0) * 4, cy = (frame.y + frame.height / 2.0) * 4;
    for (const Polygon& p : polygons(sprite)) {
      ASSERT_GE(p.size(), 3u);
      // Eight is Box2D's usual limit on the vertices of one polygon, and fewer than three enclose
      // no area.
      ASSERT_LE(p.size(), 8u);
      // Convex: every turn goes the same way and no edge folds back or is degenerate.
      int positive = 0, negative = 0;
      for (std::size_t i = 0; i < p.size(); ++i) {
        // The indices wrap, so the turns at the last and first vertex are tested too. A turn
        // within 1e-6 of zero adds to neither counter, which is how the sum below reveals a
        // collinear vertex.
        const double c = cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]);
        (c > 0 ? positive : negative) += std::abs(c) > 1e-6 ? 1 : 0;
        EXPECT_GT(std::hypot(p[i].first - p[(i + 1) % p.size()].first,
                             p[i].second - p[(i + 1) % p.size()].second),
                  2.0)
            << "vertices too close for the physics engine";
      }
      // Either winding is accepted, but a single turn against the others makes both counters
      // non-zero.
      EXPECT_TRUE(positive == 0 || negative == 0) << "polygon is not convex";
      EXPECT_EQ(positive + negative, static_cast<int>(p.size())) << "collinear vertex";
      // Inside the frame, and every corner and edge midpoint on the drawn silhouette.
      for (std::size_t i = 0; i < p.size(); ++i) {
        const auto [x, y] = p[i];
        // Half the frame at 4x is width * 4 / 2, hence the factor 2: a frame 80 wide allows x from
        // -160 to 160.
        EXPECT_LE(std::abs(x), frame.width * 2.0);
        EXPECT_LE(std::abs(y), frame.height * 2.0);
        const auto [nx, ny] = p[(i + 1) % p.size()];
        // Midpoints catch an edge that crosses a gap in the art although both of its ends lie on
        // it.
        for (const auto& [qx, qy] : {std::pair{x, y}, std::pair{(x + nx) / 2, (y + ny) / 2}})
          EXPECT_GT(pixel(white.get(), static_cast<int>(std::lround(cx + qx)), static_cast<int>(std::lround(cy + qy))).a, 0)
              << "outline point (" << qx << ", " << qy << ") is off the art";
      }
    }
  }
}

// The game builds each body at three sizes (the body, the skim zone twice as big, the micro
// power-up); the physics engine must keep every vertex at each of them, or it silently swaps
// the piece for a box.
TEST_F(CharacterAssets, OutlinesSurviveThePhysicsEngineAtEveryBodySize) {
  constexpr double kPlayerSize = 0.85;
  // The outlines are in 4x pixels, so 0.25 brings them to 1x. The three factors come to 0.2125,
  // 0.425 and 0.085, which makes an edge of 100 outline pixels 21.25, 42.5 and 8.5 content units
  // long before the change to metres.
  const double scales[] = {0.25 * kPlayerSize, 0.5 * kPlayerSize, 0.25 * 0.4 * kPlayerSize};
  for (const json& r : allRecords()) {
    const std::string sprite = r["sprite"].get<std::string>();
    for (const Polygon& p : polygons(sprite)) {
      for (const double scale : scales) {
        std::vector<b2Vec2> v;
        for (const auto& [x, y] : p)
          v.push_back({static_cast<float>(x * scale / qv::physics_units::kContentUnitsPerMetre),
                       static_cast<float>(y * scale / qv::physics_units::kContentUnitsPerMetre)});
        b2PolygonShape shape;
        shape.Set(v.data(), static_cast<int32>(v.size()));
        // Set() can merge vertices that lie very close together or leave one out of the hull, and
        // then the count is lower. The smallest scale is the strictest: an edge of 2 outline
        // pixels shrinks to 0.17 content units.
        EXPECT_EQ(shape.m_count, static_cast<int32>(v.size())) << sprite << " at scale " << scale;
      }
    }
  }
}

// Order counts as well as values, for the polygons and for the vertices within each. Exact
// comparison of doubles works because every coordinate is a whole or a half. Neighbouring pieces
// share an edge, such as (12, 179.5) to (66, 129.5) in the first two.
TEST_F(CharacterAssets, BananaCarriesItsFourShippedPolygons) {
  const std::vector<Polygon> expected = {
      {{96, 194.5}, {12, 179.5}, {66, 129.5}, {138, 171.5}, {122, 194.5}},
      {{12, 179.5}, {-47, 150.5}, {-125, 55.5}, {8, 56.5}, {66, 129.5}},
      {{-125, 55.5}, {-134, -46.5}, {-59, -189.5}, {-30, -109.5}, {8, 56.5}},
      {{-59, -189.5}, {-15, -186.5}, {-5, -166.5}, {-30, -109.5}},
  };
  EXPECT_EQ(polygons("objectBanana"), expected);
}

TEST_F(CharacterAssets, FaceHaloAndHatSitOnTheBody) {
  const Surface white = loadRgba(share_ / "sprites" / "objectsWhite.png");
  ASSERT_TRUE(white) << IMG_GetError();
  for (const json& r : allRecords()) {
    const std::string sprite = r["sprite"].get<std::string>();
    SCOPED_TRACE(sprite);
    const Frame f = white_[sprite + "White"];
    // This sheet is 1x, as are the offsets in the records, so the centre needs no factor of 4
    // here.
    const double cx = f.x + f.width / 2.0, cy = f.y + f.height / 2.0;
    const double faceX = r["facePos"]["x"].get<double>(), faceY = r["facePos"]["y"].get<double>();
    EXPECT_GT(pixel(white.get(), static_cast<int>(std::lround(cx + faceX)), static_cast<int>(std::lround(cy + faceY))).a,
              128)
        << "the face centre is off the body";
    // The top of the body is at minus half the height. For a frame 80 tall that is -40, and the
    // halo must lie above -32.
    const double haloY = r["angel"]["y"].get<double>() + r["angel"]["haloDistance"].get<double>();
    EXPECT_LT(haloY, -f.height / 2.0 + 8) << "the halo should float at or above the top of the body";
    // The hat's offsets are added to the halo's position, not to the body centre, so moving the
    // angel or changing haloDistance moves the hat too.
    const double hatX = r["angel"]["x"].get<double>() + r["hat"]["x"].get<double>();
    const double hatY = haloY + r["hat"]["y"].get<double>();
    EXPECT_LE(std::abs(hatX), f.width / 2.0) << "the hat is beside the body";
    // The hat is about 50 units tall, centred on its position: it must reach down onto the
    // body, yet stay above the eyes (10 face units above the face centre).
    EXPECT_GT(hatY, -f.height / 2.0 - 26) << "the hat floats above the body";
    // With the face at y = 0 and a scale of 0.8, the hat centre must be above -8; a larger face
    // pushes that limit further up.
    EXPECT_LT(hatY, faceY - 10 * r["facePos"]["scale"].get<double>()) << "the hat covers the eyes";
  }
}

}  // namespace
