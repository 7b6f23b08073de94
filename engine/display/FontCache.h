#pragma once
// Fonts by name, opened once per file and pixel size. A name is looked up as
// assetRoot/fonts/NAME.ttf (or .otf), or taken as a path when it is absolute. A font that
// cannot be found is logged once and replaced by any font that can, so text never vanishes.

#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class Log;

class FontCache {
 public:
  // Does not take ownership of log, which must outlive the cache. Initialises SDL_ttf.
  FontCache(std::string assetRoot, Log& log);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The window's pixels per content unit: text is rasterised at this scale so it stays crisp.
  void setPixelScale(double s) { pixelScale_ = s > 0 ? s : 1.0; }
  double pixelScale() const { return pixelScale_; }

  // The font file a name resolves to ("" when no font at all exists).
  std::string resolve(const std::string& name);
  // The font at a size in pixels; owned by the cache, null when no font exists.
  TTF_Font* get(const std::string& name, int pixelSize);

  // Extra places searched for a fallback font after assetRoot/fonts (tests, the desktop).
  void addFallbackFolder(std::string folder) { fallbackFolders_.push_back(std::move(folder)); }

 private:
  struct FontCloser { void operator()(TTF_Font* f) const { if (f) TTF_CloseFont(f); } };
  std::string findAnyFont();

  std::string assetRoot_;
  Log& log_;
  bool ttfReady_ = false;
  double pixelScale_ = 1.0;
  std::vector<std::string> fallbackFolders_;
  std::map<std::string, std::string> resolved_;
  std::map<std::pair<std::string, int>, std::unique_ptr<TTF_Font, FontCloser>> fonts_;
};

}  // namespace qv
