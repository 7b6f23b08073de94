// Checks the generated sprite sheets the way the game reads them: every frame name the game
// asks for resolves, searching the sheets in load order, in the sheet it belongs to; names are
// unique; the @2x/@4x descriptions are the 1x one scaled; frames lie inside their sheet without
// overlapping; the images have the sizes their descriptions claim; sprites the game tints are
// drawn light; nothing is drawn outside the frames.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The sheets in the game's load (= search) order; the splash sheet is loaded on its own.
const std::vector<std::string> kLoadOrder = {"uI",           "uI02",    "game",
                                             "objectsWhite", "objects", "splats"};
// These four must be present for the tests to pass. The two character sheets are left out because
// a build may lack them, so tests that need those skip instead of failing.
const std::vector<std::string> kOwnSheets = {"uI", "uI02", "game", "splats"};

// Pads to two digits, as the numbered frame names need: 3 gives "03", 12 gives "12".
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Every frame name the game uses for its own art, with the sheet that must answer it.
std::vector<std::pair<std::string, std::string>> expectedFrames() {
  std::vector<std::pair<std::string, std::string>> out;
  auto add = [&](const std::string& sheet, std::initializer_list<std::string> names) {
    for (const std::string& n : names) out.emplace_back(n, sheet);
  };
  // Both ends are included, so from 1 to 6 with stem "cloud" gives cloud01 to cloud06.
  auto series = [&](const std::string& sheet, const std::string& stem, int from, int to) {
    for (int i = from; i <= to; ++i) out.emplace_back(stem + two(i), sheet);
  };
  // A button is always a pair of frames: "buttonPlay" stands for buttonPlayUp and buttonPlayDown.
  auto button = [&](const std::string& sheet, const std::string& stem) {
    add(sheet, {stem + "Up", stem + "Down"});
  };

  for (const char* b : {"buttonPlay", "buttonSettings", "buttonShare", "buttonClose", "buttonYes",
                        "buttonNo", "buttonLong", "buttonBlank"})
    button("uI", b);
  add("uI", {"buttonCheckChecked", "buttonCheckUnChecked", "logo", "impactParticle", "halo",
             "fireworkStar"});
  series("uI", "logoFrame", 1, 2);
  series("uI", "impactFrame", 1, 3);
  series("uI", "wingFrame", 1, 3);

  for (const char* b : {"buttonAchievements", "buttonGamecenter", "buttonArrowLeft",
                        "buttonArrowRight", "buttonArrowUp", "buttonMystery", "buttonBlankLarge"})
    button("uI02", b);
  // The small check boxes and the large button's flash frame live with the further buttons.
  add("uI02", {"buttonBlankLargeUpDark", "checkBoxSmallChecked", "checkBoxSmallUnChecked"});
  series("uI02", "buttonScopeToggleFrame", 1, 2);
  series("uI02", "buttonScopeToggleBlankFrame", 1, 2);  // the switch without its words
  for (const char* m : {"Bronze", "Silver", "Gold", "Platinum"}) {
    series("uI02", std::string("medal") + m + "Frame", 1, 5);
    add("uI02", {std::string("medalSmall") + m});
  }
  add("uI02", {"medalTextBronze", "medalTextGold", "medalTextPlatinum", "medalHolder",
               "dailyMedals", "scaleArrow", "scaleMarker01", "scaleMarker02", "characterMarker",
               "lineDown01", "lineDown02", "deathScoreSign", "warning", "warningArrow01",
               "warningArrow02", "warningExplosive", "warningArrowExplosive", "pickup1pts",
               "pickup2pts", "pickup3pts", "multiplierSpot", "sparkleFrame01", "sparkleFrame02",
               "shinyLayer01", "newMulpableContainer", "newMulpableUnlocked", "select", "loader",
               "textContainer", "firework"});
  series("uI02", "line", 1, 6);
  series("uI02", "pickupFlashFrame", 1, 3);
  series("uI02", "powerUpFrame", 1, 5);
  series("uI02", "impactXFrame", 1, 5);
  series("uI02", "shinyLayer02Frame", 1, 5);
  series("uI02", "shareSplat", 1, 4);

  add("game", {"anvil", "laserEmitter", "laserStage1", "laserStage2", "mulperArm",
               "mulperArmLong", "mulperLauncher", "mulperLayer01", "mulperLayer02",
               "mulperLayer02V2", "mulperLayer02Rag", "mulperLayer03Level01",
               "mulperLayer03Level02", "eye", "eyeBlink", "eyeShut", "eyeDead", "eyeBrow",
               "eyePupil", "eyeBig", "eyeBigPupil", "mouthClosed", "mouthHappy", "mouthSad",
               "mouthShocked", "mouthPain", "christmasHat", "snowFlake", "snowPileLeft",
               "snowPileRight", "splodge", "splodgeSmall", "spec01", "spec02", "particle",
               "shareParticles"});
  series("game", "bombFrame", 1, 2);
  series("game", "missileFrame", 1, 3);
  series("game", "laserBeamFrame", 1, 3);
  series("game", "flyFrame", 1, 3);
  series("game", "cloud", 1, 6);

  // Three splats of 19 stages, numbered from 00, make 57 names, from shareSplat01_00000 to
  // shareSplat03_00018. The splat sheet test expects that same total, so a change to either range
  // has to be made there too.
  for (int v = 1; v <= 3; ++v)
    for (int f = 0; f <= 18; ++f) out.emplace_back("shareSplat0" + std::to_string(v) + "_000" + two(f), "splats");
  return out;
}

// $QV_SHARE_DIR/sprites; without the variable, the share folder of the build tree this test
// binary was built in (build/tests/test_assets -> build/share/quorvel).
std::optional<fs::path> spritesDir() {
  fs::path share;
  // A set variable wins outright: if it points to a folder without sprites the result is nothing,
  // with no second try in the build tree.
  if (const char* env = std::getenv("QV_SHARE_DIR")) {
    share = env;
  } else {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    // Dropping the file name and then its folder climbs from build/tests/test_assets to build,
    // where the share folder hangs.
    share = self.parent_path().parent_path() / "share" / "quorvel";
  }
  const fs::path dir = share / "sprites";
  // uI.json serves as the sign that sprites were generated. Without it the fixture skips the tests
  // instead of reporting a failure for each sheet.
  if (!fs::exists(dir / "uI.json")) return std::nullopt;
  return dir;
}

// A file that can't be opened and one that doesn't parse both come back as nothing, so a caller
// who cares about the difference has to check whether the file exists, as SetUp does.
std::optional<json> readSheetJson(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  // The last argument turns exceptions off; a syntax error then yields a discarded value, which
  // the next line turns into nothing.
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// Lets unique_ptr own SDL surfaces. They have to go back through SDL_FreeSurface, not delete, and
// unique_ptr doesn't call this for a null pointer.
struct SheetSurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SheetSurface = std::unique_ptr<SDL_Surface, SheetSurfaceDeleter>;

// The image as tightly known RGBA bytes (nothing on failure).
SheetSurface loadSheetRgba(const fs::path& path) {
  SheetSurface raw(IMG_Load(path.c_str()));
  if (!raw) return nullptr;
  // The conversion makes a new surface, so raw can be freed on return. RGBA32 puts the bytes in
  // the order r, g, b, a on any machine, which is what lets sheetPixel callers read alpha as p[3].
  // A failed conversion gives an empty pointer, the same as a failed load.
  return SheetSurface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Works only on the four-byte surfaces loadSheetRgba makes, and does no bounds check. Rows are
// stepped by pitch because a row may be padded beyond w * 4 bytes: with a pitch of 64, pixel (3,
// 2) starts at byte 2 * 64 + 3 * 4 = 140.
const Uint8* sheetPixel(const SDL_Surface* s, int x, int y) {
  return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
}

// Holds the 1x descriptions for the tests, while images and larger descriptions are loaded by the
// tests that need them. The fixture is built anew for each test, so nothing a test does to sheets_
// reaches the next one.
class SpriteSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto dir = spritesDir();
    // Skipping inside SetUp also keeps the test body from running, so the bodies can rely on dir_
    // being set.
    if (!dir) GTEST_SKIP() << "no generated sprites under $QV_SHARE_DIR/sprites: build the assets target";
    dir_ = *dir;
    // A sheet that isn't there is just left out of sheets_, and the tests decide whether that
    // matters. One that is there but doesn't parse is reported at once, since it would otherwise
    // look like a sheet that was never generated.
    for (const std::string& name : kLoadOrder) {
      if (auto j = readSheetJson(dir_ / (name + ".json"))) {
        sheets_[name] = *j;
      } else if (fs::exists(dir_ / (name + ".json"))) {
        ADD_FAILURE() << name << ".json is not valid JSON";
      }
    }
    if (auto j = readSheetJson(dir_ / "splash" / "kestrowSplash.json")) sheets_["kestrowSplash"] = *j;
  }

  // The splash sheet sits in a folder of its own. Tests that loop over all of sheets_ must build
  // paths through here, while those limited to the other sheets can use dir_ directly.
  fs::path folderOf(const std::string& sheet) const {
    return sheet == "kestrowSplash" ? dir_ / "splash" : dir_;
  }

  // The first sheet in load order that knows the name, as the game searches.
  std::string resolve(const std::string& frame) const {
    // Walks kLoadOrder and not sheets_, because the map sorts by name and would search "game"
    // before "uI". When two sheets share a name, the earlier one in load order answers.
    for (const std::string& name : kLoadOrder) {
      auto it = sheets_.find(name);
      if (it != sheets_.end() && it->second["frameIndex"].contains(frame)) return name;
    }
    return "";
  }

  // The sprites folder found by SetUp.
  fs::path dir_;
  // Sheet name to its parsed 1x description: "frames" is a list of rectangles, and "frameIndex"
  // maps a frame name to its one-based place in that list.
  std::map<std::string, json> sheets_;
};

TEST_F(SpriteSheets, OwnSheetsAndSplashExist) {
  // Presence has to be tested here, because SetUp passes over missing sheets in silence and the
  // tests that loop over sheets_ would simply not visit them.
  for (const std::string& name : kOwnSheets) EXPECT_TRUE(sheets_.count(name)) << name;
  EXPECT_TRUE(sheets_.count("kestrowSplash"));
}

TEST_F(SpriteSheets, EveryUsedFrameResolvesInItsSheet) {
  // Catches a name that is missing as well as one answered too early: if a frame meant for "game"
  // also turns up in "uI", resolve gives "uI" and the comparison fails.
  for (const auto& [frame, sheet] : expectedFrames())
    EXPECT_EQ(resolve(frame), sheet) << "frame " << frame;
}

TEST_F(SpriteSheets, SplatAndSplashSheetsHoldExactlyTheirAnimations) {
  ASSERT_TRUE(sheets_.count("splats"));
  // 57 is 3 splats times 19 stages. Counting rectangles and names separately also catches a
  // rectangle without a name or a name too many.
  EXPECT_EQ(sheets_["splats"]["frames"].size(), 57u);
  EXPECT_EQ(sheets_["splats"]["frameIndex"].size(), 57u);

  ASSERT_TRUE(sheets_.count("kestrowSplash"));
  const json& splash = sheets_["kestrowSplash"];
  // Fatal, because the loop below indexes the list up to 7 and reading past the end of a const
  // JSON array is undefined.
  ASSERT_EQ(splash["frames"].size(), 8u);
  for (int f = 1; f <= 8; ++f) {
    const std::string name = std::to_string(f);
    ASSERT_TRUE(splash["frameIndex"].contains(name)) << name;
    // The bark plays frames 1..8 by index, so the names must map onto the list in order.
    EXPECT_EQ(splash["frameIndex"][name].get<int>(), f);
    // Indices count from one but the list from zero, so frame "1" is frames[0] and frame "8" is
    // frames[7].
    const json& r = splash["frames"][f - 1];
    EXPECT_EQ(r["width"].get<int>(), 150);
    EXPECT_EQ(r["height"].get<int>(), 200);
  }
}

TEST_F(SpriteSheets, FrameNamesAreUniqueAcrossSheets) {
  std::map<std::string, std::string> owner;
  for (const std::string& name : kLoadOrder) {
    auto it = sheets_.find(name);
    if (it == sheets_.end()) continue;
    for (const auto& [frame, index] : it->second["frameIndex"].items()) {
      // emplace leaves an existing entry alone and returns its position, so on a clash pos->second
      // still names the sheet that had the frame first. The splash sheet takes no part, as the
      // game doesn't search it along with the others.
      const auto [pos, fresh] = owner.emplace(frame, name);
      EXPECT_TRUE(fresh) << frame << " is in " << pos->second << " and " << name;
    }
  }
}

TEST_F(SpriteSheets, FrameIndexNumbersEveryFrameOnceFromOne) {
  for (const auto& [name, sheet] : sheets_) {
    // Three checks together make the index a one-to-one numbering: as many names as frames, all
    // numbers within 1..count, and no number twice. With 3 frames, the numbers 1, 2, 2 pass the
    // first two and fail on the repeat, which also means frame 3 has no name.
    const size_t count = sheet["frames"].size();
    EXPECT_EQ(sheet["frameIndex"].size(), count) << name;
    std::set<int> seen;
    for (const auto& [frame, index] : sheet["frameIndex"].items()) {
      // Stops before get<int>, which would throw on a value such as a string.
      ASSERT_TRUE(index.is_number_integer()) << name << " " << frame;
      const int i = index.get<int>();
      EXPECT_GE(i, 1) << name << " " << frame;
      EXPECT_LE(i, static_cast<int>(count)) << name << " " << frame;
      EXPECT_TRUE(seen.insert(i).second) << name << ": two names share index " << i;
    }
  }
}

TEST_F(SpriteSheets, LargerDescriptionsAreTheSmallOneScaled) {
  for (const auto& [name, sheet] : sheets_) {
    for (int scale : {2, 4}) {
      const auto big = readSheetJson(folderOf(name) / (name + "@" + std::to_string(scale) + "x.json"));
      ASSERT_TRUE(big) << name << " @" << scale << "x description missing or broken";
      // Starts from a full copy of the 1x description and scales only the rectangles and the sheet
      // size. The rest, the frame index included, has to be the same at each scale. A frame at x
      // 10 with width 150 must become x 40 and width 600 at @4x.
      json expected = sheet;
      for (json& r : expected["frames"])
        for (const char* key : {"x", "y", "width", "height"}) r[key] = r[key].get<int>() * scale;
      expected["sheetContentWidth"] = sheet["sheetContentWidth"].get<int>() * scale;
      expected["sheetContentHeight"] = sheet["sheetContentHeight"].get<int>() * scale;
      // Compares whole documents, so an added or missing key fails just like a wrong number.
      EXPECT_EQ(*big, expected) << name << " @" << scale << "x";
    }
  }
}

TEST_F(SpriteSheets, FramesLieInsideTheirSheetWithoutOverlapping) {
  for (const auto& [name, sheet] : sheets_) {
    const int w = sheet["sheetContentWidth"].get<int>(), h = sheet["sheetContentHeight"].get<int>();
    const json& frames = sheet["frames"];
    for (size_t i = 0; i < frames.size(); ++i) {
      const json& a = frames[i];
      const int ax = a["x"], ay = a["y"], aw = a["width"], ah = a["height"];
      EXPECT_GT(aw, 0) << name << " frame " << i + 1;
      EXPECT_GT(ah, 0) << name << " frame " << i + 1;
      // Right and bottom edges are exclusive: in a sheet 100 wide, a frame at x 90 with width 10
      // still fits, and width 11 doesn't.
      EXPECT_TRUE(ax >= 0 && ay >= 0 && ax + aw <= w && ay + ah <= h)
          << name << " frame " << i + 1 << " leaves the sheet";
      // Starting behind i compares each pair once and never a frame with itself.
      for (size_t k = i + 1; k < frames.size(); ++k) {
        const json& b = frames[k];
        const int bx = b["x"], by = b["y"], bw = b["width"], bh = b["height"];
        // Two rectangles are apart if one lies wholly to one side of the other. Sharing a border
        // is allowed: a frame at x 0 with width 10 and one at x 10 pass, but at x 9 they overlap
        // unless their rows are apart.
        const bool apart = ax + aw <= bx || bx + bw <= ax || ay + ah <= by || by + bh <= ay;
        EXPECT_TRUE(apart) << name << ": frames " << i + 1 << " and " << k + 1 << " overlap";
      }
    }
  }
}

TEST_F(SpriteSheets, ImagesHaveTheDescribedSizeAtEveryScale) {
  for (const auto& [name, sheet] : sheets_) {
    for (int scale : {1, 2, 4}) {
      const std::string suffix = scale == 1 ? "" : "@" + std::to_string(scale) + "x";
      SheetSurface image = loadSheetRgba(folderOf(name) / (name + suffix + ".png"));
      ASSERT_TRUE(image) << name << suffix << ".png: " << IMG_GetError();
      // Measures against the 1x description times the scale. The larger descriptions are held to
      // the same product in their own test, so image and description agree at each scale.
      EXPECT_EQ(image->w, sheet["sheetContentWidth"].get<int>() * scale) << name << suffix;
      EXPECT_EQ(image->h, sheet["sheetContentHeight"].get<int>() * scale) << name << suffix;
    }
  }
}

// The blades and their arms are laid out with these art sizes.
TEST_F(SpriteSheets, ArmsHaveTheSizesTheBladesAreBuiltFor) {
  struct Case {
    const char* frame;
    int width, height;
  };
  // Sizes are in 1x pixels, so redrawing an arm at another size means changing the layout that
  // uses it as well as these numbers.
  const json& game = sheets_["game"];
  for (const Case& c : {Case{"mulperArmLong", 494, 18}, Case{"mulperArm", 179, 36},
                        Case{"mulperLauncher", 188, 89}}) {
    ASSERT_TRUE(game["frameIndex"].contains(c.frame)) << c.frame;
    const json& r = game["frames"][game["frameIndex"][c.frame].get<int>() - 1];
    EXPECT_EQ(r["width"].get<int>(), c.width) << c.frame;
    EXPECT_EQ(r["height"].get<int>(), c.height) << c.frame;
  }
}

// Pixels of a frame at 1x: how many are visible and how light they are on average.
struct Coverage {
  int visible = 0;
  double lightness = 0;  // mean of min(r, g, b) over visible pixels, 0..1
};

// Expects the 1x image and a rectangle from the 1x description of the same sheet. The rectangle
// isn't clipped to the image.
Coverage coverage(const SDL_Surface* image, const json& r) {
  Coverage c;
  double sum = 0;
  for (int y = r["y"].get<int>(); y < r["y"].get<int>() + r["height"].get<int>(); ++y)
    for (int x = r["x"].get<int>(); x < r["x"].get<int>() + r["width"].get<int>(); ++x) {
      const Uint8* p = sheetPixel(image, x, y);
      // Alpha below 32 of 255 counts as not there, so a faint fringe neither makes a frame visible
      // nor pulls its mean.
      if (p[3] < 32) continue;
      ++c.visible;
      // Unpremultiplied by the loader; the darkest channel tells white from a colour.
      sum += std::min({p[0], p[1], p[2]}) / 255.0;
    }
  // A frame with nothing visible gets lightness 0 instead of a division by zero, so an empty
  // tinted frame fails the lightness check too.
  c.lightness = c.visible ? sum / c.visible : 0;
  return c;
}

TEST_F(SpriteSheets, TintedSpritesAreDrawnLightAndEveryFrameShowsSomething) {
  // The game colours these at run time (ink, juice, sky, scheme colours), which only works on
  // white or near-white art.
  const std::set<std::string> tinted = {
      "mulperLayer01", "mulperLayer03Level01", "mulperLayer03Level02", "cloud01", "cloud02",
      "cloud03", "cloud04", "cloud05", "cloud06", "snowFlake", "splodge", "splodgeSmall",
      "particle", "eyeBig", "multiplierSpot", "shinyLayer01", "shareSplat01_00010"};
  // The shine's long rest frame is meant to be empty.
  const std::set<std::string> blank = {"shinyLayer02Frame01"};
  // Runs over the sheets that must exist, leaving the character sheets and the splash unmeasured.
  for (const std::string& name : kOwnSheets) {
    ASSERT_TRUE(sheets_.count(name)) << name;
    const json& sheet = sheets_[name];
    SheetSurface image = loadSheetRgba(dir_ / (name + ".png"));
    ASSERT_TRUE(image) << name;
    for (const auto& [frame, index] : sheet["frameIndex"].items()) {
      const Coverage c = coverage(image.get(), sheet["frames"][index.get<int>() - 1]);
      if (!blank.count(frame)) {
        EXPECT_GT(c.visible, 0) << frame << " is empty";
      }
      // 0.8 means the darkest channel averages above 204 of 255. Pure white scores 1, while a
      // bright yellow such as (255, 230, 51) scores only 0.2, so a strong colour fails even though
      // it looks light.
      if (tinted.count(frame)) {
        EXPECT_GT(c.lightness, 0.8) << frame << " is too dark to tint";
      }
    }
  }
}

// Art that spins, flaps or grows must sit wholly inside its frame: where a drawing reaches
// the frame's edge it is cut off flat, which shows as a straight notch in a round thing.
TEST_F(SpriteSheets, RoundAndMovingArtIsNotCutByItsFrame) {
  // Holds bare pointers, so the strings behind them must outlive the list of cases. For the
  // literals that is a given; the splat names need splatFrames.
  struct Case {
    const char* sheet;
    const char* frame;
  };
  std::vector<Case> cases = {
      {"uI", "halo"}, {"uI", "wingFrame01"}, {"uI", "wingFrame02"}, {"uI", "wingFrame03"},
      {"game", "mulperLayer01"}, {"game", "mulperLayer02"}, {"game", "mulperLayer02V2"},
      {"game", "mulperLayer02Rag"}, {"game", "mulperLayer03Level01"},
      {"game", "mulperLayer03Level02"},
  };
  // Every stage of the growing splats, drips and specks included.
  std::vector<std::string> splatFrames;
  for (int v = 1; v <= 3; ++v)
    for (int f = 0; f <= 18; ++f) splatFrames.push_back("shareSplat0" + std::to_string(v) + "_000" + two(f));
  // Pointers are taken only once splatFrames is complete. Taking them while it still grows would
  // leave them dangling, because a vector moves its strings when it reallocates. For the same
  // reason splatFrames must not be touched after this.
  for (const std::string& frame : splatFrames) cases.push_back({"splats", frame.c_str()});
  std::map<std::string, SheetSurface> images;
  for (const Case& c : cases) {
    ASSERT_TRUE(sheets_.count(c.sheet)) << c.sheet;
    const json& sheet = sheets_[c.sheet];
    ASSERT_TRUE(sheet["frameIndex"].contains(c.frame)) << c.frame;
    // Looking up a new key creates an empty pointer, which the next line fills. The 67 cases thus
    // load just three images.
    SheetSurface& image = images[c.sheet];
    if (!image) image = loadSheetRgba(dir_ / (std::string(c.sheet) + ".png"));
    ASSERT_TRUE(image) << c.sheet;
    const json& r = sheet["frames"][sheet["frameIndex"][c.frame].get<int>() - 1];
    const int x0 = r["x"], y0 = r["y"], w = r["width"], h = r["height"];
    // Counts edge pixels with alpha above 16, so a barely visible fringe on the border is
    // tolerated.
    int touching = 0;
    for (int x = x0; x < x0 + w; ++x)
      touching += (sheetPixel(image.get(), x, y0)[3] > 16) + (sheetPixel(image.get(), x, y0 + h - 1)[3] > 16);
    // Leaves out the first and last row, whose pixels were counted above, so corners aren't
    // counted twice. A frame of 4 by 3 has 2 * 4 + 2 * 1 = 10 edge pixels.
    for (int y = y0 + 1; y < y0 + h - 1; ++y)
      touching += (sheetPixel(image.get(), x0, y)[3] > 16) + (sheetPixel(image.get(), x0 + w - 1, y)[3] > 16);
    EXPECT_EQ(touching, 0) << c.frame << ": art reaches the frame's edge";
  }
}

TEST_F(SpriteSheets, NothingIsDrawnOutsideTheFrames) {
  for (const auto& [name, sheet] : sheets_) {
    SheetSurface image = loadSheetRgba(folderOf(name) / (name + ".png"));
    ASSERT_TRUE(image) << name;
    // One flag per pixel, row after row. The cast comes before the multiplication so that the
    // product is worked out in size_t and not in int.
    std::vector<char> inside(static_cast<size_t>(image->w) * image->h, 0);
    // Marks what the frames cover. The bounds in the loops stop at the image's own size, because a
    // description larger than its image would otherwise write past the end of the flags.
    for (const json& r : sheet["frames"])
      for (int y = r["y"].get<int>(); y < r["y"].get<int>() + r["height"].get<int>() && y < image->h; ++y)
        for (int x = r["x"].get<int>(); x < r["x"].get<int>() + r["width"].get<int>() && x < image->w; ++x)
          inside[static_cast<size_t>(y) * image->w + x] = 1;
    int stray = 0;
    // Stricter than the other pixel tests: outside the frames any alpha above zero counts, however
    // faint.
    for (int y = 0; y < image->h; ++y)
      for (int x = 0; x < image->w; ++x)
        if (!inside[static_cast<size_t>(y) * image->w + x] && sheetPixel(image.get(), x, y)[3] != 0) ++stray;
    EXPECT_EQ(stray, 0) << name << ": pixels drawn in the padding";
  }
}

TEST_F(SpriteSheets, EveryCharacterHasAWhiteSilhouette) {
  if (!sheets_.count("objects") || !sheets_.count("objectsWhite"))
    GTEST_SKIP() << "character sheets not generated";
  const json& objects = sheets_["objects"]["frameIndex"];
  const json& white = sheets_["objectsWhite"]["frameIndex"];
  // With equal sizes and a match in both directions, the two sheets pair up exactly: a frame "x"
  // needs "xWhite", and the other way round.
  EXPECT_EQ(objects.size(), white.size());
  for (const auto& [frame, index] : objects.items())
    EXPECT_TRUE(white.contains(frame + "White")) << frame;
  for (const auto& [frame, index] : white.items()) {
    // Must be fatal and come first: the sizes are unsigned, so with a shorter name size() - 5
    // would wrap to a huge number. It also turns away a name that is nothing but the ending.
    ASSERT_GT(frame.size(), 5u) << frame;
    // Cuts off the five letters of "White": a name of 8 letters keeps its first 3 here, and its
    // last 5 are compared on the next line.
    const std::string plain = frame.substr(0, frame.size() - 5);
    EXPECT_EQ(frame.substr(frame.size() - 5), "White") << frame;
    EXPECT_TRUE(objects.contains(plain)) << frame;
  }
}

}  // namespace
