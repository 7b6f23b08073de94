#pragma once
// SDL's software renderer turns a sprite (SDL_RenderCopyEx at an angle) by making a picture of
// the turned box, each pixel the nearest texel turned back about the centre, every time, and
// blending that over the target. The same turn, texel for texel, done here into a kept
// picture: the blend then leaves out the picture's clear squares (its corners outside the
// turned sprite and the sprite's own clear parts), and no picture is made and freed each time.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/display/StretchCache.h"

namespace qv {

struct SoftTurn {
  SDL_Rect box{};  // the turned picture, from the copy's corner (SDL's rect_dest)
  int isin = 0, icos = 0;  // the turn back, 16.16 fixed point
};

// The turn SDL makes of a w x h picture by `angle` degrees about `center` (from its corner);
// false for a multiple of 90 degrees (SDL's other way) or a size it would not turn.
bool planSoftTurn(int w, int h, double angle, const SDL_FPoint& center, SoftTurn& turn);

// Turns the ARGB texels (w x h, row by row) into out (turn.box's size, `pitch` pixels a row),
// nearest texels, mirrored left to right as flagged, with SDL's arithmetic; pixels no texel
// lands on are clear. `blocks` learns the squares in use.
void softTurnPixels(const Uint32* texels, int w, int h, const SDL_FPoint& center, bool flipX, const SoftTurn& turn,
                    Uint32* out, int pitch, StretchCache::Blocks& blocks);

}  // namespace qv
