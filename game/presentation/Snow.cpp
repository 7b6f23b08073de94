/*
 * Fills a group with flakes that each run two transitions: a fall that ends by removing the flake,
 * and a sideways move that starts its own successor when it completes. A repeating timer adds
 * further flakes to the same group. create() and destroy() share group_ and spawnTimer_, and a
 * second create() tears the first snowfall down before it builds another.
 */
#include "game/presentation/Snow.h"

#include "game/app/App.h"
#include "game/presentation/SpriteManager.h"
#include "game/presentation/TransitionColor.h"

namespace quorvel {

Snow::Snow(App& app) : app_(app) {}

Snow::~Snow() {
  if (group_) destroy();
}

std::shared_ptr<qv::Group> Snow::create(const qv::Color& color) {
  if (group_) destroy();
  color_ = color;
  group_ = std::make_shared<qv::Group>();
  group_->name = "snow";
  qv::Random& random = app_.engine.random();
  for (int i = 0; i < kStartFlakes; ++i)
    addFlake(random.between(1, static_cast<int>(app_.env.H)));
  spawnTimer_ = app_.engine.timers().after(group_, kSpawnMs, [this] { addFlake(kSpawnY); },
                                           qv::Timers::kForever);
  return group_;
}

void Snow::addFlake(double y) {
  if (!group_) return;
  qv::Random& random = app_.engine.random();
  const Env& env = app_.env;
  auto flake = app_.spriteManager.getSprite(random.between(1, 4) == 1 ? "snowFlake" : "splodgeSmall");
  flake->name = "flake";
  setFill(*flake, color_);
  flake->setScale(random.between(1, 6) / 10.0);
  // The sway only moves left, so the start range runs 200 units past the right edge to keep that
  // side supplied.
  flake->setPosition(random.between(-10, static_cast<int>(env.W) + 200), y);
  group_->insert(flake);

  std::weak_ptr<qv::DisplayObject> weak = flake;
  app_.engine.transitions().to(flake, {.y = env.H + kBelowScreen},
                               {.timeMs = static_cast<double>(random.between(5000, 15000)),
                                .onComplete = [weak] {
                                  if (auto f = weak.lock()) f->removeSelf();
                                }});
  sway(flake);
}

// A drift to the left after a pause, again and again until the flake is gone.
void Snow::sway(const std::shared_ptr<qv::DisplayObject>& flake) {
  qv::Random& random = app_.engine.random();
  const double d = random.between(10, 30);
  std::weak_ptr<qv::DisplayObject> weak = flake;
  // The time grows with the distance, so the drift averages 10 units a second: 20 units take 2000
  // ms.
  app_.engine.transitions().to(flake, {.x = flake->x() - d},
                               {.delayMs = static_cast<double>(random.between(500, 2500)),
                                .timeMs = d * 100,
                                .easing = qv::Easing::InOutQuad,
                                .onComplete = [this, weak] {
                                  if (auto f = weak.lock()) sway(f);
                                }});
}

void Snow::destroy() {
  if (spawnTimer_) app_.engine.timers().cancel(spawnTimer_);
  spawnTimer_ = 0;
  if (group_) {
    // The sway callback holds a plain this, so the transitions are cancelled while the group still
    // lists its flakes.
    for (const auto& flake : group_->children()) app_.engine.transitions().cancelFor(flake);
    group_->removeSelf();
  }
  group_.reset();
}

}  // namespace quorvel
