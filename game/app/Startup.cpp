#include "game/app/Startup.h"

#include <string>

#include "engine/display/ContentArea.h"
#include "engine/display/Display.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/AppEvents.h"
#include "game/app/App.h"
#include "game/characters/Objects.h"
#include "game/presentation/Bzzt.h"
#include "game/presentation/ColorSchemes.h"
#include "game/presentation/Languages.h"
#include "game/presentation/PositionalAudio.h"
#include "game/presentation/Sounds.h"
#include "game/presentation/SpriteManager.h"
#include "game/services/Gc.h"
#include "game/services/KestrowAnalytics.h"
#include "game/services/Options.h"
#include "game/state/GameSettings.h"
#include "game/state/GameVars.h"
#include "game/state/ICloud.h"
#include "game/state/PlayerData.h"

namespace quorvel {

namespace {

void computeGeometry(App& app) {
  const qv::ContentArea& a = app.engine.area();
  Env& env = app.env;
  env.contentWidth = a.width;
  env.contentHeight = a.height;
  env.W = a.width - 2 * a.screenOriginX;
  env.H = a.height - 2 * a.screenOriginY;
  env.C = {a.width / 2.0, a.height / 2.0};
  env.T = a.screenOriginY;
  env.H2 = a.height - 2 * a.screenOriginY;
}

void setPlatformFlags(App& app) {
  const qv::Device& d = app.engine.device();
  PlatformFlags& p = app.env.Platform;
  const std::string& name = d.platformName();
  p.iOS = name == "iPhone OS" || name == "iOS";
  p.android = name == "Android";
  p.iPad = d.model() == "iPad" || d.model() == "iPad Simulator";
  p.simulator = d.isSimulator();
  // Linux is a desktop platform like "Win" and "Mac OS X": no leaderboard service there.
  p.desktop = !p.simulator && (name == "Win" || name == "Mac OS X" || name == "Linux" ||
                               d.platform() == qv::PlatformKind::Desktop);
  p.liveBuild = app.config.settings.liveBuild;
}

void installErrorListener(App& app) {
  app.engine.errors().setListener([&app](const std::string& message) {
    // The failed callback is abandoned; everything else goes on. Written through the same
    // switch as every other line.
    app.print("Handling the unhandled error");
    app.print(message);
  });
}

void installKeys(App& app) {
  app.keyListener = app.engine.input().addKeyListener([&app](const qv::KeyEvent& e) {
    if (e.keyName == "back") {
      if (e.phase == qv::KeyPhase::Down && app.env.backButtonFunction) {
        auto handler = app.env.backButtonFunction;  // it may install another while it runs
        handler();
      }
      return true;  // the platform never closes the game on its own
    }
    if (app.env.Platform.android && e.phase == qv::KeyPhase::Up &&
        (e.keyName == "volumeUp" || e.keyName == "volumeDown")) {
      // The volume panel brings the system bars back: hide them 4 s after the last press.
      app.engine.timers().cancel(app.immersiveTimer);
      app.immersiveTimer = app.engine.timers().after(4000, [&app] { setImmersive(app); });
      return false;
    }
    return false;
  });
}

void installAndroidEvents(App& app) {
  app.appEventsListener = app.engine.appEvents().add([&app](const qv::AppEvent& e) {
    if (e.type == qv::AppEventType::Resume) {
      setImmersive(app);
    } else if (e.type == qv::AppEventType::Resize) {
      // The system bars come and go: only the top edge and the visible height follow.
      const qv::ContentArea& a = app.engine.area();
      app.env.T = a.screenOriginY;
      app.env.H2 = a.height - 2 * a.screenOriginY;
    }
  });
}

void applyDevelopmentSwitches(App& app) {
  RuntimeSwitches& s = app.env.gameSettings;
  if (app.env.Platform.simulator) {
    s.disableAudio = true;
    s.disableSFX = true;
    s.skipIntro = "gameplay";
  }
  s.logging = true;
}

void printBanner(App& app) {
  const std::string dashes(36, '-');
  app.print(dashes);
  app.print(app.env.game.name + " v" + app.env.game.version);
  app.print(dashes);
}

}  // namespace

void setImmersive(App& app) {
  if (!app.env.Platform.android) return;
  ++app.immersiveApplied;
  app.print("Immersive full screen");
}

void buildEnvironment(App& app) {
  app.engine.display().setBackgroundColor({1.f, 1.f, 1.f, 1.f});
  computeGeometry(app);
  setPlatformFlags(app);
  app.env.gameSettings = RuntimeSwitches{};
  app.env.font = Fonts{};
  installErrorListener(app);
  // Every finger has its own touches, except in the desktop simulator.
  app.engine.input().setMultitouch(!app.env.Platform.simulator);
  installKeys(app);
  if (app.env.Platform.android) {
    setImmersive(app);
    installAndroidEvents(app);
  }
  applyDevelopmentSwitches(app);
  printBanner(app);
}

void startUp(App& app) {
  // 1. Ambient audio mixing is a phone setting; the desktop mixes with everything anyway.
  // 2. The positional audio wrapper, helpers, environment, development switches.
  app.positionalAudio.install();
  buildEnvironment(app);
  // 3. Both stores open.
  app.playerData.init();
  app.options.applyStoredFlashes();
  // 4. Leaderboard sign-in (with this platform's addresses and ids in place first).
  app.config.endpoints.applyTo(app.env.game, app.env.Platform);
  app.gc.setAndroidIds(app.config.endpoints.playGamesIds);
  app.gc.init();
  // 5. In the simulator the sounds load here; on devices the splash loads them, so that the
  // splash image is on screen before the files are read.
  if (app.env.Platform.simulator) {
    app.sounds.init();
    app.sounds.loadSounds();
  }
  // 6. Sprite sheets.
  app.spriteManager.init();
  // 7. Run state.
  app.gameVars.init();
  // 8. Tuning values, the stored file and the remote check.
  app.gameSettings.init();
  // 9. Colour schemes.
  app.colorSchemes.init();
  // 10. The device's language, then its phrases and the fonts for its script.
  app.languages.setLanguage(app.engine.device().locale());
  app.languages.init();
  // 11. Cloud mirror.
  app.iCloud.sync();
  // 12. Analytics.
  app.kestrowanalytics.init();
  // 13. Haptics, except on Android.
  if (!app.env.Platform.android) app.bzzt.init();
  // 14. Whether every character of the first series is already unlocked.
  app.playerData.checkLockedCharacters(app.objects.firstSeriesNames());
  // 15.
  app.engine.scenes().gotoScene("splash");
}

}  // namespace quorvel
