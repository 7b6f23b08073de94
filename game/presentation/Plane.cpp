/*
 * Draws one contrail as a thin rectangle whose x scale grows on each frame until it fades and
 * starts over. create() copies this contrail's record out of the run state, grow() changes only
 * that copy, and destroy() writes it back, so the run state lags behind while the line is on
 * screen. The frame listener and the fade's callback both use this object, so destroy() has to end
 * them before it goes.
 */
#include "game/presentation/Plane.h"

#include <cassert>

#include "engine/display/RectShape.h"
#include "game/app/App.h"
#include "game/state/GameVars.h"

namespace quorvel {

std::vector<PlanePosition> Plane::makeRecords(const Env& env, qv::Random& random) {
  const double side = random.between(0, 1) == 0 ? -1 : 1;
  // With a centre of 240 and a draw of 10, the offset is 250 * 1.25 = 312.5, so the line starts at
  // 552.5 or -72.5. Both records share the side but draw their own distance.
  auto startX = [&] { return env.C.x + (env.C.x + random.between(1, 20)) * 1.25 * side; };
  PlanePosition first{startX(), 100, static_cast<double>(random.between(-15, 15)), kStartFactor};
  PlanePosition second;
  second.x = startX();
  second.y = first.y + random.between(100, 150);
  second.rotation = random.between(-15, 15);
  second.lengthFactor = kStartFactor;
  return {first, second};
}

Plane::Plane(App& app, int number)
    : app_(app), number_(number), colors_(app.engine.frameListeners(), app.engine.clock()) {
  assert(number == 1 || number == 2);
}

Plane::~Plane() {
  if (group_) destroy();
}

std::shared_ptr<qv::Group> Plane::create(const qv::Color& color) {
  // An earlier build writes its record back here, before the record is read again below.
  if (group_) destroy();
  auto& planes = app_.gameVars.planes;
  // Whichever contrail is created first makes both records; the other then finds them and takes
  // its own.
  if (planes.size() != 2) planes = makeRecords(app_.env, app_.engine.random());
  record_ = planes[static_cast<std::size_t>(number_ - 1)];
  fading_ = false;

  const Env& env = app_.env;
  group_ = std::make_shared<qv::Group>();
  group_->name = "plane" + std::to_string(number_);
  line_ = qv::newRect(env.W + 100, 2);
  line_->name = "contrail";
  // It grows from the end that lies beyond the screen edge.
  line_->setAnchor(record_.x < env.C.x ? 0 : 1, 0.5);
  line_->setPosition(record_.x, record_.y);
  line_->setRotation(record_.rotation);
  line_->setXScale(record_.lengthFactor);
  line_->setAlpha(kOpacity);
  setFill(*line_, color);
  group_->insert(line_);

  // Contrails go on growing through a hit-stop: only the clouds stand still.
  growListener_ = app_.engine.frameListeners().add(group_, [this](double) { grow(); });
  return group_;
}

void Plane::grow() {
  // Growth pauses during the fade, which also keeps the fade from being started again on each
  // frame.
  if (fading_ || !line_) return;
  // From 0.01 to 2 takes contrail 1 about 107,460 frames, roughly 30 minutes at 60 frames a
  // second, and contrail 2 half that.
  record_.lengthFactor += number_ / kGrowthDivisor;
  line_->setXScale(record_.lengthFactor);
  if (record_.lengthFactor > kFadeAtFactor) startFade();
}

void Plane::startFade() {
  fading_ = true;
  app_.engine.transitions().to(line_, {.alpha = 0.01}, {.timeMs = kFadeMs, .onComplete = [this] {
    // Start again small, at full strength.
    record_.lengthFactor = kStartFactor;
    line_->setXScale(kStartFactor);
    line_->setAlpha(kOpacity);
    fading_ = false;
  }});
}

void Plane::changeColor(const qv::Color& from, const qv::Color& to, double timeMs, bool instant) {
  if (!line_) return;
  colors_.start(line_, {.startColor = from, .endColor = to, .time = instant ? 1 : timeMs});
}

void Plane::destroy() {
  auto& planes = app_.gameVars.planes;
  // A record saved in mid-fade still has a factor above 2, so the next build shows the line at
  // full strength and begins a new fade on its first frame of growth.
  if (group_ && planes.size() == 2) planes[static_cast<std::size_t>(number_ - 1)] = record_;
  colors_.cancelAll();
  if (growListener_) app_.engine.frameListeners().remove(growListener_);
  growListener_ = 0;
  // The fade is cancelled while line_ still names its target, because its completion callback
  // writes to the line and the record.
  if (line_) app_.engine.transitions().cancelFor(line_);
  if (group_) group_->removeSelf();
  group_.reset();
  line_.reset();
  fading_ = false;
}

}  // namespace quorvel
