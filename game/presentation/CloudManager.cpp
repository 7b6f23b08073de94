#include "game/presentation/CloudManager.h"

#include "engine/display/Sprite.h"
#include "game/app/App.h"
#include "game/presentation/SpriteManager.h"
#include "game/state/GameVars.h"

namespace quorvel {

namespace {

// The base clouds: scale, and position about the screen centre (x) and from the top (y).
struct BaseCloud {
  double scale, dx, y;
};
constexpr BaseCloud kBaseClouds[] = {
    {1.25, 100, -10}, {0.7, -100, 120}, {0.4, 150, 220}, {0.2, -20, 250}, {0.1, -120, 300}};

}  // namespace

CloudManager::CloudManager(App& app)
    : app_(app), colors_(app.engine.frameListeners(), app.engine.clock()) {}

CloudManager::~CloudManager() { destroy(); }

std::shared_ptr<qv::Group> CloudManager::create(const qv::Color& color) {
  destroy();
  group_ = std::make_shared<qv::Group>();
  group_->name = "clouds";
  const Env& env = app_.env;
  qv::Random& random = app_.engine.random();
  for (const auto& c : kBaseClouds) addCloud(c.scale, env.C.x + c.dx, c.y, color);
  // A copy of each, one screen width (and a little) to the right, a little up or down.
  for (const auto& c : kBaseClouds)
    addCloud(c.scale, env.C.x + c.dx + env.W + random.between(1, 150), c.y + random.between(-30, 30),
             color);

  driftListener_ = app_.engine.frameListeners().add(group_, [this](double) { drift(); });
  wrapTimer_ = app_.engine.timers().after(group_, kWrapCheckMs, [this] { wrapAround(); },
                                          qv::Timers::kForever);
  return group_;
}

void CloudManager::addCloud(double scale, double x, double y, const qv::Color& color) {
  AnimationRequest request;
  for (int i = 1; i <= kShapes; ++i) request.frames.push_back("cloud0" + std::to_string(i));
  auto cloud = app_.spriteManager.getAnimation(request);
  cloud->name = "cloud";
  showShape(*cloud, app_.engine.random().between(1, kShapes));
  cloud->setScale(scale);
  cloud->setPosition(x, y);
  setFill(*cloud, color);
  group_->insert(cloud);
  clouds_.push_back({cloud, scale});
}

void CloudManager::showShape(qv::DisplayObject& cloud, int frame) {
  // The placeholder of a missing sheet is no sprite and keeps its one look.
  if (auto* sprite = dynamic_cast<qv::Sprite*>(&cloud)) sprite->setFrame(frame);
}

void CloudManager::drift() {
  if (app_.gameVars.physicsPause) return;  // the hit-stop freezes the sky too
  for (auto& c : clouds_) c.sprite->translate(-kDriftPerScale * c.scale, 0);
}

void CloudManager::wrapAround() {
  const double w = app_.env.W;
  for (auto& c : clouds_) {
    if (c.sprite->x() >= -w) continue;
    c.sprite->setX(2 * w);
    showShape(*c.sprite, app_.engine.random().between(1, kReturnShapes));
  }
}

void CloudManager::changeColor(const qv::Color& from, const qv::Color& to, double timeMs,
                               bool instant) {
  for (auto& c : clouds_)
    colors_.start(c.sprite, {.startColor = from, .endColor = to, .time = instant ? 1 : timeMs});
}

void CloudManager::destroy() {
  colors_.cancelAll();
  if (driftListener_) app_.engine.frameListeners().remove(driftListener_);
  if (wrapTimer_) app_.engine.timers().cancel(wrapTimer_);
  driftListener_ = 0;
  wrapTimer_ = 0;
  if (group_) group_->removeSelf();
  group_.reset();
  clouds_.clear();
}

}  // namespace quorvel
