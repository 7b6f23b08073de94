/*
 * Reads sheet descriptions from JSON, picks the image file that suits a scale, and converts frames
 * from the sheet's content units to texels of the image really loaded. Parsing is all or nothing:
 * a description that comes out has a positive size, frames that lie inside it, and names that
 * point at existing frames. Frame numbers count from 1 in the JSON and in the ImageSheet
 * accessors, while the vectors behind them count from 0, so the accessors check the range and
 * subtract one.
 */
#include "engine/display/ImageSheet.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/display/SdlHandles.h"
#include "engine/display/Texture.h"

namespace qv {

namespace {

using nlohmann::json;

// Reads a whole number field; logs "SOURCE: FIELD ..." and answers nothing when it is wrong.
std::optional<int> wholeField(const json& obj, const char* key, const std::string& where,
                              const std::string& source, Log& log) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) {
    log.write("Sheet description " + source + ": " + where + key + " is missing or not a whole number");
    return std::nullopt;
  }
  return it->get<int>();
}

}  // namespace

std::optional<SheetDescription> parseSheetDescription(std::string_view text,
                                                      const std::string& source, Log& log) {
  // With exceptions off, malformed text yields a discarded value, which the next test turns into a
  // log line.
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    log.write("Sheet description " + source + ": not a JSON object");
    return std::nullopt;
  }
  // Accepts a nested form, with the fields under "sheet", and a flat one. A "sheet" that is not an
  // object is ignored and the top level is read instead.
  const json& sheet = doc.contains("sheet") && doc["sheet"].is_object() ? doc["sheet"] : doc;
  SheetDescription d;
  // Both fields are read before either is tested, so one run logs both faults.
  auto w = wholeField(sheet, "sheetContentWidth", "", source, log);
  auto h = wholeField(sheet, "sheetContentHeight", "", source, log);
  if (!w || !h) return std::nullopt;
  if (*w <= 0 || *h <= 0) {
    log.write("Sheet description " + source + ": sheetContentWidth/Height must be positive");
    return std::nullopt;
  }
  d.sheetContentWidth = *w;
  d.sheetContentHeight = *h;

  auto frames = sheet.find("frames");
  if (frames == sheet.end() || !frames->is_array()) {
    log.write("Sheet description " + source + ": frames is missing or not a list");
    return std::nullopt;
  }
  for (std::size_t i = 0; i < frames->size(); ++i) {
    const json& f = (*frames)[i];
    // Counted from 1 to match the numbers used in frameIndex.
    const std::string where = "frames[" + std::to_string(i + 1) + "].";
    if (!f.is_object()) {
      log.write("Sheet description " + source + ": " + where.substr(0, where.size() - 1) + " is not an object");
      return std::nullopt;
    }
    auto x = wholeField(f, "x", where, source, log), y = wholeField(f, "y", where, source, log);
    auto fw = wholeField(f, "width", where, source, log), fh = wholeField(f, "height", where, source, log);
    if (!x || !y || !fw || !fh) return std::nullopt;
    // Touching the far edge is allowed: x 96 with width 32 fits a sheet 128 wide.
    if (*fw <= 0 || *fh <= 0 || *x < 0 || *y < 0 || *x + *fw > d.sheetContentWidth ||
        *y + *fh > d.sheetContentHeight) {
      log.write("Sheet description " + source + ": " + where + "x/y/width/height lie outside the sheet");
      return std::nullopt;
    }
    d.frames.push_back({*x, *y, *fw, *fh});
  }

  // frameIndex sits beside "sheet" in the nested form, beside the frames in the flat one.
  const json* index = sheet.contains("frameIndex") ? &sheet["frameIndex"]
                      : doc.contains("frameIndex") ? &doc["frameIndex"] : nullptr;
  if (!index || !index->is_object()) {
    log.write("Sheet description " + source + ": frameIndex is missing or not an object");
    return std::nullopt;
  }
  for (auto it = index->begin(); it != index->end(); ++it) {
    // Compared as long long before the narrowing to int below, so a huge number is rejected
    // instead of wrapping into range. With no frames, an empty frameIndex passes but any entry
    // fails.
    if (!it.value().is_number_integer() || it.value().get<long long>() < 1 ||
        it.value().get<long long>() > static_cast<long long>(d.frames.size())) {
      log.write("Sheet description " + source + ": frameIndex." + it.key() +
                " is not a frame number from 1 to " + std::to_string(d.frames.size()));
      return std::nullopt;
    }
    d.frameIndex[it.key()] = it.value().get<int>();
  }
  return d;
}

std::optional<SheetDescription> loadSheetDescription(const std::string& path, Log& log) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log.write("Sheet description " + path + ": cannot be read");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseSheetDescription(text.str(), path, log);
}

std::string chooseImageVariant(const std::string& path, int imageScale,
                               const std::function<bool(const std::string&)>& exists) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder: "v1.2/hero" has no extension, so the suffix
  // goes at its end.
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExt ? path.substr(0, dot) : path;
  const std::string ext = hasExt ? path.substr(dot) : "";
  for (int s : {4, 2}) {
    if (s > imageScale) continue;
    std::string candidate = stem + "@" + std::to_string(s) + "x" + ext;
    if (exists(candidate)) return candidate;
  }
  return path;
}

// Rounds outwards, so a texel the frame only partly covers is included. With content width 100 and
// an image 150 wide, x 5 and width 6 span 7.5 to 16.5 and give texels 7 to 17, the end being
// exclusive. The products are long long so that large sheets do not overflow int.
TexelBox frameTexels(const SheetFrame& f, const SheetDescription& d, int imageW, int imageH) {
  const long long cw = std::max(1, d.sheetContentWidth), ch = std::max(1, d.sheetContentHeight);
  auto down = [](long long a, long long b) { return static_cast<int>(a / b); };
  auto up = [](long long a, long long b) { return static_cast<int>((a + b - 1) / b); };
  TexelBox t{down(1LL * f.x * imageW, cw), down(1LL * f.y * imageH, ch),
             up(1LL * (f.x + f.width) * imageW, cw), up(1LL * (f.y + f.height) * imageH, ch)};
  t.x0 = std::clamp(t.x0, 0, imageW), t.x1 = std::clamp(t.x1, 0, imageW);
  t.y0 = std::clamp(t.y0, 0, imageH), t.y1 = std::clamp(t.y1, 0, imageH);
  return t;
}

// Returns one box for each frame, in frame order, so a box's position matches its frame's. A box
// is the smallest one around the texels with non-zero alpha, widened by one texel.
std::vector<TexelBox> findDrawnBoxes(const SDL_Surface& pixels, const SheetDescription& d) {
  const int w = pixels.w, h = pixels.h;
  std::vector<TexelBox> boxes;
  boxes.reserve(d.frames.size());
  const SDL_PixelFormat* fmt = pixels.format;
  const bool hasKey = SDL_HasColorKey(const_cast<SDL_Surface*>(&pixels));
  if (!fmt->Amask && !hasKey && !fmt->palette) {
    // No alpha at all: every texel is opaque.
    for (const SheetFrame& f : d.frames) boxes.push_back(frameTexels(f, d, w, h));
    return boxes;
  }
  // Alpha is read from 32-bit pixels; any other layout is converted once.
  SurfaceHandle converted;
  const SDL_Surface* src = &pixels;
  // A colour key or a palette keeps transparency outside the alpha bits of a 32-bit pixel, so such
  // surfaces cannot be scanned as they are.
  if (fmt->BytesPerPixel != 4 || !fmt->Amask || hasKey) {
    converted.reset(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&pixels), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) {
      // Without a readable copy the whole frame counts as drawn, which never cuts off visible
      // pixels.
      for (const SheetFrame& f : d.frames) boxes.push_back(frameTexels(f, d, w, h));
      return boxes;
    }
    src = converted.get();
  }
  const Uint32 amask = src->format->Amask;
  const bool locked = SDL_MUSTLOCK(src) && SDL_LockSurface(const_cast<SDL_Surface*>(src)) == 0;
  const auto* base = static_cast<const unsigned char*>(src->pixels);
  for (const SheetFrame& f : d.frames) {
    const TexelBox t = frameTexels(f, d, w, h);
    // Starts inside out, so the first drawn row sets all four edges through min and max. A frame
    // with no drawn texel keeps this box and is caught by empty() below.
    TexelBox b{t.x1, t.y1, t.x0, t.y0};  // nothing seen yet
    for (int y = t.y0; y < t.y1; ++y) {
      // The pitch is in bytes and may include padding, so the row is found on the byte pointer
      // before the cast.
      const auto* row = reinterpret_cast<const Uint32*>(base + static_cast<std::size_t>(y) * src->pitch);
      int first = t.x0;
      while (first < t.x1 && !(row[first] & amask)) ++first;
      if (first == t.x1) continue;
      // Needs no lower bound: the test above proved that the row has a drawn texel, and the scan
      // stops there at the latest.
      int last = t.x1 - 1;
      while (!(row[last] & amask)) --last;
      b.x0 = std::min(b.x0, first), b.x1 = std::max(b.x1, last + 1);
      b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y + 1);
    }
    if (b.empty()) {
      boxes.push_back({});
      continue;
    }
    // The extra texel stays within the frame, so a neighbouring frame is never taken in. In a
    // frame spanning 0 to 32, texels drawn from 0 to 10 give 0 to 11.
    boxes.push_back({std::max(t.x0, b.x0 - 1), std::max(t.y0, b.y0 - 1), std::min(t.x1, b.x1 + 1),
                     std::min(t.y1, b.y1 + 1)});
  }
  if (locked) SDL_UnlockSurface(const_cast<SDL_Surface*>(src));
  return boxes;
}

ImageSheet::ImageSheet(SheetDescription description, std::shared_ptr<Texture> texture,
                       std::string loadedPath, std::shared_ptr<const DrawnBoxes> drawn)
    : description_(std::move(description)), texture_(std::move(texture)),
      loadedPath_(std::move(loadedPath)), drawn_(std::move(drawn)) {
  // One slot more than there are frames: slot 0 stays empty so that names_ can be indexed by frame
  // number directly.
  names_.resize(description_.frames.size() + 1);
  // Several names may share a frame: the alphabetically first one answers frameName().
  for (const auto& [n, i] : description_.frameIndex)
    if (i >= 1 && i < static_cast<int>(names_.size()) && (names_[i].empty() || n < names_[i]))
      names_[i] = n;
}

std::optional<int> ImageSheet::frameIndex(const std::string& name) const {
  auto it = description_.frameIndex.find(name);
  if (it == description_.frameIndex.end()) return std::nullopt;
  return it->second;
}

// The static empty string gives an out-of-range number something lasting to refer to; a frame
// without a name also answers with an empty string.
const std::string& ImageSheet::frameName(int index) const {
  static const std::string kNone;
  return index >= 1 && index < static_cast<int>(names_.size()) ? names_[index] : kNone;
}

const SheetFrame* ImageSheet::frame(int index) const {
  if (index < 1 || index > frameCount()) return nullptr;
  return &description_.frames[index - 1];
}

// Checked against the number of boxes, not frameCount(), because the boxes are handed in
// separately from the description. Null means that nothing is known about the frame; a fully
// transparent frame has a box, an empty one.
const TexelBox* ImageSheet::drawnBox(int index) const {
  if (!drawn_ || index < 1 || index > static_cast<int>(drawn_->boxes.size())) return nullptr;
  return &drawn_->boxes[index - 1];
}

// Texels per content unit: a texture 2048 wide for a sheet of 1024 gives 2.0. Without a texture,
// or with one of zero width, the scale is 1.0.
double ImageSheet::texelScaleX() const {
  return texture_ && texture_->width() > 0
             ? static_cast<double>(texture_->width()) / description_.sheetContentWidth : 1.0;
}

double ImageSheet::texelScaleY() const {
  return texture_ && texture_->height() > 0
             ? static_cast<double>(texture_->height()) / description_.sheetContentHeight : 1.0;
}

}  // namespace qv
