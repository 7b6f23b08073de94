/*
 * Builds a complete but hidden marker, then runs it on two timers in turn: a one-shot delay that
 * calls flash, and the repeating toggle that flash starts. Both callbacks hold the marker weakly,
 * so a pending timer does not keep a removed marker alive. The marker takes itself out of its
 * layer on the last toggle.
 */
#include "game/hazards/WarningMarker.h"

#include "engine/runner/Engine.h"
#include "game/app/App.h"
#include "game/presentation/Helpers.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"

namespace quorvel {

std::shared_ptr<WarningMarker> WarningMarker::create(App& app, qv::Group& layer,
                                                     const WarningOptions& options) {
  auto marker = std::make_shared<WarningMarker>();
  marker->name = "warning";
  marker->options_ = options;
  marker->setPosition(options.x, options.y);
  marker->setVisible(false);
  marker->insert(app.spriteManager.getSprite(options.explosive ? "warningExplosive" : "warning"));
  const char* arrowFrame = options.isAnvil     ? "warningArrow02"
                           : options.explosive ? "warningArrowExplosive"
                                               : "warningArrow01";
  // Each arrow sits on a circle round the centre and is turned to the same angle, so one at 0
  // degrees stands at the right edge and points right.
  for (double a : options.arrows) {
    auto arrow = app.spriteManager.getSprite(arrowFrame);
    arrow->name = "warningArrow";
    qv::Vec2 at = getPower(a, kArrowDistance);
    arrow->setPosition(at.x, at.y);
    arrow->setRotation(a);
    marker->insert(arrow);
  }
  layer.insert(marker);

  std::weak_ptr<WarningMarker> weak = marker;
  app.engine.timers().after(marker, std::max(0.0, options.delayMs), [&app, weak] {
    if (auto m = weak.lock()) m->flash(app);
  });
  return marker;
}

void WarningMarker::flash(App& app) {
  app.sounds.play("countDown0" + std::to_string(app.engine.random().between(1, 3)));
  setVisible(true);
  std::weak_ptr<WarningMarker> weak = std::static_pointer_cast<WarningMarker>(shared_from_this());
  app.engine.timers().after(
      weak.lock(), kToggleMs,
      [weak] {
        auto m = weak.lock();
        if (!m) return;
        // The marker starts visible, so odd toggles hide it and even ones show it: the 18th shows
        // it for the last time and the 19th removes it.
        if (++m->toggles_ >= kToggles) {
          m->removeSelf();
          return;
        }
        m->setVisible(!m->isVisible());
      },
      kToggles);
}

}  // namespace quorvel
