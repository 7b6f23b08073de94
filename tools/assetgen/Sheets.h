#pragma once
// The frame tables of the sheets drawn here, one source file each. Frame order is the frame
// index order of the written description.

#include "tools/assetgen/FrameSpec.h"

namespace assetgen::sheets {

SheetSpec uiSheet();       // `uI`: menu buttons, check boxes, logos, impacts, wings, halo
SheetSpec ui02Sheet();     // `uI02`: more buttons, medals, scale parts, warnings, flashes
SheetSpec gameSheet();     // `game`: hazards, the mulper, flies, face parts, sky, juice
SheetSpec splatsSheet();   // `splats`: the three growing juice splats, 19 frames each
SheetSpec splashSheet();   // `kestrowSplash`: the maker's barking dog, frames "1".."8"

}  // namespace assetgen::sheets
