#include "game/app/SplashScene.h"

#include "engine/display/Display.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/RectShape.h"
#include "engine/display/Sprite.h"
#include "engine/scene/SceneManager.h"
#include "game/app/App.h"
#include "game/presentation/Voices.h"

namespace quorvel {

void SplashScene::create(qv::Group& view) {
  Env& env = app_.env;
  if (!env.gameSettings.skipIntro.empty()) {
    app_.engine.scenes().gotoScene(env.gameSettings.skipIntro);
    return;
  }
  auto back = qv::newRect(env.W, env.H * 2);
  back->setPosition(env.C.x, env.C.y);
  back->setFillColor(0.9058823529411765f, 0.9098039215686274f, 0.9098039215686274f);
  back->name = "splashBackground";
  view.insert(back);

  sheet_ = app_.engine.display().loadImageSheet(logoSheetPath());
  if (sheet_) {
    qv::AnimationOptions bark;
    bark.timeMs = 300;
    bark.loopCount = 1;
    for (int i = 1; i <= 8; ++i) bark.frames.push_back(sheet_->frameIndex(std::to_string(i)).value_or(i));
    bark_ = qv::newAnimation(sheet_, bark);
    bark_->setPosition(env.C.x, env.C.y);
    bark_->setFrame(8);
    bark_->name = "splashLogo";
    view.insert(bark_);
  } else {
    app_.print("NO SPRITE FOR splash");
  }

  app_.loadSounds();
  app_.voices.loadBehind();  // ready for the game scene, which loads them as the splash ends

  // Every timer is tied to the view and holds it weakly: a splash destroyed early (the game
  // scene removes it) takes its plans with it instead of running them on a scene that is gone.
  auto self = view.shared_from_this();
  std::weak_ptr<qv::DisplayObject> weakSelf = self;
  auto& timers = app_.engine.timers();
  timers.after(self, kStillMs, [this, weakSelf] {
    auto splash = weakSelf.lock();
    if (!splash) return;
    auto& t = app_.engine.timers();
    // The next frame elsewhere; on Android 400 ms later, so the bark comes before the picture.
    t.after(splash, app_.env.Platform.android ? kAndroidShiftMs : 1, [this] { startBark(); });
    t.after(splash, kWoofDelayMs, [this] {
      if (!app_.env.Platform.simulator) app_.playSound("woof", 9);
    });
    t.after(splash, kToGameMs, [this] { app_.engine.scenes().gotoScene("gameplay"); });
  });
}

void SplashScene::startBark() {
  if (!bark_ || bark_->isRemoved()) return;
  bark_->setFrame(1);
  bark_->play();
}

std::string SplashScene::logoSheetPath() const { return logoSheetPath(app_.config.shareDir); }

std::string SplashScene::logoSheetPath(const std::string& shareDir) {
  return shareDir + "/sprites/splash/kestrowSplash.png";
}

void SplashScene::destroy(qv::Group&) {
  // The logo is shown once a launch: its texture goes now, with the last sprite that uses it.
  bark_.reset();
  sheet_.reset();
  app_.engine.display().releaseImageSheet(logoSheetPath());
}

}  // namespace quorvel
