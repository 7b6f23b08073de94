#pragma once
// Art that carries English words (the Today / All time switch, the medal banners). In English
// it is the lettered sprite as drawn. In a language with its own phrases it is the same art
// without its words (or nothing, where the words are all the art there is) with the phrases
// written over it in the game's font, in the place and colours the words had, set smaller when
// a phrase is longer than the room. A language that lacks one of the phrases keeps the English
// art rather than showing lower-cased English.
//
// A display group with frames counted from 1, like the multi-frame sprite it stands in for.

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/display/Group.h"

namespace qv {
class Text;
}

namespace quorvel {

struct App;

// One run of words on a frame.
struct Lettering {
  std::string phrase;      // the English text, looked up in the player's language
  double x = 0, y = 0;     // its centre, from the art's centre
  double room = 0;         // the width the words may take (0: any)
  double size = 16;        // font size in content units
  qv::Color fill{1.f, 1.f, 1.f, 1.f};
  double rim = 0;          // a rim of this width round the letters, as banners have (0: none)
  qv::Color rimColor{0.f, 0.f, 0.f, 1.f};
};

struct LetteredFrame {
  std::string frame;       // the English art
  std::string blankFrame;  // the same art without words; empty: the words are the whole art
  std::vector<Lettering> words;
};

class LetteredArt : public qv::Group {
 public:
  static std::shared_ptr<LetteredArt> create(App& app, std::vector<LetteredFrame> frames);

  // Shows frame n (1 ..); out of range does nothing.
  void setFrame(int n);
  int frame() const { return frame_; }
  int frameCount() const { return static_cast<int>(frames_.size()); }
  // True when the words are written as text (another language), false for the English art.
  bool lettered() const { return lettered_; }
  // The texts that carry frame n's phrases (the rim copies left out); none in English.
  std::vector<std::shared_ptr<qv::Text>> phraseTexts(int n) const;

 private:
  LetteredArt() = default;
  void build(App& app);

  std::vector<LetteredFrame> frames_;
  bool lettered_ = false;
  int frame_ = 1;
  std::shared_ptr<qv::DisplayObject> art_;      // English: the lettered frames
  std::vector<std::shared_ptr<qv::Group>> parts_;  // lettered: one group per frame
  std::vector<std::vector<std::shared_ptr<qv::Text>>> texts_;
};

}  // namespace quorvel
