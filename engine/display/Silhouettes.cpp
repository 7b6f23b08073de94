/*
 * Turns single frames of a sprite sheet into white silhouettes that keep only the frame's alpha,
 * and packs them onto shared page textures. The callback from `keeper` run-length codes the
 * source's alpha when its pixels are decoded, and `get` later reads those runs through the same
 * shared object. `get` lays out the frame, finds its drawn box, takes a slot from `place`, checks
 * that the float arithmetic survives the move, and returns a one-frame sheet. Pixels are uploaded
 * only when that sheet's texture is first asked for. Without coded alpha, `get` returns null.
 */
#include "engine/display/Silhouettes.h"

#include <algorithm>
#include <cstring>

#include "engine/display/Display.h"
#include "engine/display/Texture.h"

namespace qv {

// Expands the pixels x0 to x1 (exclusive) of one row into `out`, which must hold x1 - x0 bytes.
// The range may reach outside the image, and whatever lies there reads as 0. Runs of 2 x 0 and 3 x
// 255 read from 1 to 4 give 0, 255, 255.
void AlphaRuns::readRow(int y, int x0, int x1, std::uint8_t* out) const {
  if (x1 <= x0) return;
  std::memset(out, 0, static_cast<std::size_t>(x1 - x0));
  if (y < 0 || y >= height) return;
  int x = 0;
  // Runs store lengths, not positions, so the walk starts at the row's first run even when x0 lies
  // far to the right.
  for (std::uint32_t r = rowStart[static_cast<std::size_t>(y)]; r < rowStart[static_cast<std::size_t>(y) + 1] && x < x1; ++r) {
    const int end = x + length[r];
    const int from = std::max(x, x0), to = std::min(end, x1);
    if (from < to && value[r]) std::memset(out + (from - x0), value[r], static_cast<std::size_t>(to - from));
    x = end;
  }
}

// Codes each row on its own as pairs of alpha value and length, so 0, 0, 255, 255, 255 becomes 0 x
// 2 and 255 x 3. `rowStart` gets one entry more than there are rows, so that the last row also has
// an end.
AlphaRuns codeAlpha(const SDL_Surface& pixels) {
  AlphaRuns runs;
  SurfaceHandle converted;
  const SDL_Surface* src = &pixels;
  const SDL_PixelFormat* fmt = pixels.format;
  // The loop below reads 32-bit pixels with an alpha mask. A colour key is transparency that the
  // alpha bits alone do not show, so such a surface is converted too.
  if (fmt->BytesPerPixel != 4 || !fmt->Amask || SDL_HasColorKey(const_cast<SDL_Surface*>(&pixels))) {
    converted.reset(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&pixels), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) return runs;
    src = converted.get();
  }
  const Uint32 amask = src->format->Amask;
  const int ashift = src->format->Ashift;
  runs.width = src->w;
  runs.height = src->h;
  runs.format = src->format->format;
  runs.rowStart.reserve(static_cast<std::size_t>(src->h) + 1);
  const bool locked = SDL_MUSTLOCK(src) && SDL_LockSurface(const_cast<SDL_Surface*>(src)) == 0;
  const auto* base = static_cast<const unsigned char*>(src->pixels);
  for (int y = 0; y < src->h; ++y) {
    runs.rowStart.push_back(static_cast<std::uint32_t>(runs.value.size()));
    const auto* row = reinterpret_cast<const Uint32*>(base + static_cast<std::size_t>(y) * src->pitch);
    for (int x = 0; x < src->w;) {
      const auto a = static_cast<std::uint8_t>((row[x] & amask) >> ashift);
      // Lengths are 16-bit, so a longer run is split: 100000 equal pixels become 65535 and 34465.
      int end = x + 1;
      while (end < src->w && end - x < 65535 && static_cast<std::uint8_t>((row[end] & amask) >> ashift) == a) ++end;
      runs.value.push_back(a);
      runs.length.push_back(static_cast<std::uint16_t>(end - x));
      x = end;
    }
  }
  runs.rowStart.push_back(static_cast<std::uint32_t>(runs.value.size()));
  if (locked) SDL_UnlockSurface(const_cast<SDL_Surface*>(src));
  runs.value.shrink_to_fit();
  runs.length.shrink_to_fit();
  return runs;
}

// Computes the frame's texels with a border of one content unit on each side, and the one-frame
// description for a page holding them at x, y. With scale 2, a frame at 10 of width 20 takes
// texels 18 to 62. At x = 44 it becomes frame position 23 on the page.
std::optional<SilhouetteLayout> silhouetteLayout(const SheetFrame& frame, const SheetDescription& sheet,
                                                 int textureW, int textureH, const std::string& name,
                                                 int x, int y, int pageW, int pageH) {
  const int cw = sheet.sheetContentWidth, ch = sheet.sheetContentHeight;
  // Only whole scales work: 2048 texels over 1024 units give 2, while 1500 over 1024 is refused.
  // The slot's corner and the page's sides must be multiples of the scale as well, since the
  // description counts in whole content units.
  if (cw <= 0 || ch <= 0 || textureW % cw != 0 || textureH % ch != 0) return std::nullopt;
  const int sx = textureW / cw, sy = textureH / ch;
  if (sx <= 0 || sy <= 0 || x % sx != 0 || y % sy != 0) return std::nullopt;
  SilhouetteLayout layout;
  layout.scaleX = sx;
  layout.scaleY = sy;
  layout.texels = {(frame.x - 1) * sx, (frame.y - 1) * sy, (frame.x + frame.width + 1) * sx,
                   (frame.y + frame.height + 1) * sy};
  if (pageW <= 0) pageW = layout.width() + x;
  if (pageH <= 0) pageH = layout.height() + y;
  if (pageW % sx != 0 || pageH % sy != 0) return std::nullopt;
  SheetDescription& d = layout.description;
  d.sheetContentWidth = pageW / sx;
  d.sheetContentHeight = pageH / sy;
  d.frames.push_back({x / sx + 1, y / sy + 1, frame.width, frame.height});
  d.frameIndex[name] = 1;
  // Offsets that lead from the page back to the source: with texels from 18 placed at 44, the
  // offset is -26 texels, or -13 units at scale 2.
  layout.cut = {layout.texels.x0 - x, layout.texels.y0 - y, frame.x - 1 - x / sx, frame.y - 1 - y / sy,
                textureW, textureH};
  return layout;
}

bool movesExactly(int texel, Reach reach, int scale, int textureSide, int shift) {
  // The steps a sprite takes (see Sprite.cpp), in floats as there.
  const float side = static_cast<float>(textureSide);
  const float a = reach == Reach::FrameSide ? texel * static_cast<float>(scale) / side : texel / side;
  const float t = a * side;
  const float moved = t - static_cast<float>(shift);
  // The subtraction in double shows what the float one should have given; they differ when the
  // float result had to round.
  return static_cast<double>(moved) == static_cast<double>(t) - shift;
}

SurfaceHandle silhouettePixels(const AlphaRuns& alpha, const TexelBox& box) {
  const int w = box.x1 - box.x0, h = box.y1 - box.y0;
  if (alpha.empty() || w <= 0 || h <= 0) return nullptr;
  SurfaceHandle out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, alpha.format));
  if (!out) return nullptr;
  const SDL_PixelFormat* fmt = out->format;
  const Uint32 white = fmt->Rmask | fmt->Gmask | fmt->Bmask;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
  auto* base = static_cast<unsigned char*>(out->pixels);
  for (int y = 0; y < h; ++y) {
    alpha.readRow(box.y0 + y, box.x0, box.x1, row.data());
    auto* px = reinterpret_cast<Uint32*>(base + static_cast<std::size_t>(y) * out->pitch);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t a = row[static_cast<std::size_t>(x)];
      // Clear pixels become 0 in full rather than transparent white.
      px[x] = a ? white | (Uint32{a} << fmt->Ashift) : 0;
    }
  }
  return out;
}

Silhouettes::Silhouettes() : alpha_(std::make_shared<AlphaRuns>()) {}

ImageLoader::Inspect Silhouettes::keeper() const {
  // Written where the source is decoded, read only after its texture is made (which waits
  // for the decoding to finish).
  std::shared_ptr<AlphaRuns> alpha = alpha_;
  // The callback shares ownership of the runs, so it may outlive this object. It assigns into the
  // shared object instead of replacing it, which is how `get` sees the result.
  return [alpha](const SDL_Surface& pixels) { *alpha = codeAlpha(pixels); };
}

// Fills a page in rows from left to right, each as high as its tallest slot. On a page 1024 wide,
// slots of 400 land at 0 and 400, and the third starts a new row.
std::shared_ptr<Silhouettes::PageTexture> Silhouettes::place(int w, int h, int& x, int& y) {
  std::shared_ptr<PageTexture> page = page_.texture.lock();
  if (page) {
    if (page_.x + w > page_.side) {  // the next row
      page_.x = 0;
      page_.y += page_.rowHeight;
      page_.rowHeight = 0;
    }
    if (page_.x + w > page_.side || page_.y + h > page_.side) page.reset();
  }
  if (!page) {
    // Only the old page's remaining space is given up here; sheets already placed on it are
    // unaffected.
    page_ = {};
    page_.side = kPageSide;
    while (page_.side < w || page_.side < h) page_.side *= 2;
    page = std::make_shared<PageTexture>();
    page->side = page_.side;
    page_.texture = page;
  }
  x = page_.x, y = page_.y;
  page_.x += w;
  page_.rowHeight = std::max(page_.rowHeight, h);
  return page;
}

std::shared_ptr<const ImageSheet> Silhouettes::get(int index, const std::string& name, Display& display) {
  // Sheets are held weakly, so one still in use is shared and an expired one is made again.
  if (auto it = made_.find(index); it != made_.end())
    if (auto sheet = it->second.lock()) return sheet;
  if (!source_) return nullptr;
  const SheetFrame* frame = source_->frame(index);
  const std::shared_ptr<Texture>& sourceTexture = source_->texture();
  if (!frame || !sourceTexture) return nullptr;
  sourceTexture->get();  // the source's pixels decoded (and looked at) by now
  if (alpha_->empty()) return nullptr;
  const auto slot = silhouetteLayout(*frame, source_->description(), alpha_->width, alpha_->height, name);
  if (!slot) return nullptr;
  // What of it is worth drawing, as the whole sheet's box (found the same way, then moved).
  TexelBox box;
  {
    SurfaceHandle pixels = silhouettePixels(*alpha_, slot->texels);
    if (!pixels) return nullptr;
    const std::vector<TexelBox> drawnHere = findDrawnBoxes(*pixels, slot->description);
    if (!drawnHere.empty()) box = drawnHere.front();
  }

  std::shared_ptr<PageTexture> page;
  int x = 0, y = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    page = place(slot->width(), slot->height(), x, y);
    const int shiftX = slot->texels.x0 - x, shiftY = slot->texels.y0 - y;
    bool exact = true;
    for (int v : {frame->x, frame->x + frame->width})
      exact = exact && movesExactly(v, Reach::FrameSide, slot->scaleX, alpha_->width, shiftX);
    for (int v : {frame->y, frame->y + frame->height})
      exact = exact && movesExactly(v, Reach::FrameSide, slot->scaleY, alpha_->height, shiftY);
    if (!box.empty()) {
      // The box counts from the slot's corner, so adding the slot's origin gives source texels,
      // the numbers a sprite would start from.
      for (int v : {box.x0 + slot->texels.x0, box.x1 + slot->texels.x0})
        exact = exact && movesExactly(v, Reach::BoxSide, 1, alpha_->width, shiftX);
      for (int v : {box.y0 + slot->texels.y0, box.y1 + slot->texels.y0})
        exact = exact && movesExactly(v, Reach::BoxSide, 1, alpha_->height, shiftY);
    }
    if (exact) break;
    // Rare: a page corner right of or below the frame whose move would round. A page of its
    // own puts it at the corner, whose moves are always exact.
    page_ = {};
  }
  const auto layout = silhouetteLayout(*frame, source_->description(), alpha_->width, alpha_->height, name, x, y,
                                       page->side, page->side);
  if (!layout) return nullptr;
  // The pixels go onto the page when first drawn (the renderer, and so the display, is alive
  // whenever a texture is asked for its pixels).
  Display* shown = &display;
  std::shared_ptr<const AlphaRuns> alpha = alpha_;
  const TexelBox texels = slot->texels;
  auto texture = std::make_shared<Texture>(
      Texture::View{}, page->side, page->side,
      [shown, alpha, texels, x, y, page = page.get()]() -> SDL_Texture* {
        // The first silhouette drawn from a page creates its texture; later ones find it and
        // upload only their own rectangle.
        if (!page->texture) {
          // Made clear, as a decoded sheet's texture is made, so its layout and modes are alike.
          SurfaceHandle blank(SDL_CreateRGBSurfaceWithFormat(0, page->side, page->side, 32, alpha->format));
          if (!blank) return nullptr;
          SDL_FillRect(blank.get(), nullptr, 0);
          page->texture = shown->textureOf(std::move(blank), "silhouettes");
          if (!page->texture) return nullptr;
        }
        SDL_Texture* t = page->texture->get();
        SurfaceHandle pixels = silhouettePixels(*alpha, texels);
        Uint32 format = 0;
        if (!t || !pixels || SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
        // SDL_UpdateTexture takes raw bytes in the texture's own format, which may differ from
        // that of the surface it was made from.
        if (format != pixels->format->format) {
          pixels.reset(SDL_ConvertSurfaceFormat(pixels.get(), format, 0));
          if (!pixels) return nullptr;
        }
        const SDL_Rect at{x, y, pixels->w, pixels->h};
        return SDL_UpdateTexture(t, &at, pixels->pixels, pixels->pitch) == 0 ? t : nullptr;
      },
      page, display.rendererToken());
  auto drawn = std::make_shared<DrawnBoxes>();
  drawn->boxes.push_back(box.empty() ? box : TexelBox{box.x0 + x, box.y0 + y, box.x1 + x, box.y1 + y});
  auto sheet = std::make_shared<ImageSheet>(layout->description, std::move(texture), name, drawn);
  sheet->setCutFrom(layout->cut);
  made_[index] = sheet;
  return sheet;
}

// Expired entries stay in the map until their frame is requested again, so they have to be left
// out of the count.
int Silhouettes::alive() const {
  int n = 0;
  for (const auto& [index, sheet] : made_) n += !sheet.expired();
  return n;
}

}  // namespace qv
