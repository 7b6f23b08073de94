#include "game/gameplay/Layers.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/display/Snapshot.h"
#include "game/app/App.h"
#include "game/gameplay/Camera.h"
#include "game/gameplay/HitEffects.h"

namespace quorvel {

namespace {

std::shared_ptr<qv::Group> makeGroup(const char* name) {
  auto g = std::make_shared<qv::Group>();
  g->name = name;
  return g;
}

// How far beyond the screen's edges the playfield can show at the camera's widest swing: the
// tilt and zoom of a character at either edge, plus the follow shift. The splat pictures
// cover that much, so a splat never shows a cut edge when the camera swings.
qv::Vec2 splatMargin(const Env& env) {
  const double tilt = env.C.x * Camera::kTiltPerUnit;
  const double zoom = 1 - Camera::kZoomPerTilt * tilt;
  const double shiftX = env.C.x * Camera::kFollowXPerUnit;
  double lowX = 0, highX = env.W, lowY = 0, highY = env.H;
  // A screen point s shows the playfield point P + (turn back, unzoom)(s - P) - follow, with
  // P the pivot (C.x, H).
  for (double sign : {-1.0, 1.0}) {
    const double rad = sign * Camera::kRotationPerTilt * tilt * 3.14159265358979323846 / 180;
    for (double sx : {0.0, env.W})
      for (double sy : {0.0, env.H}) {
        const double dx = (sx - env.C.x) / zoom, dy = (sy - env.H) / zoom;
        const double qx = env.C.x + dx * std::cos(-rad) - dy * std::sin(-rad);
        const double qy = env.H + dx * std::sin(-rad) + dy * std::cos(-rad);
        lowX = std::min(lowX, qx - shiftX);
        highX = std::max(highX, qx + shiftX);
        lowY = std::min(lowY, qy - Camera::kMaxFollowY);
        highY = std::max(highY, qy);
      }
  }
  return {std::ceil(std::max(-lowX, highX - env.W)), std::ceil(std::max(-lowY, highY - env.H))};
}

}  // namespace

Layers::Layers() : effects_(std::make_unique<HitEffects>()), camera_(std::make_unique<Camera>()) {}

Layers::~Layers() { destroy(); }

std::shared_ptr<qv::Snapshot> Layers::makeSplatLayer(const char* name,
                                                     std::shared_ptr<qv::Group>& layer) {
  const Env& env = app_->env;
  const qv::Vec2 margin = splatMargin(env);
  auto snap = qv::newSnapshot(env.W + 2 * margin.x, env.H + 2 * margin.y);
  snap->name = name;
  snap->setPosition(env.C.x, env.C.y);
  // The splats that animate are drawn over the picture; each is baked into it once, when
  // its animation ends (HitEffects), and the picture is never redrawn whole for them.
  snap->setDrawsLive(true);
  // A death's burst (forty splats three times their size, growing together) would fill the
  // screen some twenty times over each frame: past a screen and a half's worth (where the
  // reduced picture's own stretch over the screen starts to pay) the animating splats are
  // drawn at a third of the resolution, that of their art, which is magnified three times on
  // screen, until they are baked, each at full resolution. A launch's two small splats stay
  // as they are; a busy run's many growing at once go reduced too.
  snap->setLiveReduced(kReducedLiveScale, kReducedLiveScreens);
  layer = makeGroup(name == std::string("splodgeSnapshot") ? "splodges" : "splodges3");
  layer->setPosition(-env.C.x, -env.C.y);  // net: the playfield's coordinates
  snap->group().insert(layer);
  return snap;
}

void Layers::init(App& app) {
  if (built()) destroy();
  app_ = &app;
  const Env& env = app.env;
  root = makeGroup("groups");
  masterGroup = makeGroup("masterGroup");
  backgroundColor = makeGroup("backgroundColor");
  camera = makeGroup("camera");
  camera->setPosition(env.C.x, env.H);  // the pivot: the bottom centre
  cameraInside = makeGroup("cameraInside");
  cameraInside->setPosition(-env.C.x, -env.H);
  shakeGroup = makeGroup("shakeGroup");
  moveGroup = makeGroup("moveGroup");
  background = makeGroup("background");
  gameplay = makeGroup("gameplay");
  foreground = makeGroup("foreground");
  flies = makeGroup("flies");
  splodgeSnapshot = makeSplatLayer("splodgeSnapshot", splodges);
  splodge3Snapshot = makeSplatLayer("splodge3Snapshot", splodges3);
  gui = makeGroup("gui");

  root->insert(masterGroup);
  masterGroup->insert(backgroundColor);
  masterGroup->insert(camera);
  // The sky covers the screen under the playfield, so a turned playfield can be drawn as one
  // turned picture on the software renderer.
  masterGroup->setDrawsTurnAsPicture(camera);
  camera->insert(cameraInside);
  cameraInside->insert(shakeGroup);
  shakeGroup->insert(moveGroup);
  for (const auto& g : {background, gameplay, foreground, flies}) moveGroup->insert(g);
  moveGroup->insert(splodgeSnapshot);
  moveGroup->insert(splodge3Snapshot);
  root->insert(gui);
  app.engine.stage().insert(root);

  effects_->attach(app, *this);
  camera_->attach(app, *this);
  invalidateGameOver = false;
  frameListener_ = app.engine.frameListeners().add(root, [this](double nowMs) { frame(nowMs); });
}

void Layers::frame(double) {
  if (gameOverSnapshot && invalidateGameOver) gameOverSnapshot->invalidate();
}

void Layers::clearSplodges() {
  if (!built() || !app_) return;
  const Env& env = app_->env;
  auto replace = [&](const std::shared_ptr<qv::Snapshot>& snap, std::shared_ptr<qv::Group>& layer,
                     const char* name) {
    if (!snap) return;
    if (layer) layer->removeSelf();
    layer = makeGroup(name);
    layer->setPosition(-env.C.x, -env.C.y);
    snap->group().insert(layer);
    snap->invalidate();
  };
  replace(splodge3Snapshot, splodges3, "splodges3");
  replace(splodgeSnapshot, splodges, "splodges");
}

void Layers::createGameOverGroup() {
  if (!built() || !app_) return;
  if (!gameOverSnapshot) {
    const Env& env = app_->env;
    gameOverSnapshot = qv::newSnapshot(env.W + kGameOverMargin, env.H + kGameOverMargin);
    gameOverSnapshot->name = "gameOverSnapshot";
    gameOverSnapshot->setPosition(env.C.x, env.C.y);
    gameOverSnapshot->setAlpha(kGameOverAlpha);
    // The drips only ever run further down, in one opaque colour: each frame draws them over
    // the picture as it stands, and the picture needs no straightening.
    gameOverSnapshot->setAccumulates(true);
    gameOverSnapshot->setOpaqueContents(true);
    gameOverSplodges = makeGroup("gameOverSplodges");
    gameOverSplodges->setPosition(-env.C.x, -env.C.y);
    gameOverSnapshot->group().insert(gameOverSplodges);
    // At the front of the playfield's layers, behind any eye pop already flying.
    std::size_t index = moveGroup->numChildren();
    for (std::size_t i = 0; i < moveGroup->numChildren(); ++i)
      if (moveGroup->child(i) == splodge3Snapshot) index = i + 1;
    moveGroup->insert(index, gameOverSnapshot);
  }
  invalidateGameOver = true;
}

nlohmann::json Layers::state() const {
  nlohmann::json s;
  s["built"] = built();
  if (!built()) return s;
  s["camera"] = {{"rotation", camera->rotation()}, {"scale", camera->xScale()},
                 {"followX", moveGroup->x()}, {"followY", moveGroup->y()}};
  s["shake"] = {{"x", shakeGroup->x()}, {"y", shakeGroup->y()},
                {"frameShake", effects_->frameShakeOn()}};
  s["splodges"] = splodges ? splodges->numChildren() : 0;
  s["splodges3"] = splodges3 ? splodges3->numChildren() : 0;
  // Frames whose animating splats went through the reduced picture (a burst of big splats).
  s["reducedLiveDraws"] = {{"splodges", splodgeSnapshot ? splodgeSnapshot->reducedLiveDraws() : 0},
                           {"splodges3", splodge3Snapshot ? splodge3Snapshot->reducedLiveDraws() : 0}};
  s["gameOver"] = gameOverSnapshot != nullptr;
  s["invalidateGameOver"] = invalidateGameOver;
  return s;
}

void Layers::destroy() {
  if (app_ && frameListener_) app_->engine.frameListeners().remove(frameListener_);
  frameListener_ = 0;
  if (effects_) effects_->detach();
  if (camera_) camera_->detach();
  for (auto* o : {&gameOverSnapshot, &splodge3Snapshot, &splodgeSnapshot})
    if (*o) (*o)->removeSelf();
  if (root) root->removeSelf();
  // Timers and transitions of the effects inside belong to their objects, which are marked
  // removed now, so they stop without running.
  root = masterGroup = backgroundColor = camera = cameraInside = shakeGroup = moveGroup = nullptr;
  background = gameplay = foreground = flies = splodges = splodges3 = gameOverSplodges = gui = nullptr;
  splodgeSnapshot = splodge3Snapshot = gameOverSnapshot = nullptr;
  invalidateGameOver = false;
  app_ = nullptr;
}

}  // namespace quorvel
