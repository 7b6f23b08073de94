#pragma once
// An image sheet: one texture holding many frames, and the description that names them.
// Frame rectangles are in pixels of the 1x image; the texture may be a @2x or @4x variant, and
// sheetContentWidth/Height let the same 1x rectangles address it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

namespace qv {

class Log;
class Texture;

struct SheetFrame {
  int x = 0, y = 0, width = 0, height = 0;  // 1x sheet pixels, origin top left
};

struct SheetDescription {
  std::vector<SheetFrame> frames;  // a frame's index is its place here, counted from 1
  int sheetContentWidth = 0, sheetContentHeight = 0;  // size of the 1x image, pixels
  std::unordered_map<std::string, int> frameIndex;    // name -> index from 1
};

// A box of texture texels, [x0, x1) by [y0, y1); empty when it holds none.
struct TexelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const TexelBox&) const = default;
};

// What of each frame is worth drawing, found once from the decoded pixels. A frame's fully
// transparent margins add nothing to what is drawn under blend modes that leave the target as
// it is where alpha is 0, yet they cost fill; a sprite sends only this box.
struct DrawnBoxes {
  // By frame index from 1 at [index - 1]: the texels with alpha above 0, grown by one texel on
  // each side (linear filtering at the box's edge then reads the same texels as before) and
  // kept inside the frame; empty for a wholly transparent frame. Empty list: not known yet.
  std::vector<TexelBox> boxes;
};

// The texels of the texture that a frame covers (its 1x rectangle scaled to the image's size,
// widened to whole texels).
TexelBox frameTexels(const SheetFrame& frame, const SheetDescription& description, int imageW, int imageH);
// The drawn box of every frame of the description in these pixels.
std::vector<TexelBox> findDrawnBoxes(const SDL_Surface& pixels, const SheetDescription& description);

// Parses the JSON form ({frames, sheetContentWidth, sheetContentHeight, frameIndex}, also
// accepted nested under "sheet"). A broken description logs the source and the field.
std::optional<SheetDescription> parseSheetDescription(std::string_view json,
                                                      const std::string& source, Log& log);
std::optional<SheetDescription> loadSheetDescription(const std::string& path, Log& log);

// The image file to load for "DIR/NAME.png" at an image scale (1, 2 or 4): NAME@4x.png,
// NAME@2x.png or NAME.png, the largest one not above the scale that exists. Answers the plain
// path when none exists.
std::string chooseImageVariant(const std::string& path, int imageScale,
                               const std::function<bool(const std::string&)>& exists);

// Where a sheet's texture was cut from a larger one (a silhouette's, see Silhouettes.h): the
// texel and the content unit of the larger texture at this one's (0, 0), and the larger
// texture's size. A sprite works out its texture coordinates as on the larger texture and then
// moves them, so a renderer reads the same texels at the same places as it would there.
struct CutFrom {
  int texelX = 0, texelY = 0;      // the larger texture's texel at this one's (0, 0)
  int contentX = 0, contentY = 0;  // the larger sheet's content unit at this one's (0, 0)
  int width = 0, height = 0;       // the larger texture's size, texels
};

class ImageSheet {
 public:
  // texture: shared by every sprite of the sheet; loadedPath: the file it came from.
  // drawn: filled in when the pixels are decoded (may be null: every frame is drawn whole).
  ImageSheet(SheetDescription description, std::shared_ptr<Texture> texture,
             std::string loadedPath, std::shared_ptr<const DrawnBoxes> drawn = nullptr);

  const SheetDescription& description() const { return description_; }
  int frameCount() const { return static_cast<int>(description_.frames.size()); }
  // Index from 1, or nothing when the sheet has no frame of that name.
  std::optional<int> frameIndex(const std::string& name) const;
  // The name of a frame index ("" when it has none).
  const std::string& frameName(int index) const;
  // The frame at an index from 1, or null when out of range.
  const SheetFrame* frame(int index) const;

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const std::string& loadedPath() const { return loadedPath_; }
  // The box of a frame worth drawing, in texture texels, once the texture's pixels have been
  // decoded (ask after texture()->get()); null when not known: draw the whole frame.
  const TexelBox* drawnBox(int index) const;

  // Texture pixels per 1x sheet pixel (1, 2 or 4 for the usual variants).
  double texelScaleX() const;
  double texelScaleY() const;

  // Set for a texture cut from a larger one; null for a sheet of its own.
  const CutFrom* cutFrom() const { return cut_ ? &*cut_ : nullptr; }
  void setCutFrom(const CutFrom& cut) { cut_ = cut; }

 private:
  SheetDescription description_;
  std::shared_ptr<Texture> texture_;
  std::string loadedPath_;
  std::shared_ptr<const DrawnBoxes> drawn_;
  std::vector<std::string> names_;  // by index from 1; [0] unused
  std::optional<CutFrom> cut_;
};

}  // namespace qv
