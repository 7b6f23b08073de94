#pragma once
// The content area: the fixed coordinate space the game draws in, fitted to the window.
// Portrait screens taller than 2:3 get 320 units across, wider ones 480 units down; the area
// is scaled uniformly to fit the window and centred (letterbox), so bars are under a unit.
// Its size is chosen once, for the window at launch, and kept for the life of the process,
// as on a phone: a later resize only fits the same area into the new window (refit), with a
// new scale and letterbox bars that may then be wide.

#include "engine/display/Geometry.h"

namespace qv {

struct ContentArea {
  // pixelW, pixelH: the window's size in pixels (values below 1 count as 1).
  static ContentArea compute(int pixelW, int pixelH);
  // The same content size (and image variant) fitted into a window of another size.
  ContentArea refit(int pixelW, int pixelH) const;

  int width = 320, height = 480;        // content units
  double scale = 1.0;                   // window pixels per content unit
  double offsetX = 0.0, offsetY = 0.0;  // letterbox bars, window pixels
  double screenOriginX = 0.0, screenOriginY = 0.0;  // content coords of the visible top-left (<= 0)
  double visibleWidth = 320.0, visibleHeight = 480.0;  // content size minus twice the origin
  int imageScale = 1;                   // 1, 2 or 4: which image variant to load
  int pixelWidth = 320, pixelHeight = 480;  // the window this was computed for

  // Window pixels to content units, and the matrix that maps content units to window pixels.
  Vec2 pixelToContent(Vec2 px) const;
  Affine contentToPixels() const;
};

// The image variant for a pixel density (window pixels per content unit): 4 from 3, 2 from 1.5.
int imageScaleFor(double pixelsPerUnit);

}  // namespace qv
