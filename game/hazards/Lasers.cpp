/*
 * Keeps laser emitters for reuse: init fills the vector, and getLaser scans it for an inactive one
 * and grows it when all are in use.
 */
#include "game/hazards/Lasers.h"

#include <algorithm>

#include "game/app/App.h"
#include "game/hazards/Laser.h"

namespace quorvel {

Lasers::Lasers(App& app, Layers& layers) : app_(app), layers_(layers) {}

Lasers::~Lasers() { destroy(); }

void Lasers::init() {
  destroy();
  lasers_.reserve(kInitialLasers * 2);
  for (int i = 0; i < kInitialLasers; ++i) lasers_.push_back(create());
}

void Lasers::destroy() {
  // Moved out first, so the pool is already empty while its lasers are being destroyed.
  auto lasers = std::move(lasers_);
  lasers_.clear();
  for (auto& l : lasers) l->destroy();
}

std::shared_ptr<Laser> Lasers::create() { return std::make_shared<Laser>(app_, layers_); }

// Two calls with no init between them return the same laser.
std::shared_ptr<Laser> Lasers::getLaser() {
  for (auto& l : lasers_)
    if (!l->isActive) return l;
  app_.print("created new laser");
  lasers_.push_back(create());
  return lasers_.back();
}

}  // namespace quorvel
