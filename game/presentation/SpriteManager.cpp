/*
 * Loads the sprite sheets and turns frame names into display objects. loadSpriteSheet() appends to
 * two parallel lists, and sheetFor() searches them in that order before it falls back on a
 * silhouette made from the "objects" sheet. getSprite() and getAnimation() both resolve names
 * through sheetFor(), so the sheets must be loaded first or every request yields the placeholder.
 */
#include "game/presentation/SpriteManager.h"

#include "engine/display/CircleShape.h"
#include "engine/display/Display.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Sprite.h"
#include "game/app/App.h"

namespace quorvel {

const std::vector<std::string>& SpriteManager::sheetNames() {
  static const std::vector<std::string> names = {"uI", "uI02", "game", "objects", "splats"};
  return names;
}

SpriteManager::SpriteManager(App& app) : app_(app) {}

void SpriteManager::init() {
  // A failed sheet is logged and skipped; the others still load.
  for (const auto& name : sheetNames()) loadSpriteSheet(name);
}

bool SpriteManager::loadSpriteSheet(const std::string& name) {
  auto& display = app_.engine.display();
  auto description = qv::loadSheetDescription(app_.config.shareDir + "/sprites/" + name + ".json",
                                              app_.engine.log());
  if (!description) {
    app_.print("Sprite sheet " + name + " has no description");
    return false;
  }
  const bool outlined = name == kSilhouetteSheet;
  auto sheet = display.loadImageSheet(app_.config.shareDir + "/sprites/" + name + ".png", *description,
                                      outlined ? whites_.keeper() : qv::ImageLoader::Inspect{});
  if (!sheet) {
    app_.print("Sprite sheet " + name + " has no image");
    return false;
  }
  // Nothing is recorded before this point, so a failed load leaves loaded_ and images_ the same
  // length.
  if (outlined) whites_.setSource(sheet);
  loaded_.push_back(name);
  images_.push_back(std::move(sheet));
  return true;
}

std::shared_ptr<const qv::ImageSheet> SpriteManager::sheet(const std::string& name) const {
  for (std::size_t i = 0; i < loaded_.size(); ++i)
    if (loaded_[i] == name) return images_[i];
  return nullptr;
}

std::shared_ptr<const qv::ImageSheet> SpriteManager::sheetFor(const std::string& frame) const {
  for (const auto& s : images_)
    if (s->frameIndex(frame)) return s;
  const std::string suffix = kSilhouetteSuffix;
  const auto& source = whites_.source();
  // The name must be longer than the suffix, which keeps the subtraction from wrapping below zero
  // and refuses a bare "White". For "catWhite", 8 characters less 5 leaves "cat" to look up.
  if (!source || frame.size() <= suffix.size() || frame.compare(frame.size() - suffix.size(), suffix.size(), suffix) != 0)
    return nullptr;
  const auto index = source->frameIndex(frame.substr(0, frame.size() - suffix.size()));
  if (!index) return nullptr;
  // getSprite() dereferences frameIndex(frame) unchecked, so the new sheet has to know its frame
  // by the full name passed here.
  return whites_.get(*index, frame, app_.engine.display());
}

std::shared_ptr<qv::DisplayObject> SpriteManager::placeholder() {
  auto c = qv::newCircle(10);
  c->setTint(1.f, 0.f, 0.f);
  return c;
}

std::shared_ptr<qv::DisplayObject> SpriteManager::getSprite(const std::string& frame) {
  if (auto s = sheetFor(frame)) return qv::newSprite(s, *s->frameIndex(frame));
  app_.print("NO SPRITE FOR " + frame);
  return placeholder();
}

std::shared_ptr<qv::DisplayObject> SpriteManager::getAnimation(const AnimationRequest& request) {
  auto s = request.frames.empty() ? nullptr : sheetFor(request.frames.front());
  if (!s) {
    app_.print("NO SPRITE FOR animation");
    return placeholder();
  }
  qv::AnimationOptions options;
  options.timeMs = request.time;
  options.loopCount = request.loopCount.value_or(0);
  for (const auto& name : request.frames) {
    // All frames of one animation lie in one sheet; a stray name shows the first frame.
    auto index = s->frameIndex(name);
    if (!index) app_.print("NO SPRITE FOR " + name);
    // An unknown name still fills its place, so four requested frames remain four and keep their
    // share of the time.
    options.frames.push_back(index.value_or(*s->frameIndex(request.frames.front())));
  }
  return qv::newAnimation(s, std::move(options));
}

}  // namespace quorvel
