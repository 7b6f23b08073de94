#pragma once
// Button frames and the icons several sheets share.

#include <functional>
#include <string>

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/FrameSpec.h"

namespace assetgen {

// Draws an icon centred on (cx, cy), in 1x pixels.
using Icon = std::function<void(cairo_t*, double cx, double cy)>;

// Adds NAMEUp and NAMEDown (w x h): the same face, the second pressed in and darker.
void addButton(SheetSpec& sheet, const std::string& name, int w, int h, draw::ButtonFace face,
               Icon icon);

// A white cross whose arms reach `size` from the centre.
void iconCross(cairo_t* cr, double cx, double cy, double size);
// A tick of half-width `size` in `colour`, rimmed with ink.
void iconTick(cairo_t* cr, double cx, double cy, double size, const draw::Rgb& colour);

}  // namespace assetgen
