// Every screen a player meets, on a small, a common and a tall phone, in English and German:
// each text that shows lies inside the screen and under no control drawn in front of it. The
// display tree knows every bound; a picture of each screen is left in layout/ for a person to
// look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/device/Device.h"
#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/RectShape.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "engine/scene/SceneManager.h"
#include "game/app/QuorvelGame.h"
#include "game/characters/CharacterBody.h"
#include "game/gameplay/Gameplay.h"
#include "game/screens/Button.h"
#include "game/screens/CharacterIcon.h"
#include "game/screens/CharacterSelect.h"
#include "game/screens/UnlockReveal.h"
#include "game/screens/GameOver.h"
#include "game/screens/LetteredArt.h"
#include "game/screens/ScoreBoard.h"
#include "game/screens/SecretSplash.h"
#include "game/state/GameVars.h"
#include "tests/support/Harness.h"

namespace quorvel::test {
namespace {

struct Device {
  int w, h;
  const char* language;
};

std::string name(const Device& d) { return std::to_string(d.w) + "x" + std::to_string(d.h) + "_" + d.language; }

// A text as drawn: its glyphs' box in content units, and where it comes in the drawing order.
struct Drawn {
  const qv::DisplayObject* object;
  std::string what;
  qv::Rect box;
  int order;
  const qv::DisplayObject* screen;  // the open screen it belongs to; null: the play field's
};

class Layout : public ::testing::TestWithParam<Device> {
 protected:
  void SetUp() override {
    if (qv::test::shareDir().empty() ||
        !std::filesystem::exists(qv::test::shareDir() + "/data/series01.json"))
      GTEST_SKIP() << "no generated assets";
    // Both layout tests run each size at once under ctest: each process has a folder of its own.
    dataDir_ = std::filesystem::temp_directory_path() /
               ("quorvel-layout-" + name(GetParam()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    shots_ = std::filesystem::current_path() / "layout";
    std::filesystem::create_directories(shots_);
    qv::test::HarnessOptions o;
    o.pixelWidth = GetParam().w;
    o.pixelHeight = GetParam().h;
    o.dataDir = dataDir_.string();
    o.platform = platform();
    harness_ = std::make_unique<qv::test::Harness>(o);
    harness_->engine().device().setLanguage(GetParam().language);
    AppConfig config;
    config.shareDir = qv::test::shareDir();
    config.documentsDir = dataDir_.string();
    game_ = std::make_unique<QuorvelGame>(config);
    harness_->startGame(game_.get());
  }
  void TearDown() override {
    harness_.reset();
    game_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  virtual qv::PlatformKind platform() const { return qv::PlatformKind::Desktop; }
  qv::test::Harness& h() { return *harness_; }
  App& app() { return *game_->app(); }
  Gameplay& game() { return *static_cast<Gameplay*>(h().engine().scenes().current()); }
  bool screenOpen(const std::string& s) {
    auto open = app().openScreens();
    return std::find(open.begin(), open.end(), s) != open.end();
  }
  template <class F>
  bool until(F condition, double ms) {
    for (int f = 0; f < ms / 16 && !condition(); ++f) h().frames(1);
    return condition();
  }

  // The box of the glyphs: a wrapped text that fits on one line is only as wide as its line.
  qv::Rect inkBox(const qv::Text& t) {
    qv::Rect local = t.localBounds();
    qv::TextOptions o;
    o.text = t.text();
    o.font = t.font();
    o.fontSize = t.fontSize();
    qv::Text line(o, h().engine().display().fontsPtr());
    const double lineW = line.width();
    if (lineW < local.w && line.height() * 1.5 > local.h) {
      if (t.align() == qv::TextAlign::Center) local.x += (local.w - lineW) / 2;
      else if (t.align() == qv::TextAlign::Right) local.x += local.w - lineW;
      local.w = lineW;
    }
    return toContent(t, local);
  }
  static qv::Rect toContent(const qv::DisplayObject& o, const qv::Rect& r) {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (qv::Vec2 p : {qv::Vec2{r.x, r.y}, qv::Vec2{r.x + r.w, r.y}, qv::Vec2{r.x, r.y + r.h}, qv::Vec2{r.x + r.w, r.y + r.h}}) {
      const qv::Vec2 c = o.localToContent(p);
      x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }

  void collect(const qv::DisplayObject& o, const qv::DisplayObject* screen, std::vector<Drawn>& texts,
               std::vector<Drawn>& controls, std::vector<Drawn>& covers, int& order) {
    if (!o.isVisible() || o.alpha() <= 0.01 || o.isRemoved()) return;
    const int mine = order++;
    if (std::find(open_.begin(), open_.end(), o.name) != open_.end()) screen = &o;
    if (auto* t = dynamic_cast<const qv::Text*>(&o)) {
      if (!t->text().empty() && t->fontSize() > 0)
        texts.push_back({t, "\"" + t->text() + "\"", inkBox(*t), mine, screen});
      return;
    }
    if (auto* b = dynamic_cast<const Button*>(&o)) {
      const qv::DisplayObject& target = b->sprite() ? static_cast<const qv::DisplayObject&>(*b->sprite())
                                                    : static_cast<const qv::DisplayObject&>(*b);
      controls.push_back({b, "button " + (b->name.empty() ? std::string("?") : b->name), target.contentBounds(), mine, screen});
    }
    if (auto* sp = dynamic_cast<const qv::Sprite*>(&o)) {
      if (sp->frameName() == "textContainer" || sp->frameName() == "newMulpableContainer")
        boxes_.push_back({sp, "frame " + sp->frameName(), sp->contentBounds(), mine, screen});
      // A marker drawn round a thing: it must leave every text clear, in front or behind.
      if (sp->frameName() == "select") marks_.push_back({sp, "selection marker", sp->contentBounds(), mine, screen});
    }
    // Art no control may lie on.
    if (o.name == "logo") art_.push_back({&o, "logo", o.contentBounds(), mine, screen});
    // A character icon of a list shows whole or not at all under the list's band.
    if (dynamic_cast<const CharacterIcon*>(&o) && o.parent() && o.parent()->parent() && o.parent()->parent()->name == "selectList")
      if (auto box = shownBounds(o)) icons_.push_back({&o, "icon " + o.name, *box, mine, screen});
    // An opaque panel (a list's fixed band): what lies wholly behind it is not seen.
    if (auto* r = dynamic_cast<const qv::RectShape*>(&o); r && r->tint().a >= 0.99f && o.alpha() >= 0.99)
      covers.push_back({r, r->name, r->contentBounds(), mine, screen});
    if (auto* g = dynamic_cast<const qv::Group*>(&o))
      for (const auto& c : g->children()) collect(*c, screen, texts, controls, covers, order);
  }

  // The box of what is drawn of an object: its shown leaves, not its faded or hidden parts.
  static std::optional<qv::Rect> shownBounds(const qv::DisplayObject& o) {
    if (!o.isVisible() || o.alpha() <= 0.01 || o.isRemoved()) return std::nullopt;
    const auto* g = dynamic_cast<const qv::Group*>(&o);
    if (!g) return o.contentBounds();
    std::optional<qv::Rect> all;
    for (const auto& c : g->children())
      if (auto b = shownBounds(*c)) {
        if (!all) {
          all = *b;
          continue;
        }
        const double x1 = std::max(all->x + all->w, b->x + b->w), y1 = std::max(all->y + all->h, b->y + b->h);
        all->x = std::min(all->x, b->x), all->y = std::min(all->y, b->y);
        all->w = x1 - all->x, all->h = y1 - all->y;
      }
    return all;
  }
  static std::string str(const qv::Rect& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << " " << r.w << "x" << r.h << ")";
    return s.str();
  }
  static bool inside(const qv::DisplayObject* o, const qv::DisplayObject* ancestor) {
    for (const qv::DisplayObject* p = o; p; p = p->parent())
      if (p == ancestor) return true;
    return false;
  }

  // WCAG's relative luminance and contrast ratio.
  static double luminance(double r, double g, double b) {
    auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  }
  static double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

  // The words of a screen against what is drawn round them: the ring from 3 to 5 units outside
  // each text's glyphs is read from the picture, and its middle luminance (a few glyphs or a
  // rule in the ring do not count) must differ from the text's colour by 4.5 to 1 for small
  // words, 3 to 1 from 24 units up.
  std::vector<std::string> illegible(const std::vector<Drawn>& texts, const std::string& screen, const std::string& over) {
    std::vector<std::string> faults;
    qv::SurfaceHandle shot = h().engine().display().windowPixels();
    if (!shot) return {"no picture of the window"};
    const Env& env = app().env;
    const double k = shot->w / env.W;
    for (const Drawn& t : texts) {
      if (!t.screen || t.screen->name != screen) continue;
      const qv::Text& text = static_cast<const qv::Text&>(*t.object);
      bool ownArt = false;  // words written on their own art (the switch, the banners)
      for (const qv::DisplayObject* p = t.object; p && !ownArt; p = p->parent()) ownArt = dynamic_cast<const LetteredArt*>(p);
      if (ownArt) continue;
      std::vector<double> ring;
      for (double x = t.box.x - 5; x <= t.box.x + t.box.w + 5; x += 0.5)
        for (double y = t.box.y - 5; y <= t.box.y + t.box.h + 5; y += 0.5) {
          const bool inner = x > t.box.x - 3 && x < t.box.x + t.box.w + 3 && y > t.box.y - 3 && y < t.box.y + t.box.h + 3;
          const int px = static_cast<int>(x * k), py = static_cast<int>(y * k);
          if (inner || px < 0 || py < 0 || px >= shot->w || py >= shot->h) continue;
          const auto* p = static_cast<const Uint8*>(shot->pixels) + py * shot->pitch + shot->format->BytesPerPixel * px;
          Uint32 v = 0;
          std::memcpy(&v, p, shot->format->BytesPerPixel);
          Uint8 r, g, b;
          SDL_GetRGB(v, shot->format, &r, &g, &b);
          ring.push_back(luminance(r / 255.0, g / 255.0, b / 255.0));
        }
      if (ring.empty()) continue;
      std::nth_element(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(ring.size() / 2), ring.end());
      const double around = ring[ring.size() / 2];
      const qv::Color c = text.tint();
      const double ratio = contrast(luminance(c.r, c.g, c.b), around);
      const double wanted = text.fontSize() >= 24 ? 3.0 : 4.5;
      if (ratio < wanted) {
        std::ostringstream m;
        m << t.what << " " << str(t.box) << " over " << over << ": contrast " << ratio << " to 1, under " << wanted;
        faults.push_back(m.str());
      }
    }
    return faults;
  }

  // Checks the screen as drawn now and leaves its picture. With curtains, the panel of that
  // screen is also read over a full curtain of each colour.
  struct Curtain {
    const char* name;
    qv::Color colour;
  };
  void check(const std::string& screen, const std::vector<Curtain>& curtains = {}) {
    SCOPED_TRACE(screen);
    h().shot((shots_ / (name(GetParam()) + "_" + screen + ".png")).string());
    std::vector<Drawn> texts, controls, covers;
    boxes_.clear(), marks_.clear(), art_.clear(), icons_.clear();
    int order = 0;
    open_ = app().openScreens();
    collect(h().engine().stage(), nullptr, texts, controls, covers, order);
    const Env& env = app().env;
    auto onScreen = [&](qv::Rect r) {  // the part of a box on the screen
      const double x1 = std::min(r.x + r.w, env.W), y1 = std::min(r.y + r.h, env.H);
      r.x = std::max(r.x, 0.0), r.y = std::max(r.y, 0.0);
      r.w = x1 - r.x, r.h = y1 - r.y;
      return r;
    };
    auto hidden = [&](const Drawn& t) {
      const qv::Rect b = onScreen(t.box);
      for (const Drawn& c : covers)
        if (c.order > t.order && c.box.x <= b.x && c.box.y <= b.y && c.box.x + c.box.w >= b.x + b.w &&
            c.box.y + c.box.h >= b.y + b.h)
          return true;
      return false;
    };
    // Half under an opaque panel of its own screen drawn in front of it: cut.
    auto cutBy = [&](const Drawn& t) -> const Drawn* {
      for (const Drawn& c : covers) {
        qv::Rect a = onScreen(t.box);
        a.x += 1, a.y += 1, a.w -= 2, a.h -= 2;
        if (c.order > t.order && c.screen == t.screen && a.intersects(c.box)) return &c;
      }
      return nullptr;
    };
    constexpr double kSlack = 0.5;  // content units of antialiasing
    std::vector<std::string> faults;
    for (const Drawn& t : texts) {
      // Wholly off the screen (a list scrolled past it): not shown, nothing to read.
      if (t.box.x + t.box.w <= 0 || t.box.y + t.box.h <= 0 || t.box.x >= env.W || t.box.y >= env.H) continue;
      if (hidden(t)) continue;
      // A rule of dashes drawn as text runs from edge to edge on purpose.
      const qv::Text& text = static_cast<const qv::Text&>(*t.object);
      const bool rule = text.text().rfind("- - -", 0) == 0;
      // A scrolling list runs on past the top and bottom edges; across the sides it must not.
      bool scrolls = false;
      for (const qv::DisplayObject* p = t.object; p && !scrolls; p = p->parent()) scrolls = p->name == "selectList";
      const bool acrossSide = t.box.x < -kSlack || t.box.x + t.box.w > env.W + kSlack;
      const bool acrossEnd = t.box.y < -kSlack || t.box.y + t.box.h > env.H + kSlack;
      if (!rule && (acrossSide || (acrossEnd && !scrolls)))
        faults.push_back(t.what + " " + str(t.box) + " reaches past the screen");
      if (const Drawn* c = cutBy(t)) faults.push_back(t.what + " " + str(t.box) + " is cut by " + c->what + " " + str(c->box));
      for (const Drawn& m : marks_) {
        if (m.screen != t.screen) continue;
        qv::Rect a = t.box;
        a.x += 1, a.y += 1, a.w -= 2, a.h -= 2;
        if (a.intersects(m.box)) faults.push_back(t.what + " " + str(t.box) + " lies under the " + m.what + " " + str(m.box));
      }
      // A text inside a frame stays wholly within the frame's border.
      for (const Drawn& b : boxes_) {
        const double cx = t.box.x + t.box.w / 2, cy = t.box.y + t.box.h / 2;
        if (b.screen != t.screen || cx < b.box.x || cx > b.box.x + b.box.w || cy < b.box.y || cy > b.box.y + b.box.h) continue;
        constexpr double kBorder = 8;
        if (t.box.x < b.box.x + kBorder || t.box.y < b.box.y + kBorder || t.box.x + t.box.w > b.box.x + b.box.w - kBorder ||
            t.box.y + t.box.h > b.box.y + b.box.h - kBorder)
          faults.push_back(t.what + " " + str(t.box) + " runs into the border of its " + b.what + " " + str(b.box));
      }
      for (const Drawn& c : controls) {
        // A control of another screen lies over the whole of that screen, not over one text.
        if (c.order < t.order || c.screen != t.screen || inside(t.object, c.object)) continue;
        qv::Rect a = t.box, b = c.box;
        a.x += 1, a.y += 1, a.w -= 2, a.h -= 2;  // touching edges are not covering
        if (a.intersects(b)) faults.push_back(t.what + " " + str(t.box) + " lies under the " + c.what + " " + str(c.box));
      }
    }
    for (const Drawn& i : icons_) {
      if (i.box.y + i.box.h <= 0 || i.box.y >= env.H || hidden(i)) continue;
      if (const Drawn* c = cutBy(i)) faults.push_back(i.what + " " + str(i.box) + " is cut by " + c->what + " " + str(c->box));
    }
    for (const Drawn& a : art_)
      for (const Drawn& c : controls) {
        if (c.screen != a.screen) continue;
        qv::Rect b = c.box;
        b.x += 1, b.y += 1, b.w -= 2, b.h -= 2;
        if (b.intersects(a.box)) faults.push_back("the " + c.what + " " + str(c.box) + " lies on the " + a.what + " " + str(a.box));
      }
    // A control stands inside a message box or clear of it, never across its edge.
    for (const Drawn& c : controls)
      for (const Drawn& b : boxes_) {
        if (c.screen != b.screen) continue;
        qv::Rect a = c.box;
        a.x += 1, a.y += 1, a.w -= 2, a.h -= 2;
        const bool within = a.x >= b.box.x && a.y >= b.box.y && a.x + a.w <= b.box.x + b.box.w &&
                            a.y + a.h <= b.box.y + b.box.h;
        if (a.intersects(b.box) && !within)
          faults.push_back("the " + c.what + " " + str(c.box) + " lies across the edge of its " + b.what + " " + str(b.box));
      }
    for (const Curtain& c : curtains) {
      // The curtain at its end covers the screen: a sheet of its colour behind the panel.
      auto panel = std::dynamic_pointer_cast<qv::Group>(h().find("gameOver"));
      if (!panel) {
        faults.push_back("no game-over panel to read over a curtain");
        break;
      }
      auto sheet = qv::newRect(env.W * 3, env.H * 3);
      sheet->setFillColor(c.colour);
      panel->insert(0, sheet);
      h().frames(1);
      h().shot((shots_ / (name(GetParam()) + "_" + screen + "_" + c.name + ".png")).string());
      for (auto& f : illegible(texts, panel->name, c.name)) faults.push_back(f);
      sheet->removeSelf();
    }
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << screen << " at " << name(GetParam()) << ":" << all;
    ++checked_;
  }

  int checked_ = 0;
  std::vector<std::string> open_;
  std::vector<Drawn> boxes_, marks_, art_, icons_;

 private:
  std::filesystem::path dataDir_, shots_;
  std::unique_ptr<qv::test::Harness> harness_;
  std::unique_ptr<QuorvelGame> game_;
};

TEST_P(Layout, EveryTextShowsOnEveryScreen) {
  // The first launch: the starter pick, then the options over it.
  ASSERT_TRUE(until([&] { return screenOpen("starters"); }, 8000));
  h().advance(3000);
  check("starters");
  ASSERT_TRUE(h().tapFrame("buttonSettingsUp"));
  h().advance(1500);
  ASSERT_TRUE(screenOpen("options"));
  check("options");
  ASSERT_TRUE(h().tapFrame("buttonCloseUp"));
  h().advance(800);

  // A starter picked: the reload, the menu, the select revealing it.
  std::shared_ptr<CharacterIcon> icon;
  if (auto pick = std::dynamic_pointer_cast<qv::Group>(h().find("starters")))
    for (const auto& c : pick->children())
      if (auto i = std::dynamic_pointer_cast<CharacterIcon>(c); i && !icon) icon = i;
  ASSERT_TRUE(icon);
  h().tap(icon->x(), icon->y());
  h().advance(200);
  check("starterChosen");
  h().setting("totalPlays", "5");  // a player whose runs may be offered to keep going
  ASSERT_TRUE(h().tapFrame("buttonPlayUp"));
  auto select = [&]() -> CharacterSelect* {
    auto* g = dynamic_cast<Gameplay*>(h().engine().scenes().current());
    CharacterSelect* cs = g ? g->characterSelect() : nullptr;
    return cs && !cs->closed() ? cs : nullptr;
  };
  ASSERT_TRUE(until([&] { return select() && select()->reveal().phase() == UnlockReveal::Phase::Action; }, 5000));
  ASSERT_TRUE(until([&] { return select() && select()->reveal().phase() == UnlockReveal::Phase::Done; }, 12000));
  check("starterRevealed");
  ASSERT_TRUE(until([&] { return !select() && screenOpen("homeMenu"); }, 6000));
  h().advance(1500);
  check("homeMenu");
  ASSERT_TRUE(h().tapFrame("buttonBlankUp"));
  ASSERT_TRUE(until([&] { return select() && select()->loaded(); }, 4000));
  h().advance(1500);
  check("characterSelect");
  h().key("back");
  ASSERT_TRUE(until([&] { return screenOpen("homeMenu") && h().findFrame("buttonPlayUp"); }, 4000));
  h().advance(500);

  // A run: the tip, then a death offered to keep going, declined, and the game-over panel.
  ASSERT_TRUE(h().tapFrame("buttonPlayUp"));
  h().advance(2500);
  check("run");
  h().tap(app().env.C.x, 300);
  h().advance(300);
  app().gameVars.score = 60;
  ASSERT_TRUE(game().character());
  game().character()->killObject();
  h().advance(2500);
  if (screenOpen("continue")) {
    check("continue");
    ASSERT_TRUE(h().tapFrame("buttonNoUp"));
  }
  ASSERT_TRUE(until([&] { return game().gameOver() && game().gameOver()->phase() == GameOver::Phase::Buttons; }, 30000));
  h().advance(1500);
  check("gameOver");

  // The quick restart after it: Play, or the face that stands in for it once a medal is won.
  ASSERT_TRUE(h().tapFrame("buttonPlayUp") || h().tapFrame("buttonBlankLargeUp"));
  h().advance(1500);
  check("quickRestart");
  EXPECT_GE(checked_, 9);
}

// The friends' scores an iOS player's leaderboard gave: a friend far ahead with a long name.
class FriendsBoard : public ScoreBoard {
 public:
  void unlock(const std::string&, double) override {}
  void submitScore(const std::string&, long) override {}
  void openLeaderboard(const std::string&) override {}
  const FriendsEntry* friendsData(const std::string& scope) const override {
    auto it = friends.find(scope);
    return it == friends.end() ? nullptr : &it->second;
  }
  std::map<std::string, FriendsEntry> friends;
};

// The screens a first run does not meet: on iOS, a returning player's game-over panel with the
// friends' scale and a character won, read over curtains of three juices; the quick restart
// under the free-character offer; the secret splash; the select list at the end of each page.
class RareLayout : public Layout {
 protected:
  qv::PlatformKind platform() const override { return qv::PlatformKind::IOS; }
};

TEST_P(RareLayout, TheScreensOfLaterRunsShowWhole) {
  h().setting("hasPickedStarter", "true");
  h().setting("hadXmasSpecial", "true");
  auto board = std::make_unique<FriendsBoard>();
  board->friends["Today"] = {0, 0, {{"Maximilianus Wolfhart", 400}, {"Bo", 20}}};
  board->friends["AllTime"] = {0, 0, {{"Anastasia Longbottom", 300}, {"Ana", 40}}};
  app().scoreBoard = std::move(board);
  ASSERT_TRUE(until([&] { return screenOpen("homeMenu") && h().findFrame("buttonPlayUp"); }, 8000));
  h().advance(500);

  // The secret splash, its message popped in.
  auto splash = SecretSplash::create(app(), h().engine().stage(), [] {});
  h().advance(1200);
  check("secretSplash");
  if (auto g = h().find("newMulpable")) g->removeSelf();  // its leaving is not what is looked at here
  h().advance(100);

  // A run won a character: the panel ends with the face button and the message that says so.
  ASSERT_TRUE(h().tapFrame("buttonPlayUp"));
  h().advance(2500);
  h().tap(app().env.C.x, 300);
  h().advance(300);
  app().gameVars.score = 60;
  app().env.gameSettings.characterUnlocked = true;
  ASSERT_TRUE(game().character());
  game().character()->killObject();
  ASSERT_TRUE(until([&] { return game().gameOver() && game().gameOver()->phase() == GameOver::Phase::Buttons; }, 30000));
  h().advance(3500);  // the face button in and the message's blink over
  ASSERT_TRUE(game().gameOver()->unlockText()->isVisible());
  check("gameOverWon", {{"yellow", {1.f, 0.84f, 0.18f, 1.f}}, {"red", {0.78f, 0.06f, 0.1f, 1.f}},
                        {"green", {0.25f, 0.68f, 0.16f, 1.f}}});
  // The All-time view with its own scale.
  const qv::Vec2 toggle = game().gameOver()->scopeSwitch()->localToContent({0, 0});
  h().tap(toggle.x, toggle.y);
  h().advance(300);
  ASSERT_TRUE(game().gameOver()->allTimeView()->isVisible());
  check("gameOverAllTime");

  // The quick restart under the free-character offer: its close button is not left dead.
  app().env.gameSettings.characterUnlocked = false;
  app().gameVars.nextFreeCharacterPlay = 0;
  ASSERT_TRUE(h().tapFrame("buttonBlankLargeUp"));
  ASSERT_TRUE(until([&] { return screenOpen("adMulpable"); }, 3000));
  h().advance(500);
  check("quickRestartOffer");
  Gameplay* offered = &game();
  auto close = h().find("closeButton");
  ASSERT_TRUE(close);
  h().tap(34, 36);
  h().advance(300);
  EXPECT_EQ(&game(), offered) << "the scene was not reloaded";
  EXPECT_TRUE(screenOpen("adMulpable"));
  EXPECT_FALSE(close->isVisible()) << "a close button over the offer does nothing: it is not shown";
  ASSERT_TRUE(h().tapFrame("buttonNoUp"));
  h().advance(300);
  EXPECT_TRUE(close->isVisible()) << "the run the offer let start has its close button";
  h().tap(34, 36);
  ASSERT_TRUE(until([&] { return screenOpen("homeMenu") && h().findFrame("buttonBlankUp"); }, 3000));
  h().advance(500);

  // The select list at the end of each page.
  ASSERT_TRUE(h().tapFrame("buttonBlankUp"));
  auto* select = [&]() -> CharacterSelect* {
    auto* g = dynamic_cast<Gameplay*>(h().engine().scenes().current());
    return g ? g->characterSelect() : nullptr;
  }();
  ASSERT_TRUE(until([&] {
    auto* g = dynamic_cast<Gameplay*>(h().engine().scenes().current());
    select = g ? g->characterSelect() : nullptr;
    return select && select->loaded();
  }, 4000));
  h().advance(1000);
  for (int page = 1; page <= 3; ++page) {
    select->showPage(page, true);
    select->setScrollTarget(-1e6);
    h().advance(700);
    check("selectEnd" + std::to_string(page));
  }
  EXPECT_EQ(checked_, 7);
}

INSTANTIATE_TEST_SUITE_P(Phones, RareLayout,
                         ::testing::Values(Device{320, 480, "en"}, Device{640, 960, "en"}, Device{640, 1138, "en"},
                                           Device{320, 480, "de"}, Device{640, 960, "de"}, Device{640, 1138, "de"}),
                         [](const ::testing::TestParamInfo<Device>& i) { return name(i.param); });

INSTANTIATE_TEST_SUITE_P(Phones, Layout,
                         ::testing::Values(Device{320, 480, "en"}, Device{640, 960, "en"}, Device{640, 1138, "en"},
                                           Device{320, 480, "de"}, Device{640, 960, "de"}, Device{640, 1138, "de"}),
                         [](const ::testing::TestParamInfo<Device>& i) { return name(i.param); });

}  // namespace
}  // namespace quorvel::test
