/*
 * Makes a sprite's turned picture in ordinary memory, in two steps that share a SoftTurn. The
 * first finds the whole-pixel box the turned corners span and the sine and cosine of the turn
 * back. The second walks that box pixel by pixel, follows each one back to the texel it came from,
 * and notes which squares received any opacity. The plan must have succeeded before the second
 * step runs, since the output is laid out by its box.
 */
#include "engine/display/SoftTurn.h"

#include <algorithm>
#include <cmath>

namespace qv {

bool planSoftTurn(int w, int h, double angle, const SDL_FPoint& center, SoftTurn& turn) {
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return false;
  // The cast drops the fraction, so only whole quarter turns compare equal: 180 / 90 stays 2,
  // while 45 / 90 becomes 0 and differs from 0.5. Angle 0 is refused here too.
  if (static_cast<double>(static_cast<int>(angle / 90)) == angle / 90) return false;
  const double rad = angle * (M_PI / 180.0);
  const double sinA = std::sin(rad), cosA = std::cos(rad);
  // The corners' pixel middles turned about the centre.
  double xs[4], ys[4];
  const double px[4] = {0.5, w - 0.5, 0.5, w - 0.5}, py[4] = {0.5, 0.5, h - 0.5, h - 0.5};
  for (int i = 0; i < 4; ++i) {
    const double sx = px[i] - center.x, sy = py[i] - center.y;
    xs[i] = cosA * sx - sinA * sy + center.x;
    ys[i] = sinA * sx + cosA * sy + center.y;
  }
  // Rounded outwards so no turned corner is cut off. A 2 x 2 picture turned 45 degrees about (1,
  // 1) spans 0.29 to 1.71 each way, giving the box 0, 0, 2, 2.
  const int minX = static_cast<int>(std::floor(std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]))));
  const int maxX = static_cast<int>(std::ceil(std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]))));
  const int minY = static_cast<int>(std::floor(std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]))));
  const int maxY = static_cast<int>(std::ceil(std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]))));
  turn.box = {minX, minY, maxX - minX, maxY - minY};
  if (turn.box.w <= 0 || turn.box.h <= 0) return false;
  // Turned clockwise on screen: the turn back has the sine reversed.
  turn.isin = static_cast<int>(-sinA * 65536.0);
  // 65536 stands for 1, so a turn of 60 degrees gives 32768 here.
  turn.icos = static_cast<int>(cosA * 65536.0);
  return true;
}

void softTurnPixels(const Uint32* texels, int w, int h, const SDL_FPoint& center, bool flipX, const SoftTurn& turn,
                    Uint32* out, int pitch, StretchCache::Blocks& blocks) {
  constexpr int k = StretchCache::Blocks::kSize;
  const int bw = turn.box.w, bh = turn.box.h;
  blocks.cols = (bw + k - 1) / k;
  blocks.rows = (bh + k - 1) / k;
  blocks.used.assign(static_cast<std::size_t>(blocks.cols) * blocks.rows, false);
  const int cx = static_cast<int>(center.x * 65536.0), cy = static_cast<int>(center.y * 65536.0);
  constexpr int kHalf = 1 << 15;
  const int isin = turn.isin, icos = turn.icos;
  for (int y = 0; y < bh; ++y) {
    const double srcX = turn.box.x + 0 + 0.5 - center.x;
    const double srcY = turn.box.y + y + 0.5 - center.y;
    // Each row starts afresh from floating point, so rounding in the fixed-point steps cannot
    // build up from row to row. Taking off the half turns a pixel's middle into a texel index:
    // without a turn, middle 0.5 comes out as 0.
    int sdx = static_cast<int>((icos * srcX - isin * srcY) + cx - kHalf);
    int sdy = static_cast<int>((isin * srcX + icos * srcY) + cy - kHalf);
    Uint32* row = out + static_cast<std::ptrdiff_t>(y) * pitch;
    const std::size_t band = static_cast<std::size_t>(y / k) * blocks.cols;
    // Square by square along the row, the pixels' opacities gathered to mark it in use.
    for (int x0 = 0, square = 0; x0 < bw; x0 += k, ++square) {
      const int x1 = std::min(bw, x0 + k);
      Uint32 any = 0;
      for (int x = x0; x < x1; ++x, sdx += icos, sdy += isin) {
        int dx = sdx >> 16;
        const int dy = sdy >> 16;
        Uint32 p = 0;
        // As unsigned, a negative index becomes huge, so one comparison per axis rejects both
        // sides.
        if (static_cast<unsigned>(dx) < static_cast<unsigned>(w) && static_cast<unsigned>(dy) < static_cast<unsigned>(h)) {
          if (flipX) dx = w - 1 - dx;
          p = texels[static_cast<std::size_t>(dy) * w + dx];
        }
        any |= p;
        row[x] = p;
      }
      // Opacity is the top byte, so colour left in fully clear texels does not mark a square.
      if (any >> 24) blocks.used[band + square] = true;
    }
  }
  blocks.all = std::find(blocks.used.begin(), blocks.used.end(), false) == blocks.used.end();
}

}  // namespace qv
