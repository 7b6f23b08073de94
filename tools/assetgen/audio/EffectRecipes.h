#pragma once
// The recipe of every sound effect of the game: its file name, how loud it is mastered and,
// for the loops, the loop length. Recipes are pure functions of their name, so the same build
// always gives the same sound.

#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/audio/Synth.h"

namespace assetgen::audio {

// How an effect is mastered.
enum class Level {
  Hit,      // one-shot impacts and stings: peak -1 dBFS, RMS at most -14 dBFS
  Soft,     // interface clicks, ticks, tinkles: peak -4 dBFS, RMS at most -18 dBFS
  Loop,     // machine loops under the action: RMS -20 dBFS, peak at most -4 dBFS
  Ambient,  // background ambience: RMS -28 dBFS, peak at most -10 dBFS
  Pad,      // choir pads and jingles under the action: peak -3 dBFS
};

struct EffectRecipe {
  std::string name;         // file name without extension ("saw01")
  Level level = Level::Hit;
  bool loops = false;       // played repeating: its end joins its start seamlessly
  int version = 1;          // bump to regenerate this effect after changing its recipe
  std::function<Signal()> make;
};

// Every effect the game loads, in its load order.
const std::vector<EffectRecipe>& effectRecipes();

// Masters a finished signal to its level (and keeps loops seamless: no edge fades).
void master(Signal& s, Level level, bool loops);

}  // namespace assetgen::audio
