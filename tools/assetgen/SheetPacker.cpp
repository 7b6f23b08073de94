/*
 * Packs frames into rows from a height-sorted list of indices, leaving the frame table itself
 * untouched. The sheet width is settled first, because it decides where every row breaks. An empty
 * table returns a layout of size zero.
 */
#include "tools/assetgen/SheetPacker.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>

namespace assetgen {

SheetLayout packShelves(const SheetSpec& sheet, int padding, int maxWidth) {
  assert(padding >= 0);
  SheetLayout layout;
  layout.frames.resize(sheet.size());
  if (sheet.empty()) return layout;

  long long area = 0;
  int widest = 0;
  for (const FrameSpec& f : sheet) {
    assert(f.width > 0 && f.height > 0);
    area += static_cast<long long>(f.width + padding) * (f.height + padding);
    widest = std::max(widest, f.width);
  }
  // The 1.15 leaves slack for unfilled row ends: four 30 by 30 frames with padding 2 have area
  // 4096, so the width is 74.
  int width = maxWidth > 0 ? maxWidth
                           : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)) * 1.15));
  width = std::max(width, widest + 2 * padding);

  std::vector<size_t> order(sheet.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return sheet[a].height > sheet[b].height; });

  int x = padding, y = padding, rowHeight = 0, used = 0;
  for (size_t i : order) {
    const FrameSpec& f = sheet[i];
    if (x + f.width + padding > width && x > padding) {
      y += rowHeight + padding;
      x = padding;
      rowHeight = 0;
    }
    // Storing by table index, not by packing order, keeps frames[i] matched to sheet[i].
    layout.frames[i] = {x, y, f.width, f.height};
    x += f.width + padding;
    used = std::max(used, x);
    rowHeight = std::max(rowHeight, f.height);
  }
  layout.width = maxWidth > 0 ? width : used;
  layout.height = y + rowHeight + padding;
  return layout;
}

}  // namespace assetgen
