#pragma once
// One character as the pack files describe it.

#include <optional>
#include <string>

#include "engine/display/Geometry.h"

namespace quorvel {

struct FacePlacement {
  double x = 0, y = 0, rotation = 0, scale = 0.8;
};

struct AngelPlacement {
  double x = 0, y = 0, rotation = 0, wingScale = 1, wingDistance = 80, haloScale = 1,
         haloDistance = -80;
};

struct HatPlacement {
  double rotation = 0, x = 0, y = 0;
};

struct CharacterRecord {
  std::string name;
  std::string sprite;
  qv::Color blood1, blood2;
  int faceType = 2;
  FacePlacement facePos;
  std::string voice = "04";  // a record without a voice speaks with theme "04"
  AngelPlacement angel;
  HatPlacement hat;
  std::optional<std::string> unlock;
  int page = 1;
};

}  // namespace quorvel
