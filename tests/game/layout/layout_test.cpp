// Every screen a player meets, on a small, a common and a tall phone, in English and German:
// each text that shows lies inside the screen and under no control drawn in front of it. The
// display tree knows every bound; a picture of each screen is left in layout/ for a person to
// look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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
    dataDir_ = std::filesystem::temp_directory_path() / ("quorvel-layout-" + name(GetParam()));
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    shots_ = std::filesystem::current_path() / "layout";
    std::filesystem::create_directories(shots_);
    qv::test::HarnessOptions o;
    o.pixelWidth = GetParam().w;
    o.pixelHeight = GetParam().h;
    o.dataDir = dataDir_.string();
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
    if (auto* sp = dynamic_cast<const qv::Sprite*>(&o); sp && sp->frameName() == "textContainer")
      boxes_.push_back({sp, "message box", sp->contentBounds(), mine, screen});
    // An opaque panel (a list's fixed band): what lies wholly behind it is not seen.
    if (auto* r = dynamic_cast<const qv::RectShape*>(&o); r && r->tint().a >= 0.99f && o.alpha() >= 0.99)
      covers.push_back({r, r->name, r->contentBounds(), mine, screen});
    if (auto* g = dynamic_cast<const qv::Group*>(&o))
      for (const auto& c : g->children()) collect(*c, screen, texts, controls, covers, order);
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

  // Checks the screen as drawn now and leaves its picture.
  void check(const std::string& screen) {
    SCOPED_TRACE(screen);
    h().shot((shots_ / (name(GetParam()) + "_" + screen + ".png")).string());
    std::vector<Drawn> texts, controls, covers;
    boxes_.clear();
    int order = 0;
    open_ = app().openScreens();
    collect(h().engine().stage(), nullptr, texts, controls, covers, order);
    auto hidden = [&](const Drawn& t) {
      for (const Drawn& c : covers)
        if (c.order > t.order && c.box.x <= t.box.x && c.box.y <= t.box.y &&
            c.box.x + c.box.w >= t.box.x + t.box.w && c.box.y + c.box.h >= t.box.y + t.box.h)
          return true;
      return false;
    };
    const Env& env = app().env;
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
      for (const Drawn& c : controls) {
        // A control of another screen lies over the whole of that screen, not over one text.
        if (c.order < t.order || c.screen != t.screen || inside(t.object, c.object)) continue;
        qv::Rect a = t.box, b = c.box;
        a.x += 1, a.y += 1, a.w -= 2, a.h -= 2;  // touching edges are not covering
        if (a.intersects(b)) faults.push_back(t.what + " " + str(t.box) + " lies under the " + c.what + " " + str(c.box));
      }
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
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << screen << " at " << name(GetParam()) << ":" << all;
    ++checked_;
  }

  int checked_ = 0;
  std::vector<std::string> open_;
  std::vector<Drawn> boxes_;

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

INSTANTIATE_TEST_SUITE_P(Phones, Layout,
                         ::testing::Values(Device{320, 480, "en"}, Device{640, 960, "en"}, Device{640, 1138, "en"},
                                           Device{320, 480, "de"}, Device{640, 960, "de"}, Device{640, 1138, "de"}),
                         [](const ::testing::TestParamInfo<Device>& i) { return name(i.param); });

}  // namespace
}  // namespace quorvel::test
