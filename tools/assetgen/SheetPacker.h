#pragma once
// Places the frames of one sheet: a deterministic shelf packer. Frames are taken tallest first
// (ties by table order) and laid left to right in rows; each row is as tall as its first frame.
// Every frame keeps `padding` pixels of empty space around it so that filtering at the edges
// never picks up a neighbour.

#include <vector>

#include "tools/assetgen/FrameSpec.h"

namespace assetgen {

struct FrameRect {
  int x = 0, y = 0, width = 0, height = 0;  // 1x pixels, origin top left
};

struct SheetLayout {
  int width = 0, height = 0;     // 1x sheet content size in pixels
  std::vector<FrameRect> frames;  // in the order of the frame table
};

// maxWidth 0 picks a width near the square root of the total area. A frame wider than the
// chosen width widens the sheet instead of failing.
SheetLayout packShelves(const SheetSpec& sheet, int padding = 2, int maxWidth = 0);

}  // namespace assetgen
