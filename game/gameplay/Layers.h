#pragma once
// The fixed layer stack of one creation of the game scene, back to front. The play field's
// layers share the playfield's coordinates under the camera and shake groups.

#include <memory>

#include "engine/display/Group.h"

namespace quorvel {

struct Layers {
  std::shared_ptr<qv::Group> backgroundColor;  // the sky's colour: behind the camera, never shaken
  std::shared_ptr<qv::Group> shake;      // moved by the screen shake
  std::shared_ptr<qv::Group> frameShake; // the per-frame tremor
  std::shared_ptr<qv::Group> background, gameplay, foreground, flies, splodges, splodges3;
  std::shared_ptr<qv::Group> gui;        // the interface: never shaken

  void init(qv::Group& parent);
  void destroy();
};

}  // namespace quorvel
