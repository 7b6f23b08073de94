#pragma once
// The addresses and service identifiers of a build: store pages, the maker's pages, the
// analytics tracking id and the Android leaderboard ids. Build settings (CMake cache
// variables), so no address or key lives in the code; tests hand in their own.

#include <string>

namespace quorvel {

struct GameIdentity;
struct PlatformFlags;

struct Endpoints {
  std::string storePageIOS, storePageAndroid;   // the game's page in each store
  std::string moreGamesIOS, moreGamesAndroid;   // the maker's developer page in each store
  std::string aboutPage;                        // the web page about the game
  std::string makerSite;                        // the maker's web site
  std::string analyticsId;                      // the analytics service's tracking id
  std::string playGamesIds;                     // Android ids, "name=id,name=id"

  // The values this build was configured with.
  static Endpoints fromBuild();
  // The store page and developer page of this platform into the game's identity.
  void applyTo(GameIdentity& game, const PlatformFlags& platform) const;
};

}  // namespace quorvel
