#include "game/hazards/BladePool.h"

#include <algorithm>
#include <string>

#include "game/app/App.h"
#include "game/hazards/Blade.h"

namespace quorvel {

BladePool::BladePool(App& app, Layers& layers) : app_(app), layers_(layers) {}

BladePool::~BladePool() { destroy(); }

void BladePool::init() {
  destroy();
  blades_.reserve(kInitialBlades * 2);
  for (int i = 0; i < kInitialBlades; ++i) blades_.push_back(create());
}

void BladePool::destroy() {
  // Taken out first: a blade's destroy never walks a list that is being emptied.
  auto blades = std::move(blades_);
  blades_.clear();
  for (auto& b : blades) b->destroy();
}

std::shared_ptr<Blade> BladePool::create() {
  return std::make_shared<Blade>(app_, layers_, *this);
}

std::shared_ptr<Blade> BladePool::getBlade() {
  // A blade destroyed on its own (its layer went) is never handed out again.
  std::erase_if(blades_, [](const std::shared_ptr<Blade>& b) { return b->isRemoved() && !b->isActive; });
  for (auto& b : blades_) {
    if (!b->isActive) {
      b->partner.reset();
      return b;
    }
  }
  if (static_cast<int>(blades_.size()) >= kMaxBlades) {
    app_.print("the blade pool is full (" + std::to_string(kMaxBlades) + " blades): no blade lent");
    return nullptr;
  }
  app_.print("created new blade");
  blades_.push_back(create());
  return blades_.back();
}

int BladePool::activeCount() const {
  return static_cast<int>(std::count_if(blades_.begin(), blades_.end(),
                                        [](const std::shared_ptr<Blade>& b) { return b->isActive; }));
}

}  // namespace quorvel
