/*
 * Turns the build's address and id settings into an Endpoints value and copies the pages for the
 * running platform into the game's identity. The fallback definitions let the file compile when
 * the build leaves a setting out.
 */
#include "game/services/Endpoints.h"

#include "game/app/Env.h"

// Defined for this file alone by the build (game/Modules.cmake), so changing an address
// rebuilds one file.
#ifndef QV_STORE_PAGE_IOS
#define QV_STORE_PAGE_IOS ""
#endif
#ifndef QV_STORE_PAGE_ANDROID
#define QV_STORE_PAGE_ANDROID ""
#endif
#ifndef QV_MORE_GAMES_IOS
#define QV_MORE_GAMES_IOS ""
#endif
#ifndef QV_MORE_GAMES_ANDROID
#define QV_MORE_GAMES_ANDROID ""
#endif
#ifndef QV_ABOUT_URL
#define QV_ABOUT_URL ""
#endif
#ifndef QV_MAKER_URL
#define QV_MAKER_URL ""
#endif
#ifndef QV_ANALYTICS_ID
#define QV_ANALYTICS_ID ""
#endif
#ifndef QV_PLAY_GAMES_IDS
#define QV_PLAY_GAMES_IDS ""
#endif

namespace quorvel {

Endpoints Endpoints::fromBuild() {
  Endpoints e;
  e.storePageIOS = QV_STORE_PAGE_IOS;
  e.storePageAndroid = QV_STORE_PAGE_ANDROID;
  e.moreGamesIOS = QV_MORE_GAMES_IOS;
  e.moreGamesAndroid = QV_MORE_GAMES_ANDROID;
  e.aboutPage = QV_ABOUT_URL;
  e.makerSite = QV_MAKER_URL;
  e.analyticsId = QV_ANALYTICS_ID;
  e.playGamesIds = QV_PLAY_GAMES_IDS;
  return e;
}

// Every platform that is not Android, desktop included, gets the iOS pages. Only these two fields
// are written; the rest of the identity stays as it was.
void Endpoints::applyTo(GameIdentity& game, const PlatformFlags& platform) const {
  game.storePage = platform.android ? storePageAndroid : storePageIOS;
  game.moreGames = platform.android ? moreGamesAndroid : moreGamesIOS;
}

}  // namespace quorvel
