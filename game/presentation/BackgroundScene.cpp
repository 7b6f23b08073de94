/*
 * Keeps every level's gradient built and shows one of them, so a level change only moves alpha,
 * visibility and stacking order. create fills the layers, showCorrectBG then switches levels, and
 * destroy undoes it all. level_ names the gradient that is shown or fading in; the fades, the
 * clouds and both contrails take their colours and targets from it.
 */
#include "game/presentation/BackgroundScene.h"

#include <algorithm>

#include "engine/display/RectShape.h"
#include "game/app/App.h"
#include "game/presentation/ColorSchemes.h"
#include "game/state/GameSettings.h"

namespace quorvel {

namespace {
constexpr double kFadedOut = 0.01;
}

std::string BackgroundScene::bottomEntry(int level) { return "grad_0" + std::to_string(level) + "_01"; }
std::string BackgroundScene::topEntry(int level) { return "grad_0" + std::to_string(level) + "_02"; }
std::string BackgroundScene::cloudEntry(int level) { return "clouds0" + std::to_string(level); }

BackgroundScene::BackgroundScene(App& app)
    : app_(app), clouds_(app), plane1_(app, 1), plane2_(app, 2) {}

BackgroundScene::~BackgroundScene() {
  if (group_) destroy();
}

// Every colour of the sky comes through here, from the scheme of this creation.
ColorSchemes& BackgroundScene::schemes() { return app_.colorSchemes; }
qv::Color BackgroundScene::color(const std::string& entry) { return schemes().get(entry); }

std::shared_ptr<qv::Group> BackgroundScene::create(qv::Group& colorLayer, qv::Group& backgroundLayer) {
  // A second create without a destroy would append its gradients behind the old ones in levels_,
  // and the level numbers would go on naming the old ones.
  if (group_) destroy();
  const Env& env = app_.env;
  level_ = 1;

  // One prebuilt gradient per level; a scheme without any still gets one (green: missing).
  const int count = std::max(schemes().levelCount(), 1);
  for (int level = 1; level <= count; ++level) {
    auto rect = qv::newRect(env.W, env.H2);
    rect->name = "sky" + std::to_string(level);
    rect->setPosition(env.C.x, env.C.y);
    rect->setGradient(color(topEntry(level)), color(bottomEntry(level)));
    rect->setVisible(level == 1);
    colorLayer.insert(rect);
    levels_.push_back(rect);
  }

  const qv::Color cloudColor = color(cloudEntry(1));
  backgroundLayer.insert(plane1_.create(cloudColor));
  backgroundLayer.insert(plane2_.create(cloudColor));

  group_ = std::make_shared<qv::Group>();
  group_->name = "backgroundScene";
  group_->insert(clouds_.create(cloudColor));
  if (app_.env.gameSettings.xmas) {
    snow_.emplace(app_);
    group_->insert(snow_->create(color("snow01")));
  }
  return group_;
}

std::shared_ptr<qv::RectShape> BackgroundScene::gradient(int level) const {
  if (level < 1 || level > levelCount()) return nullptr;
  return levels_[static_cast<std::size_t>(level - 1)];
}

// A level change still fading when the next one comes ends at once, so exactly one gradient
// is left showing, at full strength.
void BackgroundScene::settleFades() {
  // Cancelling covers both halves of a change: the new gradient's fade-in and the old one's
  // delayed fade-out, which would otherwise go on working on a gradient that may be needed again.
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    app_.engine.transitions().cancelFor(levels_[i]);
    levels_[i]->setAlpha(1);
    levels_[i]->setVisible(static_cast<int>(i) + 1 == level_);
  }
}

void BackgroundScene::showCorrectBG(int level, bool animate) {
  // Without gradients the clamp below would get an upper bound of 0 under its lower bound of 1,
  // which std::clamp does not allow.
  if (levels_.empty()) return;
  level = std::clamp(level, 1, levelCount());
  if (level == level_) return;
  // Has to come before level_ changes, because settleFades leaves visible the gradient that level_
  // still names.
  settleFades();
  const int old = level_;
  level_ = level;
  auto before = gradient(old);
  auto after = gradient(level);
  const qv::Color from = color(cloudEntry(old));
  const qv::Color to = color(cloudEntry(level));
  const double changeMs = app_.gameSettings.number("colorChangeTime");

  // Makes steps down work as well: level 1 was inserted first, so without this it would come up
  // hidden behind the higher level.
  after->toFront();
  after->setVisible(true);
  if (animate) {
    auto& transitions = app_.engine.transitions();
    after->setAlpha(kFadedOut);
    transitions.to(after, {.alpha = 1.0}, {.timeMs = changeMs});
    // The old sky stays whole while the new one comes up, then fades away behind it.
    std::weak_ptr<qv::RectShape> weak = before;
    // With a change time of 1000 ms the new sky rises from 0 to 1000 and the old one fades from
    // 1000 to 2000, while the clouds and contrails get 1000 ms for their blend.
    transitions.to(before, {.alpha = kFadedOut},
                   {.delayMs = changeMs, .timeMs = changeMs, .onComplete = [weak] {
                      if (auto b = weak.lock()) {
                        b->setVisible(false);
                        // Back to full strength while hidden, so a later instant or animated
                        // change starts from a known state.
                        b->setAlpha(1);
                      }
                    }});
  } else {
    after->setAlpha(1);
    before->setVisible(false);
  }
  clouds_.changeColor(from, to, changeMs, !animate);
  plane1_.changeColor(from, to, changeMs, !animate);
  plane2_.changeColor(from, to, changeMs, !animate);
}

void BackgroundScene::destroy() {
  if (snow_) snow_->destroy();
  snow_.reset();
  plane1_.destroy();
  plane2_.destroy();
  clouds_.destroy();
  // The fades are cancelled before the gradients go, so no transition is left running on a removed
  // sky.
  for (auto& rect : levels_) {
    app_.engine.transitions().cancelFor(rect);
    rect->removeSelf();
  }
  levels_.clear();
  if (group_) group_->removeSelf();
  group_.reset();
  level_ = 1;
}

}  // namespace quorvel
