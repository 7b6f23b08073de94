/*
 * Shows multi-frame art either as one English sprite or as groups of translated text over wordless
 * art. build() makes that choice once for the whole piece and fills either art_ or parts_ and
 * texts_, so setFrame() can address both and act on whichever exists.
 */
#include "game/screens/LetteredArt.h"

#include <cmath>
#include <numbers>

#include "engine/display/Display.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/app/App.h"
#include "game/presentation/Languages.h"
#include "game/presentation/SpriteManager.h"

namespace quorvel {

namespace {

// Copies of the letters round each one, far enough apart that the rim reads as one stroke.
constexpr int kRimCopies = 16;

}  // namespace

std::shared_ptr<LetteredArt> LetteredArt::create(App& app, std::vector<LetteredFrame> frames) {
  // The constructor is private, which rules out make_shared here.
  std::shared_ptr<LetteredArt> art(new LetteredArt());
  art->frames_ = std::move(frames);
  art->build(app);
  return art;
}

void LetteredArt::build(App& app) {
  lettered_ = app.env.gameSettings.notEnglish && !frames_.empty();
  // One phrase missing on one frame is enough to keep the English art on all of them, so the
  // frames never mix languages.
  for (const LetteredFrame& f : frames_)
    for (const Lettering& w : f.words)
      if (!app.languages.translates(w.phrase)) lettered_ = false;

  if (!lettered_) {
    AnimationRequest r;
    for (const LetteredFrame& f : frames_) r.frames.push_back(f.frame);
    art_ = app.spriteManager.getAnimation(r);
    insert(art_);
    setFrame(1);
    return;
  }

  texts_.resize(frames_.size());
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    const LetteredFrame& f = frames_[i];
    auto part = std::make_shared<qv::Group>();
    part->name = f.frame;
    if (!f.blankFrame.empty()) part->insert(app.spriteManager.getSprite(f.blankFrame));
    for (const Lettering& w : f.words) {
      qv::TextOptions o;
      o.text = app.languages.get(w.phrase);
      o.font = app.env.font.bold;
      o.fontSize = w.size;
      o.align = qv::TextAlign::Center;
      auto fill = app.engine.display().newText(o);
      // A longer phrase than the English is set smaller, to stay inside the art's room.
      if (w.room > 0 && fill->width() > w.room) {
        // Width is taken to grow in step with font size: words 100 wide at size 16 in a room of 80
        // are set at 12.8. The rim copies below take the new size from o.
        o.fontSize = w.size * w.room / fill->width();
        fill->setFontSize(o.fontSize);
      }
      fill->name = "phrase";
      fill->setFillColor(w.fill);
      fill->setPosition(w.x, w.y);
      if (w.rim > 0) {
        for (int k = 0; k < kRimCopies; ++k) {
          // The copies stand 22.5 degrees apart on a circle of radius rim; k = 4 gives the offset
          // (0, rim).
          const double a = 2 * std::numbers::pi * k / kRimCopies;
          auto copy = app.engine.display().newText(o);
          copy->name = "phraseRim";
          copy->setFillColor(w.rimColor);
          copy->setPosition(w.x + w.rim * std::cos(a), w.y + w.rim * std::sin(a));
          part->insert(copy);
        }
      }
      // Inserted after the rim copies, so the fill lies over them.
      part->insert(fill);
      texts_[i].push_back(fill);
    }
    part->setVisible(i == 0);
    insert(part);
    parts_.push_back(part);
  }
  frame_ = 1;
}

void LetteredArt::setFrame(int n) {
  if (n < 1 || n > frameCount()) return;
  frame_ = n;
  if (auto* s = dynamic_cast<qv::Sprite*>(art_.get())) s->setFrame(n);
  for (std::size_t i = 0; i < parts_.size(); ++i) parts_[i]->setVisible(static_cast<int>(i) + 1 == n);
}

std::vector<std::shared_ptr<qv::Text>> LetteredArt::phraseTexts(int n) const {
  if (n < 1 || n > static_cast<int>(texts_.size())) return {};
  return texts_[static_cast<std::size_t>(n - 1)];
}

}  // namespace quorvel
