#pragma once
// What every sprite drawer hands to the sheet packer: a named frame of a fixed 1x size and a
// function that draws it. The packer scales the Cairo context for the @2x and @4x sheets, so a
// drawer always works in 1x units and its vector art is drawn at full resolution every time.

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct FrameSpec {
  std::string name;
  int width = 0;   // 1x pixels
  int height = 0;  // 1x pixels
  // Draws into the box (0, 0)-(width, height) in 1x units. Must be deterministic.
  std::function<void(cairo_t*)> draw;
};

using SheetSpec = std::vector<FrameSpec>;

}  // namespace assetgen
