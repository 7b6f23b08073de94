/*
 * Turns a font name and a pixel size into an open SDL_ttf font. get() has resolve() map the name
 * to a file path, then looks up the pair of path and size in fonts_, so two names that fall back
 * to the same file share one font. Failures are remembered as well as successes, which keeps a bad
 * name or file from costing a disk search and a log line on each request.
 */
#include "engine/display/FontCache.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace qv {

namespace {
bool isFontFile(const fs::path& p) {
  auto ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
  return ext == ".ttf" || ext == ".otf";
}
bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}
}  // namespace

FontCache::FontCache(std::string assetRoot, Log& log) : assetRoot_(std::move(assetRoot)), log_(log) {
  ttfReady_ = TTF_Init() == 0;  // counted by SDL_ttf: each cache balances it with TTF_Quit
  if (!ttfReady_) log_.write(std::string("Font system failed to start: ") + TTF_GetError());
  fallbackFolders_ = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts"};
}

FontCache::~FontCache() {
  // The fonts must close while SDL_ttf is still running; left to the member's own destructor, they
  // would close after TTF_Quit.
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

std::string FontCache::findAnyFont() {
  std::vector<std::string> folders;
  if (!assetRoot_.empty()) folders.push_back((fs::path(assetRoot_) / "fonts").string());
  folders.insert(folders.end(), fallbackFolders_.begin(), fallbackFolders_.end());
  for (const auto& folder : folders) {
    std::error_code ec;
    std::vector<fs::path> found;
    // A missing or unreadable folder sets ec, which ends the walk without throwing; files found
    // before the error still count.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (isFontFile(it->path()) && isFile(it->path())) found.push_back(it->path());
    if (found.empty()) continue;
    // The same fallback on every run; the shortest name is usually the plain face of a family.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
      const auto na = a.filename().string(), nb = b.filename().string();
      // Sans.ttf (8 characters) sorts before Sans-Bold.ttf (13); equal lengths are ordered by full
      // path.
      return na.size() != nb.size() ? na.size() < nb.size() : a < b;
    });
    return found.front().string();
  }
  return {};
}

std::string FontCache::resolve(const std::string& name) {
  if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
  std::string path;
  fs::path asGiven(name);
  if (asGiven.is_absolute()) {
    if (isFile(asGiven)) path = name;
  } else if (!assetRoot_.empty() && !name.empty()) {
    for (const char* ext : {".ttf", ".otf"}) {
      fs::path p = fs::path(assetRoot_) / "fonts" / (name + ext);
      // The .ttf file wins when both exist.
      if (isFile(p)) { path = p.string(); break; }
    }
  }
  if (path.empty()) {
    path = findAnyFont();
    log_.write("Font not found: \"" + name + "\", using " + (path.empty() ? "none" : path));
  }
  // Stored even when empty, so a fallback folder added later does not change a name already
  // resolved.
  resolved_[name] = path;
  return path;
}

TTF_Font* FontCache::get(const std::string& name, int pixelSize) {
  if (!ttfReady_) return nullptr;
  pixelSize = std::max(pixelSize, 1);
  const std::string path = resolve(name);
  if (path.empty()) return nullptr;
  auto key = std::make_pair(path, pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) log_.write("Font failed to open: " + path + ": " + TTF_GetError());
  // A failed open is remembered too, so a broken file is not retried every frame.
  auto& slot = fonts_[key];
  slot.reset(font);
  return font;
}

}  // namespace qv
