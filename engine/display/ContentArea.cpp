/*
 * Chooses a content size from the launch window's shape, then derives scale, bars and visible
 * extent in a fitting step that can be repeated for later window sizes.
 */
#include "engine/display/ContentArea.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {
// ceil() that ignores the rounding noise of a ratio times a whole number (320 * 2.0 stays 640).
int ceilWhole(double v) { return static_cast<int>(std::ceil(v - 1e-9)); }
}  // namespace

int imageScaleFor(double pixelsPerUnit) {
  if (pixelsPerUnit >= 3.0) return 4;
  if (pixelsPerUnit >= 1.5) return 2;
  return 1;
}

ContentArea ContentArea::compute(int pixelW, int pixelH) {
  pixelW = std::max(pixelW, 1);
  pixelH = std::max(pixelH, 1);
  ContentArea a;
  a.pixelWidth = pixelW;
  a.pixelHeight = pixelH;
  const double ratio = static_cast<double>(pixelH) / pixelW;
  a.width = ratio > 1.5 ? 320 : ceilWhole(480.0 / ratio);
  // A 540x960 window has ratio 1.78, so the width is 320 and the height 568.9, rounded up to 569.
  a.height = ratio < 1.5 ? 480 : ceilWhole(320.0 * ratio);
  a = a.refit(pixelW, pixelH);
  // Needs the scale refit has just set; refit copies imageScale unchanged, so a resize keeps the
  // variant.
  a.imageScale = imageScaleFor(a.scale);
  return a;
}

ContentArea ContentArea::refit(int pixelW, int pixelH) const {
  ContentArea a = *this;
  a.pixelWidth = std::max(pixelW, 1);
  a.pixelHeight = std::max(pixelH, 1);
  a.scale = std::min(static_cast<double>(a.pixelWidth) / a.width,
                     static_cast<double>(a.pixelHeight) / a.height);
  // Never negative: rounding must not push the origin inside the content area.
  a.offsetX = std::max(0.0, (a.pixelWidth - a.width * a.scale) / 2.0);
  a.offsetY = std::max(0.0, (a.pixelHeight - a.height * a.scale) / 2.0);
  a.screenOriginX = -a.offsetX / a.scale;
  a.screenOriginY = -a.offsetY / a.scale;
  // The origin is zero or negative, so this widens: 320x480 units in a 960x480 window give origin
  // -320 and 960 visible units.
  a.visibleWidth = a.width - 2.0 * a.screenOriginX;
  a.visibleHeight = a.height - 2.0 * a.screenOriginY;
  return a;
}

Vec2 ContentArea::pixelToContent(Vec2 px) const {
  return {(px.x - offsetX) / scale, (px.y - offsetY) / scale};
}

Affine ContentArea::contentToPixels() const {
  // Scaling applies first, which keeps the offsets in pixels and makes this the inverse of
  // pixelToContent.
  return Affine::translate(offsetX, offsetY) * Affine::scale(scale, scale);
}

}  // namespace qv
