#pragma once
// `spriteManager`: loads the five sprite sheets once and is the one factory of still and
// animated sprites by frame name. Callers never name a sheet: the first sheet in load order
// that knows a name serves it. A character's white silhouette, its sprite name + "White", is
// made from the character sheet's own coverage when first shown (see Silhouettes.h): a
// whole white copy of that sheet would hold as much memory as the sheet, for the few frames
// shown white at a time. A missing frame gives a red circle of radius 10 and a log line,
// never a crash.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Silhouettes.h"

namespace qv {
class ImageSheet;
class Sprite;
}  // namespace qv

namespace quorvel {

struct App;

struct AnimationRequest {
  std::vector<std::string> frames;  // played in this order
  double time = 1000;               // ms for one pass through all frames
  std::optional<int> loopCount;     // 0 repeats without end; absent: the sprite's default (endless)
};

class SpriteManager {
 public:
  // The sheets in load (and search) order.
  static const std::vector<std::string>& sheetNames();

  explicit SpriteManager(App& app);

  void init();
  // Loads "sprites/NAME.png" with its description; false (logged) when either is missing.
  bool loadSpriteSheet(const std::string& name);

  // A sprite showing one frame; the red placeholder when no sheet has the name.
  std::shared_ptr<qv::DisplayObject> getSprite(const std::string& frame);
  // An animated sprite, not yet playing; the placeholder when the first frame is unknown.
  std::shared_ptr<qv::DisplayObject> getAnimation(const AnimationRequest& request);

  const std::vector<std::string>& sheets() const { return loaded_; }
  std::shared_ptr<const qv::ImageSheet> sheet(const std::string& name) const;
  // The sheet that would serve a frame name (null when none); for a silhouette, its own
  // one-frame sheet, made here when no sprite shows it yet.
  std::shared_ptr<const qv::ImageSheet> sheetFor(const std::string& frame) const;
  // The sheet whose frames have white silhouettes, and what their names end with.
  static constexpr const char* kSilhouetteSheet = "objects";
  static constexpr const char* kSilhouetteSuffix = "White";
  // Silhouettes made and still shown.
  int silhouettesAlive() const { return whites_.alive(); }

  static std::shared_ptr<qv::DisplayObject> placeholder();

 private:
  App& app_;
  std::vector<std::string> loaded_;
  std::vector<std::shared_ptr<const qv::ImageSheet>> images_;  // parallel to loaded_
  mutable qv::Silhouettes whites_;
};

}  // namespace quorvel
