#pragma once
// White silhouettes of a sheet's frames, made one frame at a time when first asked for.
// A silhouette is the frame's own coverage in white: (255, 255, 255, a) where the frame's
// alpha a is above 0 and clear black elsewhere, texel for texel what a whole white copy of the
// sheet would hold. Instead of such a copy (as large as the sheet, of which a game shows a few
// frames at a time) only the sheet's alpha is kept, a quarter of its pixels, run-length coded.
// Each silhouette is a sheet of its own over a shared page: the frame with a margin of the
// source's texels round it, at the source's texel scale, so it samples at its edges as the
// whole sheet would. Its pixels go onto the page when it is first drawn (a page's texture is
// made then too): a list of locked characters makes silhouettes for all of them, and shows a
// few. A silhouette goes with the last sprite that shows it (a page with the last of its
// silhouettes) and is made again when asked again.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/ImageLoader.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/SdlHandles.h"

namespace qv {

class Display;

// The alpha of a decoded sheet, each row as runs of one value.
struct AlphaRuns {
  int width = 0, height = 0;
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;  // the decoded pixels' own layout
  std::vector<std::uint32_t> rowStart;       // index of each row's first run; height + 1 entries
  std::vector<std::uint8_t> value;           // a run's alpha
  std::vector<std::uint16_t> length;         // a run's length, 1 to 65535 texels

  bool empty() const { return width <= 0 || height <= 0; }
  // The alpha of texels [x0, x1) of row y into out (0 outside the plane).
  void readRow(int y, int x0, int x1, std::uint8_t* out) const;
};

// Codes the alpha of 32-bit pixels (any other layout is converted first); empty on failure.
AlphaRuns codeAlpha(const SDL_Surface& pixels);

// Where a frame's silhouette comes from in the sheet's texels: the frame's content box grown by
// one content unit each way (every texel that smoothing at its edges reads), scaled to the
// texture. Placed at (x, y) of a page (a texture shared by several silhouettes, its sides powers
// of two, so that texture coordinates moved from the whole sheet's are exact, see CutFrom): the
// description of the one-frame sheet over the page (in content units of the sheet's own texel
// scale) and the cut. Nothing when that scale is not whole (1, 2 or 4 for the usual variants).
struct SilhouetteLayout {
  TexelBox texels;  // in the whole sheet's texture
  int scaleX = 1, scaleY = 1;
  SheetDescription description;
  CutFrom cut;
  int width() const { return texels.x1 - texels.x0; }
  int height() const { return texels.y1 - texels.y0; }
};
std::optional<SilhouetteLayout> silhouetteLayout(const SheetFrame& frame, const SheetDescription& sheet,
                                                 int textureW, int textureH, const std::string& name,
                                                 int x = 0, int y = 0, int pageW = 0, int pageH = 0);
// Whether a sprite's texture coordinates for a texel of the whole sheet (a frame's side, or its
// drawn box's: `texel`, reached as `reach` says) move onto the page without rounding. Always
// for a page corner left of and above the texel; checked for the others.
enum class Reach { FrameSide, BoxSide };
bool movesExactly(int texel, Reach reach, int scale, int textureSide, int shift);

// The white pixels of a box of the plane, in the plane's pixel layout; null on failure.
SurfaceHandle silhouettePixels(const AlphaRuns& alpha, const TexelBox& box);

class Silhouettes {
 public:
  Silhouettes();
  // Keeps the alpha of the source's pixels where they are decoded (give it to the source's
  // Display::loadImageSheet).
  ImageLoader::Inspect keeper() const;
  // The sheet whose frames are outlined (loaded with keeper()).
  void setSource(std::shared_ptr<const ImageSheet> source) { source_ = std::move(source); }
  const std::shared_ptr<const ImageSheet>& source() const { return source_; }

  // The silhouette of the source's frame `index`, one frame named `name`; the one made before
  // while a sprite still shows it. Null when there is no such frame or its pixels are missing.
  std::shared_ptr<const ImageSheet> get(int index, const std::string& name, Display& display);
  // Silhouettes alive now (made and still shown).
  int alive() const;

 // Silhouettes go onto pages of this side (or the next power of two that holds one), row after
  // row; a page goes with the last silhouette on it.
  static constexpr int kPageSide = 512;

 private:
  // A page's texture, made when the first silhouette on it is first drawn.
  struct PageTexture {
    int side = 0;
    std::shared_ptr<Texture> texture;
  };
  struct Page {
    std::weak_ptr<PageTexture> texture;
    int side = 0;
    int x = 0, y = 0, rowHeight = 0;  // where the next one goes
  };
  // A place for a w x h silhouette on the open page, or on a new one.
  std::shared_ptr<PageTexture> place(int w, int h, int& x, int& y);

  std::shared_ptr<AlphaRuns> alpha_;
  std::shared_ptr<const ImageSheet> source_;
  std::map<int, std::weak_ptr<const ImageSheet>> made_;
  Page page_;
};

}  // namespace qv
