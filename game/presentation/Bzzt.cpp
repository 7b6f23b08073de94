#include "game/presentation/Bzzt.h"

#include "game/app/App.h"

namespace quorvel {

bool Bzzt::usable() const {
  const PlatformFlags& p = app_.env.Platform;
  if (p.android || p.simulator) return false;
  return app_.services().haptics && app_.services().haptics->available();
}

void Bzzt::init() {
  if (usable()) app_.services().haptics->prepare();
}

void Bzzt::bzzt(int /*strength*/) {
  if (!app_.env.gameSettings.vibration || !usable()) return;
  app_.services().haptics->impact();
  // The engine's timers may outlive the App: the token tells the timer it is gone.
  std::weak_ptr<bool> alive = alive_;
  app_.engine.timers().after(kReprepareMs, [this, alive] {
    if (alive.lock() && app_.services().haptics) app_.services().haptics->prepare();
  });
}

}  // namespace quorvel
