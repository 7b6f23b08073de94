#include "engine/display/Silhouettes.h"

#include <algorithm>
#include <cstring>

#include "engine/display/Display.h"
#include "engine/display/Texture.h"

namespace qv {

void AlphaRuns::readRow(int y, int x0, int x1, std::uint8_t* out) const {
  if (x1 <= x0) return;
  std::memset(out, 0, static_cast<std::size_t>(x1 - x0));
  if (y < 0 || y >= height) return;
  int x = 0;
  for (std::uint32_t r = rowStart[static_cast<std::size_t>(y)]; r < rowStart[static_cast<std::size_t>(y) + 1] && x < x1; ++r) {
    const int end = x + length[r];
    const int from = std::max(x, x0), to = std::min(end, x1);
    if (from < to && value[r]) std::memset(out + (from - x0), value[r], static_cast<std::size_t>(to - from));
    x = end;
  }
}

AlphaRuns codeAlpha(const SDL_Surface& pixels) {
  AlphaRuns runs;
  SurfaceHandle converted;
  const SDL_Surface* src = &pixels;
  const SDL_PixelFormat* fmt = pixels.format;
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

std::optional<SilhouetteLayout> silhouetteLayout(const SheetFrame& frame, const SheetDescription& sheet,
                                                 int textureW, int textureH, const std::string& name) {
  const int cw = sheet.sheetContentWidth, ch = sheet.sheetContentHeight;
  if (cw <= 0 || ch <= 0 || textureW % cw != 0 || textureH % ch != 0) return std::nullopt;
  const int sx = textureW / cw, sy = textureH / ch;
  if (sx <= 0 || sy <= 0) return std::nullopt;
  SilhouetteLayout layout;
  layout.texels = {(frame.x - 1) * sx, (frame.y - 1) * sy, (frame.x + frame.width + 1) * sx,
                   (frame.y + frame.height + 1) * sy};
  auto powerOfTwo = [](int n, int step) {
    int p = step;  // a whole number of content units, and at least the box
    while (p < n) p *= 2;
    return p;
  };
  // The scale is 1, 2 or 4 (a power of two itself) for every variant we make; another
  // whole scale still works, with a side that is a multiple of it.
  layout.width = powerOfTwo(layout.texels.x1 - layout.texels.x0, sx);
  layout.height = powerOfTwo(layout.texels.y1 - layout.texels.y0, sy);
  SheetDescription& d = layout.description;
  d.sheetContentWidth = layout.width / sx;
  d.sheetContentHeight = layout.height / sy;
  d.frames.push_back({1, 1, frame.width, frame.height});
  d.frameIndex[name] = 1;
  layout.cut = {layout.texels.x0, layout.texels.y0, frame.x - 1, frame.y - 1, textureW, textureH};
  return layout;
}

SurfaceHandle silhouettePixels(const AlphaRuns& alpha, const TexelBox& box, int w, int h) {
  const int bw = std::min(box.x1 - box.x0, w), bh = std::min(box.y1 - box.y0, h);
  if (alpha.empty() || w <= 0 || h <= 0) return nullptr;
  SurfaceHandle out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, alpha.format));
  if (!out) return nullptr;
  SDL_FillRect(out.get(), nullptr, 0);
  const SDL_PixelFormat* fmt = out->format;
  const Uint32 white = fmt->Rmask | fmt->Gmask | fmt->Bmask;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(bw, 0)));
  auto* base = static_cast<unsigned char*>(out->pixels);
  for (int y = 0; y < bh; ++y) {
    alpha.readRow(box.y0 + y, box.x0, box.x0 + bw, row.data());
    auto* px = reinterpret_cast<Uint32*>(base + static_cast<std::size_t>(y) * out->pitch);
    for (int x = 0; x < bw; ++x) {
      const std::uint8_t a = row[static_cast<std::size_t>(x)];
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
  return [alpha](const SDL_Surface& pixels) { *alpha = codeAlpha(pixels); };
}

std::shared_ptr<const ImageSheet> Silhouettes::get(int index, const std::string& name, Display& display) {
  if (auto it = made_.find(index); it != made_.end())
    if (auto sheet = it->second.lock()) return sheet;
  if (!source_) return nullptr;
  const SheetFrame* frame = source_->frame(index);
  const std::shared_ptr<Texture>& texture = source_->texture();
  if (!frame || !texture) return nullptr;
  texture->get();  // the source's pixels decoded (and looked at) by now
  if (alpha_->empty()) return nullptr;
  const auto layout = silhouetteLayout(*frame, source_->description(), alpha_->width, alpha_->height, name);
  if (!layout) return nullptr;
  std::shared_ptr<ImageSheet> sheet = display.sheetFromPixels(
      silhouettePixels(*alpha_, layout->texels, layout->width, layout->height), layout->description, name);
  if (!sheet) return nullptr;
  sheet->setCutFrom(layout->cut);
  made_[index] = sheet;
  return sheet;
}

int Silhouettes::alive() const {
  int n = 0;
  for (const auto& [index, sheet] : made_) n += !sheet.expired();
  return n;
}

}  // namespace qv
