#pragma once
// The shared environment every module reads: screen geometry, platform flags, runtime
// switches, fonts, the back-key hook and the game's identity. One record, `app.env`.

#include <functional>
#include <optional>
#include <string>

#include "engine/display/Geometry.h"

namespace quorvel {

// Platform flags: each true or absent (false).
struct PlatformFlags {
  bool iOS = false;
  bool android = false;
  bool iPad = false;
  bool simulator = false;
  bool desktop = false;    // not the simulator, and a desktop platform: leaderboards are off
  bool liveBuild = true;   // selects the live or the test remote files
};

// Runtime switches; a switch nobody has set reads as false.
struct RuntimeSwitches {
  bool audio = true;
  bool sfx = true;
  bool vibration = false;
  bool flashes = true;
  std::string skipIntro;   // a scene name to jump to from the splash; empty = off
  bool logging = true;
  bool disableAudio = false;
  bool disableSFX = false;
  bool allBlood = false;
  bool xmas = false;
  bool characterUnlocked = false;
  bool allCharatersUnlocked = false;
  bool notEnglish = false;
  static qv::Color allBloodColor() { return {0.66f, 0.02f, 0.06f, 1.f}; }
};

struct Fonts {
  std::string bold = "CuteHandWriting";
  std::string light = "CuteHandWriting";
  std::string reserve = "CuteHandWriting";
};

struct GameIdentity {
  std::string name = "QUORVEL";
  std::string version = "1.0.35";
  std::string storePage;   // endpoint settings, per platform
  std::string moreGames;
};

struct Env {
  // Geometry in content units.
  double W = 320, H = 480, H2 = 480, T = 0;
  qv::Vec2 C{160, 240};
  int contentWidth = 320, contentHeight = 480;
  PlatformFlags Platform;
  RuntimeSwitches gameSettings;
  Fonts font;
  GameIdentity game;
  // The back-key hook: whichever screen is in front installs its own; empty does nothing.
  std::function<void()> backButtonFunction;
};

}  // namespace quorvel
