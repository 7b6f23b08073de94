/*
 * Puts one scene on screen that tries out the engine: text, shapes, an image sheet, animation,
 * transitions, timers, touch and the back key. DemoGame::start() registers a factory for the scene
 * and goes to it; DemoScene::create() then builds the picture and leaves callbacks to keep it
 * moving. The callbacks reach their display objects through weak pointers, so they do not keep
 * them alive. Taps are counted by the game, outside the scene, and stop() removes the scenes
 * before letting go of the engine.
 */
#include "engine/runner/DemoGame.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/CircleShape.h"
#include "engine/display/Display.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/LineShape.h"
#include "engine/display/RectShape.h"
#include "engine/display/SdlHandles.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "engine/runner/Engine.h"
#include "engine/scene/SceneManager.h"

namespace qv {

namespace {

constexpr int kFrame = 32;  // fallback frame size, 1x pixels

// An installed sheet: the splash logo when there is one, else the first by name. Null when
// nothing is installed (the drawn sheet is used then).
std::shared_ptr<ImageSheet> findInstalledSheet(Engine& engine) {
  namespace fs = std::filesystem;
  const std::string& root = engine.options().assetRoot;
  if (root.empty()) return nullptr;
  std::error_code ec;
  fs::path dir = fs::path(root) / "sprites";
  if (!fs::is_directory(dir, ec)) return nullptr;
  std::vector<std::string> candidates;
  // A failed increment ends the walk and keeps what was found so far; the error_code overloads
  // report file system trouble without throwing.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    // Base sheets only: the display picks the @2x and @4x variants itself.
    if (p.extension() != ".json" || p.stem().string().find('@') != std::string::npos) continue;
    fs::path png = p;
    png.replace_extension(".png");
    if (fs::exists(png, ec)) candidates.push_back(fs::relative(png, root, ec).generic_string());
  }
  // Directory order is unspecified, so sorting makes the choice the same on every run.
  std::sort(candidates.begin(), candidates.end());
  auto splash = std::find(candidates.begin(), candidates.end(), "sprites/splash/kestrowSplash.png");
  // The rotation moves the splash to the front and keeps the rest in order: a, b, splash, c
  // becomes splash, a, b, c.
  if (splash != candidates.end()) std::rotate(candidates.begin(), splash, splash + 1);
  for (const auto& c : candidates)
    if (auto sheet = engine.display().loadImageSheet(c)) return sheet;
  return nullptr;
}

class DemoScene : public Scene {
 public:
  DemoScene(Engine& engine, DemoGame& game) : engine_(engine), game_(game) {}

 protected:
  void create(Group& view) override;
  void destroy(Group&) override {
    // The listener captures this, so it must not outlast the scene. An id of 0 means create() has
    // not added one.
    if (backKey_) engine_.input().removeKeyListener(backKey_);
  }

 private:
  void addSprites(Group& view, double cx, double cy);
  void addButton(Group& view, double cx, double cy);
  void bounce(const std::shared_ptr<DisplayObject>& ball, double from, double to);

  Engine& engine_;
  DemoGame& game_;
  Input::Id backKey_ = 0;
};

void DemoScene::create(Group& view) {
  const ContentArea& a = engine_.area();
  double cx = a.width / 2.0, cy = a.height / 2.0;

  auto sky = newRect(a.visibleWidth, a.visibleHeight);
  sky->setPosition(cx, cy);
  sky->setGradient({0.55f, 0.78f, 0.95f, 1.f}, {0.98f, 0.93f, 0.80f, 1.f});
  view.insert(sky);

  auto title = engine_.display().newText({"Quorvel engine", "CuteHandWriting", 28, 0, TextAlign::Center,
                                          {0.15f, 0.15f, 0.3f, 1.f}});
  title->name = "demoTitle";
  title->setPosition(cx, a.screenOriginY + 40);
  view.insert(title);

  auto clock = engine_.display().newText({engine_.device().localTimeText(), "CuteHandWriting", 14, 0,
                                          TextAlign::Center, {0.2f, 0.2f, 0.2f, 1.f}});
  clock->name = "demoClock";
  clock->setPosition(cx, a.screenOriginY + 72);
  view.insert(clock);
  std::weak_ptr<Text> clockRef = clock;
  engine_.timers().after(clock, 1000, [this, clockRef] {
    if (auto c = clockRef.lock()) c->setText(engine_.device().localTimeText());
  }, Timers::kForever);

  // Runs to both screen edges: with a width of 320 and an origin of -20 it goes from -20 to 340.
  auto ground = newLine(a.screenOriginX, cy + 150, a.width - a.screenOriginX, cy + 150);
  ground->setWidth(3);
  ground->setTint({0.3f, 0.45f, 0.2f, 1.f});
  view.insert(ground);

  addSprites(view, cx, cy);

  auto ball = newCircle(18);
  ball->name = "demoBall";
  ball->setFillColor(0.9f, 0.3f, 0.25f);
  ball->setStroke(2, {0.4f, 0.1f, 0.1f, 1.f});
  // The ground is at cy + 150 and the radius is 18, so a centre at cy + 132 rests the ball on the
  // line.
  ball->setPosition(cx - 100, cy + 132);
  view.insert(ball);
  bounce(ball, cx - 100, cx + 100);

  addButton(view, cx, cy + 200);

  backKey_ = engine_.input().addKeyListener([this](const KeyEvent& e) {
    if (e.keyName != "back" || e.phase != KeyPhase::Down) return false;
    engine_.log().write("Back key: leaving the demo");
    engine_.requestQuit();
    return true;
  });
}

void DemoScene::addSprites(Group& view, double cx, double cy) {
  auto sheet = findInstalledSheet(engine_);
  if (!sheet) sheet = DemoGame::makeFallbackSheet(engine_);
  if (!sheet) return;  // logged by the display
  // Frames of any size are fitted into boxes of these sizes (content units).
  auto fit = [](const DisplayObject& o, double box) {
    Rect b = o.localBounds();
    // The longer side decides, so the whole frame fits undistorted: bounds of 32 by 32 in a box of
    // 70 give 70 / 32 = 2.1875. Empty bounds give 1.0 and avoid a division by zero.
    double side = std::max(b.w, b.h);
    return side > 0 ? box / side : 1.0;
  };
  auto still = newSprite(sheet, 1);
  still->name = "demoStill";
  still->setPosition(cx - 80, cy - 40);
  still->setScale(fit(*still, 70));
  view.insert(still);

  AnimationOptions anim;
  for (int i = 1; i <= std::min(sheet->frameCount(), 8); ++i) anim.frames.push_back(i);
  anim.timeMs = 600;
  auto spinner = newAnimation(sheet, anim);
  spinner->name = "demoAnimation";
  spinner->setPosition(cx + 60, cy - 40);
  const double spinnerScale = fit(*spinner, 110);
  spinner->setScale(spinnerScale);
  spinner->play();
  view.insert(spinner);

  // A frame listener turns the still one, a transition pulses the animated one.
  engine_.frameListeners().add(still, [s = std::weak_ptr<Sprite>(still)](double) {
    // Turns by a fixed 2 degrees a call, so the speed follows the frame rate: 120 degrees a second
    // at 60 frames.
    if (auto p = s.lock()) p->rotate(2);
  });
  // The target is worked out from the fitted scale: bounds 32 wide give 110 / 32 = 3.4375 and a
  // pulse up to 4.125.
  engine_.transitions().to(spinner, {.xScale = spinnerScale * 1.2, .yScale = spinnerScale * 1.2},
                           {.timeMs = 800, .easing = Easing::InOutQuad});
}

// Each finished run starts the next one with the ends swapped, so the ball goes back and forth
// until it is gone. from plays no part in the current run; it is kept as the next target.
void DemoScene::bounce(const std::shared_ptr<DisplayObject>& ball, double from, double to) {
  std::weak_ptr<DisplayObject> weak = ball;
  engine_.transitions().to(ball, {.x = to},
                           {.timeMs = 1500, .easing = Easing::OutBounce,
                            .onComplete = [this, weak, from, to] {
                              if (auto b = weak.lock()) bounce(b, to, from);
                            }});
}

void DemoScene::addButton(Group& view, double cx, double cy) {
  auto button = std::make_shared<Group>();
  button->name = "demoButton";
  button->setPosition(cx, cy);
  auto face = newRect(160, 48);
  face->name = "demoButtonFace";
  face->setFillColor(0.25f, 0.55f, 0.3f);
  face->setStroke(2, {0.1f, 0.25f, 0.1f, 1.f});
  button->insert(face);
  auto label = engine_.display().newText({"Tap me: 0", "CuteHandWriting", 20, 0, TextAlign::Center,
                                          {1.f, 1.f, 1.f, 1.f}});
  label->name = "demoButtonLabel";
  button->insert(label);
  view.insert(button);

  std::weak_ptr<RectShape> faceRef = face;
  std::weak_ptr<Text> labelRef = label;
  // The face owns this handler, so capturing the face itself by shared_ptr would form a cycle that
  // keeps it from being freed.
  face->setTouchHandler([this, faceRef, labelRef](TouchEvent& e) {
    auto f = faceRef.lock();
    if (!f) return false;
    if (e.phase == TouchPhase::Began) {
      engine_.input().setFocus(f, e.id);
      f->setFillColor(0.15f, 0.4f, 0.2f);
    } else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
      // Undoes what Began did, for a cancelled touch too; otherwise the button would stay dark and
      // keep the focus.
      engine_.input().releaseFocus(e.id);
      f->setFillColor(0.25f, 0.55f, 0.3f);
      // A tap counts only when the finger lifts over the face; sliding off first or a cancelled
      // touch counts nothing.
      if (e.phase == TouchPhase::Ended && f->hitTest({e.x, e.y})) {
        int taps = game_.countTap();
        if (auto l = labelRef.lock()) l->setText("Tap me: " + std::to_string(taps));
        engine_.log().write("Demo button tapped");
        engine_.transitions().from(f, {.xScale = 1.2, .yScale = 1.2},
                                   {.timeMs = 250, .easing = Easing::OutQuad});
      }
    }
    return true;
  });
}

}  // namespace

std::shared_ptr<ImageSheet> DemoGame::makeFallbackSheet(Engine& engine) {
  namespace fs = std::filesystem;
  const int frames = 4;
  SurfaceHandle surface{SDL_CreateRGBSurfaceWithFormat(0, kFrame * frames, kFrame, 32,
                                                      SDL_PIXELFORMAT_RGBA32)};
  SDL_Surface* s = surface.get();
  if (!s) {
    engine.log().write(std::string("Demo sheet: ") + SDL_GetError());
    return nullptr;
  }
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  SheetDescription desc;
  desc.sheetContentWidth = kFrame * frames;
  desc.sheetContentHeight = kFrame;
  for (int f = 0; f < frames; ++f) {
    // A yellow disc with a dark spoke a quarter turn further each frame.
    double angle = f * M_PI / 2.0;
    for (int y = 0; y < kFrame; ++y)
      for (int x = 0; x < kFrame; ++x) {
        // Distances are taken from pixel centres, so x from 0 to 31 gives dx from -15.5 to 15.5
        // and the disc is symmetric.
        double dx = x + 0.5 - kFrame / 2.0, dy = y + 0.5 - kFrame / 2.0;
        double r = std::hypot(dx, dy);
        // Pixels farther than 15 from the centre stay transparent, which keeps an empty edge
        // between neighbouring frames.
        if (r > kFrame / 2.0 - 1) continue;
        // Turns the pixel into the spoke's own axes. In frame 0 along is dx and across is dy, so
        // the spoke points right and is 6 pixels wide; in frame 1 it points down.
        double along = dx * std::cos(angle) + dy * std::sin(angle);
        double across = -dx * std::sin(angle) + dy * std::cos(angle);
        bool spoke = along > 0 && std::abs(across) < 3;
        Uint32 c = spoke ? SDL_MapRGBA(s->format, 90, 40, 20, 255)
                         : SDL_MapRGBA(s->format, 250, 200, 60, 255);
        SDL_Rect px{f * kFrame + x, y, 1, 1};
        SDL_FillRect(s, &px, c);
      }
    desc.frames.push_back({f * kFrame, 0, kFrame, kFrame});
    desc.frameIndex["demo" + std::to_string(f + 1)] = f + 1;
  }
  // Written into a private folder of its own (mode 0700), so no one else can plant a file
  // or link under the name; both go once the texture is in memory.
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "quorvel-demo-XXXXXX").string();
  // mkdtemp() replaces the X characters in place, so pattern names the new folder afterwards.
  if (!mkdtemp(pattern.data())) {
    engine.log().write("Demo sheet: no temporary folder");
    return nullptr;
  }
  fs::path folder = pattern, tmp = folder / "demo.png";
  int saved = IMG_SavePNG(s, tmp.string().c_str());
  // s points at this surface and must not be used from here on.
  surface.reset();
  std::shared_ptr<ImageSheet> sheet;
  if (saved == 0) sheet = engine.display().loadImageSheet(tmp.string(), desc);
  else engine.log().write("Demo sheet: cannot write " + tmp.string());
  // Reached whether or not saving and loading worked, so a failure clears up the folder too and
  // then returns a null sheet.
  fs::remove_all(folder, ec);
  return sheet;
}

void DemoGame::start(Engine& engine) {
  engine_ = &engine;
  // The factory refers to both the game and the engine, so both have to outlive its registration.
  engine.scenes().registerScene("demo", [this, &engine] {
    return std::make_unique<DemoScene>(engine, *this);
  });
  engine.scenes().gotoScene("demo");
}

void DemoGame::addState(nlohmann::json& state) {
  state["demo"] = {{"taps", taps_}};
}

void DemoGame::stop(Engine& engine) {
  engine.scenes().removeAll();
  engine_ = nullptr;
}

}  // namespace qv
