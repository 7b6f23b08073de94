#include "engine/display/Display.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <system_error>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Log.h"
#include "engine/display/FontCache.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Picture.h"
#include "engine/display/Texture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace fs = std::filesystem;

namespace qv {

namespace {

int findRenderDriver(const char* name) {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == name) return i;
  }
  return -1;
}

std::string lowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
  return ext;
}

// Mesa keeps some allocations of a context (made at set-up and at its first draws) past the
// unloading of the driver; they are not ours, and the leak checker cannot even name them once
// the library is gone. Only the OpenGL paths are excused: the software paths check everything.
class GlDriverLeaksIgnored {
 public:
  explicit GlDriverLeaksIgnored(bool gl) : on_(gl) {
#if defined(__SANITIZE_ADDRESS__)
    if (on_) __lsan_disable();
#endif
  }
  ~GlDriverLeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    if (on_) __lsan_enable();
#endif
  }
  GlDriverLeaksIgnored(const GlDriverLeaksIgnored&) = delete;
  GlDriverLeaksIgnored& operator=(const GlDriverLeaksIgnored&) = delete;

 private:
  bool on_;
};

}  // namespace

bool Display::willPreloadGl(const DisplayOptions& options) {
  return !options.headless && options.renderer != RendererKind::Software;
}

std::unique_ptr<ImageLoader> Display::startLoader(const DisplayOptions& options) {
  if (!options.decodeImagesBehind) return nullptr;
  // The decoders are set up here, on the game thread, before the worker can use them.
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  auto loader = std::make_unique<ImageLoader>();
  // With an OpenGL driver loading on a second core, its decoding waits for the driver (see
  // glPreloadStart): the two would only slow each other down, and the window needs the driver
  // first.
  if (!willPreloadGl(options)) loader->prefetch(firstFrameFiles(options));
  return loader;
}

std::vector<std::string> Display::firstFrameFiles(const DisplayOptions& options) {
  if (options.firstFrameImages.empty()) return {};
  // The variant the window will pick, from the size asked for; should the renderer's pixels
  // differ, the sheet picks another file and the guess is simply dropped after the first frame.
  const int imageScale = ContentArea::compute(std::max(1, options.pixelWidth), std::max(1, options.pixelHeight)).imageScale;
  std::vector<std::string> files;
  for (const std::string& path : options.firstFrameImages) {
    std::string full = path;
    if (!path.empty() && !fs::path(path).is_absolute() && !options.assetRoot.empty())
      full = (fs::path(options.assetRoot) / path).string();
    const std::string file = chooseImageVariant(full, imageScale, [](const std::string& p) {
      std::error_code ec;
      return fs::is_regular_file(p, ec);
    });
    if (pngSize(file)) files.push_back(file);
  }
  return files;
}

std::function<void()> Display::glPreloadStart() {
  if (!willPreloadGl(options_)) return {};
  return [this] {
    std::function<void()> then;
    if (loader_) {
      then = [loader = loader_.get(), files = firstFrameFiles(options_)] { loader->prefetch(files); };
    }
    glPreload_ = std::make_unique<GlDriverPreload>(GlDriverPreload::defaultFiles(), std::move(then));
  };
}

Display::Display(const DisplayOptions& options, Log& log)
    : options_(options), log_(log), loader_(startLoader(options_)), video_(options.headless, glPreloadStart()) {
  fonts_ = std::make_shared<FontCache>(options_.assetRoot, log_);
  stage_ = std::make_shared<Group>();
  stage_->name = "stage";
  if (!video_.ok()) {
    log_.write(std::string("Display: video failed to start: ") + SDL_GetError());
    return;
  }
  if (!loader_) IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);  // the decoders stay loaded for the process
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  const RendererKind kind = options_.renderer;
  bool made = false;
  if (kind == RendererKind::OpenGL || kind == RendererKind::Auto) made = createRenderer(RendererKind::OpenGL);
  if (!made && (kind == RendererKind::Software || kind == RendererKind::Auto))
    made = createRenderer(RendererKind::Software);
  if (glPreload_) {
    for (const std::string& why : glPreload_->finish())
      log_.write("Display: the OpenGL driver could not be loaded ahead of the window: " + why);
    glPreload_.reset();  // what the renderer uses, SDL holds on to
  }
  if (!made) {
    log_.write(std::string("Display: no renderer could be created: ") + SDL_GetError());
    return;
  }
  rendererToken_ = std::make_shared<int>(0);
  if (SurfaceHandle px{SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ABGR8888)}) {
    SDL_FillRect(px.get(), nullptr, 0xffffffff);
    white_ = std::make_shared<Texture>(SDL_CreateTextureFromSurface(renderer_.get(), px.get()), rendererToken_);
  }
  int w = 0, h = 0;
  pixelSize(w, h);
  area_ = ContentArea::compute(w, h);
  launchVisible_ = {area_.screenOriginX, area_.screenOriginY, area_.visibleWidth, area_.visibleHeight};
  fonts_->setPixelScale(area_.scale);
}

Display::~Display() {
  // The workers stop first (the driver's, which may still hand the loader its first files,
  // before the loader's); then everything that holds textures lets go while the renderer
  // still exists.
  glPreload_.reset();
  loader_.reset();
  pending_.clear();
  sheets_.clear();
  stage_.reset();
  white_.reset();
  stretches_.setEnabled(false);
  rendererToken_.reset();
  renderer_.reset();
  window_.reset();
}

bool Display::createRenderer(RendererKind kind) {
  const bool gl = kind == RendererKind::OpenGL;
  GlDriverLeaksIgnored ignored(gl);
  // The software renderer draws into the window's framebuffer; asked to accelerate it, SDL
  // would open a GL context behind the scenes for nothing.
  if (!gl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  int driver = -1;
  if (gl) {
    driver = findRenderDriver("opengl");
    if (driver < 0) driver = findRenderDriver("opengles2");
    if (driver < 0) return false;
  } else {
    driver = findRenderDriver("software");
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  if (gl) flags |= SDL_WINDOW_OPENGL;
  if (options_.headless) flags |= SDL_WINDOW_HIDDEN;
  window_.reset(SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 std::max(1, options_.pixelWidth), std::max(1, options_.pixelHeight), flags));
  if (!window_) {
    log_.write(std::string("Display: window failed: ") + SDL_GetError());
    return false;
  }
  const Uint32 rflags = (gl ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE) | SDL_RENDERER_TARGETTEXTURE;
  renderer_.reset(SDL_CreateRenderer(window_.get(), driver, rflags));
  if (!renderer_) {
    log_.write(std::string("Display: ") + (gl ? "OpenGL" : "software") +
               " renderer failed: " + SDL_GetError());
    window_.reset();  // a GL window is not reused for the fallback
    return false;
  }
  return true;
}

std::string Display::rendererName() const {
  if (!renderer_) return "none";
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_.get(), &info) != 0) return "unknown";
  return info.name;
}

bool Display::isSoftware() const { return rendererName() == "software"; }

void Display::pixelSize(int& w, int& h) const {
  w = options_.pixelWidth;
  h = options_.pixelHeight;
  if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
}

void Display::resize(int windowW, int windowH) {
  windowW = std::max(windowW, 1);
  windowH = std::max(windowH, 1);
  int w = windowW, h = windowH;
  if (window_) {
    int cw = 0, ch = 0;
    SDL_GetWindowSize(window_.get(), &cw, &ch);
    if (cw != windowW || ch != windowH) SDL_SetWindowSize(window_.get(), windowW, windowH);
    pixelSize(w, h);
  }
  area_ = area_.refit(w, h);
  fonts_->setPixelScale(area_.scale);
}

bool Display::requestWindowSize(int windowW, int windowH) {
  if (!window_) return false;
  SDL_SetWindowSize(window_.get(), std::max(windowW, 1), std::max(windowH, 1));
  return true;
}

Vec2 Display::windowToContent(Vec2 p) const {
  if (window_) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    if (ww > 0 && wh > 0) {
      p.x *= static_cast<double>(area_.pixelWidth) / ww;
      p.y *= static_cast<double>(area_.pixelHeight) / wh;
    }
  }
  return area_.pixelToContent(p);
}

void Display::update(double nowMs) { stage_->advance(nowMs); }

void Display::render() {
  if (!renderer_) return;
  GlDriverLeaksIgnored ignored(!isSoftware());
  SDL_Renderer* r = renderer_.get();
  SDL_SetRenderTarget(r, nullptr);
  const SDL_Color bg = toSdlColor(background_, 1.f);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, bg.a);
  SDL_RenderClear(r);
  stats_ = {};
  takeDecodedImage();
  int w = 0, h = 0;
  pixelSize(w, h);
  stretches_.newFrame();
  {
    RenderContext ctx(r, rendererToken_, *fonts_, stats_, area_.scale, w, h);
    ctx.setWhiteTexture(white_ ? white_->get() : nullptr);
    ctx.setStretchCache(&stretches_);
    drawStage(ctx);
  }
  // The renderer batches its commands: they run here, so the present's time is its own.
  SDL_RenderFlush(r);
  const Uint64 presentStart = SDL_GetPerformanceCounter();
  SDL_RenderPresent(r);
  const Uint64 presented = SDL_GetPerformanceCounter();
  lastPresentMs_ = static_cast<double>(presented - presentStart) * 1000.0 /
                   static_cast<double>(SDL_GetPerformanceFrequency());
  presented_ = true;
  if (loader_ && !firstPresent_) {
    // The first frame is on screen with its own pictures: the rest are decoded behind it.
    firstPresent_ = presented;
    loader_->dropUnclaimed();
    loader_->start();
  }
}

void Display::takeDecodedImage() {
  if (pending_.empty()) return;
  bool took = false;
  for (auto it = pending_.begin(); it != pending_.end();) {
    auto texture = it->texture.lock();
    // Gone, or drawn already (then it was made on the spot).
    if (!texture || texture->decoded()) {
      it = pending_.erase(it);
      continue;
    }
    if (!took && loader_->ready(*it->job)) {
      texture->get();
      took = true;
      if (firstPresent_) ++decodedBehind_;  // the first frame's own images are not behind it
      it = pending_.erase(it);
      continue;
    }
    ++it;
  }
  if (pending_.empty() && decodedBehind_ > 0) {
    const double ms = static_cast<double>(SDL_GetPerformanceCounter() - firstPresent_) * 1000.0 /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    log_.write("Display: " + std::to_string(decodedBehind_) +
               " sprite sheets decoded behind the first frame, the last one ready " +
               std::to_string(static_cast<int>(std::lround(ms))) + " ms after it");
    // The decoded pixels were freed as each texture took them; the heap hands their pages
    // back instead of keeping a second copy of every sheet resident.
    returnFreedHeap();
  }
}

void Display::returnFreedHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

bool Display::barsClip(SDL_Rect& clip) const {
  const Affine m = area_.contentToPixels();
  const Vec2 a = m.apply({launchVisible_.x, launchVisible_.y});
  const Vec2 b = m.apply({launchVisible_.x + launchVisible_.w, launchVisible_.y + launchVisible_.h});
  const int x0 = std::max(0, static_cast<int>(std::floor(a.x + 1e-6)));
  const int y0 = std::max(0, static_cast<int>(std::floor(a.y + 1e-6)));
  const int x1 = std::min(area_.pixelWidth, static_cast<int>(std::ceil(b.x - 1e-6)));
  const int y1 = std::min(area_.pixelHeight, static_cast<int>(std::ceil(b.y - 1e-6)));
  clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  return x0 > 0 || y0 > 0 || x1 < area_.pixelWidth || y1 < area_.pixelHeight;
}

namespace {

// The last object, in drawing order, that paints the whole target opaque (walked as
// Group::drawChildren walks the tree); null when there is none.
const DisplayObject* lastOccluder(const DisplayObject& o, const Affine& toPixels, float alpha, int w, int h) {
  if (o.coversOpaquely(toPixels, alpha, w, h)) return &o;
  const Group* g = o.asGroup();
  if (!g) return nullptr;
  const DisplayObject* found = nullptr;
  for (std::size_t i = 0; i < g->numChildren(); ++i) {
    const DisplayObject& c = *g->child(i);
    if (!c.wouldDraw()) continue;
    if (const DisplayObject* f = lastOccluder(c, toPixels * c.localTransform(), alpha * static_cast<float>(c.alpha()), w, h))
      found = f;
  }
  return found;
}

}  // namespace

void Display::drawStage(RenderContext& ctx) const {
  SDL_Renderer* r = renderer_.get();
  SDL_Rect clip;
  const bool bars = barsClip(clip);
  if (bars) {
    // The bars in the letterbox colour, the launch's part of the screen in the background
    // colour, and the stage kept inside it.
    const SDL_Color lb = toSdlColor(letterbox_, 1.f);
    const SDL_Color bg = toSdlColor(background_, 1.f);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, lb.r, lb.g, lb.b, lb.a);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderFillRect(r, &clip);
    SDL_RenderSetClipRect(r, &clip);
  }
  if (stage_->wouldDraw()) {
    const Affine toPixels = area_.contentToPixels() * stage_->localTransform();
    const float alpha = static_cast<float>(stage_->alpha());
    // On a GPU renderer every pixel drawn costs its fill: what an opaque page covers whole is
    // left out (the software renderer's copies round their edges by rules of their own).
    if (!ctx.softwareRaster()) {
      const DisplayObject* o = lastOccluder(*stage_, toPixels, alpha, ctx.targetWidth(), ctx.targetHeight());
      ctx.setOccluder(o != stage_.get() ? o : nullptr);
    }
    stage_->draw(ctx, toPixels, alpha);
    ctx.setOccluder(nullptr);
  }
  if (bars) {
    ctx.flush();  // the batched geometry goes out while the clip holds
    SDL_RenderSetClipRect(r, nullptr);
  }
}

std::shared_ptr<Texture> Display::renderStageToTexture() {
  int w = 0, h = 0;
  pixelSize(w, h);
  return renderToTexture(w, h, background_, [&](RenderContext& ctx) { drawStage(ctx); });
}

std::shared_ptr<Texture> Display::renderToTexture(int w, int h, const Color& clear,
                                                  const std::function<void(RenderContext&)>& draw) {
  if (!renderer_ || w <= 0 || h <= 0) return nullptr;
  GlDriverLeaksIgnored ignored(!isSoftware());
  SDL_Renderer* r = renderer_.get();
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t) {
    log_.write(std::string("Display: render target failed: ") + SDL_GetError());
    return nullptr;
  }
  auto texture = std::make_shared<Texture>(t, rendererToken_);
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  SDL_SetRenderTarget(r, t);
  const SDL_Color c = toSdlColor(clear, 1.f);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  SDL_RenderClear(r);
  RenderStats stats;
  {
    RenderContext ctx(r, rendererToken_, *fonts_, stats, area_.scale, w, h);
    ctx.setWhiteTexture(white_ ? white_->get() : nullptr);
    ctx.setStretchCache(&stretches_);
    draw(ctx);
  }
  SDL_SetRenderTarget(r, previous);
  return texture;
}

SurfaceHandle Display::readTexture(Texture& texture, bool unpremultiply) {
  SDL_Renderer* r = renderer_.get();
  SurfaceHandle s(SDL_CreateRGBSurfaceWithFormat(0, texture.width(), texture.height(), 32,
                                                 SDL_PIXELFORMAT_ABGR8888));
  if (!s) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  SDL_SetRenderTarget(r, texture.get());
  const int rc = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch);
  SDL_SetRenderTarget(r, previous);
  if (rc != 0) {
    log_.write(std::string("Display: reading pixels failed: ") + SDL_GetError());
    return nullptr;
  }
  if (unpremultiply) {
    // A render target holds colours multiplied by their opacity; image files do not.
    for (int y = 0; y < s->h; ++y) {
      auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < s->w; ++x) {
        Uint8* p = row + 4 * x;
        const int a = p[3];
        if (a == 0 || a == 255) continue;
        for (int k = 0; k < 3; ++k) p[k] = static_cast<Uint8>(std::min(255, (p[k] * 255 + a / 2) / a));
      }
    }
  }
  return s;
}

bool Display::writeImage(SDL_Surface* surface, const std::string& path) {
  const std::string ext = lowerExtension(path);
  const bool jpg = ext == ".jpg" || ext == ".jpeg";
  if (!jpg && ext != ".png") {
    log_.write("Display: cannot save " + path + ": only .png, .jpg and .jpeg are written");
    return false;
  }
  // The temporary keeps the extension's meaning out of the way: the format is chosen here.
  const std::string tmp = path + ".part";
  const int rc = jpg ? IMG_SaveJPG(surface, tmp.c_str(), 90) : IMG_SavePNG(surface, tmp.c_str());
  std::error_code ec;
  if (rc != 0) {
    log_.write("Display: saving " + path + " failed: " + IMG_GetError());
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    log_.write("Display: saving " + path + " failed: " + ec.message());
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

bool Display::saveWindow(const std::string& path) {
  auto surface = windowPixels();
  return surface && writeImage(surface.get(), path);
}

SurfaceHandle Display::windowPixels() {
  if (!renderer_) return nullptr;
  auto texture = renderStageToTexture();
  if (!texture) return nullptr;
  auto surface = readTexture(*texture, false);
  // The window has no opacity of its own: what blending leaves in the picture's alpha (the
  // software blitters round it a step short of opaque here and there) is not the window's.
  if (surface) {
    for (int y = 0; y < surface->h; ++y) {
      auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
      for (int x = 0; x < surface->w; ++x) row[4 * x + 3] = 255;
    }
  }
  return surface;
}

bool Display::saveObject(DisplayObject& object, const std::string& path) {
  if (!renderer_) return false;
  const Rect box = object.contentBounds();
  if (box.w <= 0 || box.h <= 0) {
    log_.write("Display: cannot save " + path + ": the object has nothing to draw");
    return false;
  }
  const double s = area_.scale;
  const int w = std::max(1, static_cast<int>(std::ceil(box.w * s)));
  const int h = std::max(1, static_cast<int>(std::ceil(box.h * s)));
  if (w > kMaxImageSide || h > kMaxImageSide) {
    log_.write("Display: cannot save " + path + ": " + std::to_string(w) + "x" +
               std::to_string(h) + " pixels is larger than a picture may be");
    return false;
  }
  const std::string ext = lowerExtension(path);
  const bool jpg = ext == ".jpg" || ext == ".jpeg";
  // Opacity as drawn now: the object's own times its ancestors'. It is drawn even when hidden,
  // because saving a hidden group is how a picture that is not on screen gets shared.
  float alpha = static_cast<float>(object.alpha());
  for (const Group* p = object.parent(); p; p = p->parent()) alpha *= static_cast<float>(p->alpha());
  const Affine toPixels = Affine::scale(s, s) * Affine::translate(-box.x, -box.y) * object.contentTransform();
  auto texture = renderToTexture(w, h, jpg ? Color{1, 1, 1, 1} : Color{0, 0, 0, 0},
                                 [&](RenderContext& ctx) { object.draw(ctx, toPixels, alpha); });
  if (!texture) return false;
  auto surface = readTexture(*texture, !jpg);
  return surface && writeImage(surface.get(), path);
}

std::shared_ptr<DisplayObject> Display::captureScreen() {
  if (!renderer_) return nullptr;
  auto texture = renderStageToTexture();
  if (!texture) return nullptr;
  const int w = texture->width(), h = texture->height();
  auto picture = std::make_shared<Picture>(texture, w / area_.scale, h / area_.scale, false);
  picture->setPosition(area_.screenOriginX + area_.visibleWidth / 2,
                       area_.screenOriginY + area_.visibleHeight / 2);
  picture->name = "capture";
  return picture;
}

std::string Display::resolveAsset(const std::string& path) const {
  if (path.empty() || fs::path(path).is_absolute() || options_.assetRoot.empty()) return path;
  return (fs::path(options_.assetRoot) / path).string();
}

std::shared_ptr<ImageSheet> Display::loadImageSheet(const std::string& imagePath,
                                                    const SheetDescription& description,
                                                    ImageLoader::Inspect inspect) {
  if (!renderer_) return nullptr;
  const std::string full = resolveAsset(imagePath);
  if (auto it = sheets_.find(full); it != sheets_.end()) return it->second;
  const std::string file = chooseImageVariant(full, area_.imageScale, [](const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
  });
  // What of each frame is worth drawing is found from the pixels where they are decoded (on
  // the loader's worker for the sheets decoded behind the first frame).
  auto drawn = std::make_shared<DrawnBoxes>();
  ImageLoader::Inspect findBoxes = [drawn, description, inspect = std::move(inspect)](const SDL_Surface& pixels) {
    drawn->boxes = findDrawnBoxes(pixels, description);
    if (inspect) inspect(pixels);
  };
  if (loader_) {
    if (auto size = pngSize(file)) {
      ++textureLoads_;
      auto sheet = std::make_shared<ImageSheet>(
          description, textureDecodedBehind(file, size->first, size->second, std::move(findBoxes)), file, drawn);
      sheets_[full] = sheet;
      return sheet;
    }
  } else if (options_.decodeImagesOnFirstUse) {
    if (auto size = pngSize(file)) {
      ++textureLoads_;
      // The renderer outlives every texture's use through the token the texture watches.
      auto texture = std::make_shared<Texture>(
          size->first, size->second, [this, file, findBoxes] { return decodeTexture(file, findBoxes); },
          rendererToken_);
      auto sheet = std::make_shared<ImageSheet>(description, std::move(texture), file, drawn);
      sheets_[full] = sheet;
      return sheet;
    }
    // Not a PNG whose header we can read: decode it now, and say what is wrong with it.
  }
  SDL_Texture* t = decodeTexture(file, findBoxes);
  if (!t) return nullptr;
  ++textureLoads_;
  auto sheet = std::make_shared<ImageSheet>(description, std::make_shared<Texture>(t, rendererToken_), file, drawn);
  sheets_[full] = sheet;
  return sheet;
}

std::shared_ptr<Texture> Display::textureOf(SurfaceHandle pixels, const std::string& name) {
  if (!renderer_ || !pixels) return nullptr;
  SDL_Texture* t = textureFromSurface(std::move(pixels), name);
  if (!t) return nullptr;
  return std::make_shared<Texture>(t, rendererToken_);
}

std::shared_ptr<Texture> Display::textureDecodedBehind(const std::string& file, int w, int h,
                                                       ImageLoader::Inspect inspect) {
  auto job = loader_->add(file, std::move(inspect));
  // The renderer outlives every texture's use through the token the texture watches.
  auto texture = std::make_shared<Texture>(
      w, h,
      [this, job, file] {
        std::string why;
        SurfaceHandle surface = loader_->take(*job, why);
        if (!surface) {
          log_.write("Display: image " + file + " failed to load: " + why);
          return static_cast<SDL_Texture*>(nullptr);
        }
        return textureFromSurface(std::move(surface), file);
      },
      rendererToken_);
  pending_.push_back({texture, std::move(job)});
  return texture;
}

SDL_Texture* Display::decodeTexture(const std::string& file, const ImageLoader::Inspect& inspect) {
  if (!renderer_) return nullptr;
  SurfaceHandle surface(IMG_Load(file.c_str()));
  if (!surface) {
    log_.write("Display: image " + file + " failed to load: " + IMG_GetError());
    return nullptr;
  }
  if (inspect) inspect(*surface);
  return textureFromSurface(std::move(surface), file);
}

SDL_Texture* Display::textureFromSurface(SurfaceHandle surface, const std::string& file) {
  if (!renderer_) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_.get(), surface.get());
  if (!t) {
    log_.write("Display: texture for " + file + " failed: " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  stretches_.markFixedTexels(t);
  return t;
}

std::optional<std::pair<int, int>> Display::pngSize(const std::string& file) {
  // The signature, then the IHDR chunk: length 13, "IHDR", width and height big-endian.
  unsigned char head[24];
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  static const unsigned char kSignature[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                               0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  if (std::memcmp(head, kSignature, sizeof kSignature) != 0) return std::nullopt;
  auto be32 = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
           (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
  };
  const std::uint32_t w = be32(16), h = be32(20);
  // PNG allows 2^31 - 1 a side; no texture of ours comes near this, so anything past it
  // goes the eager way, which reports the decoder's own reason.
  constexpr std::uint32_t kMaxSide = 1u << 15;
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
  return std::pair<int, int>{static_cast<int>(w), static_cast<int>(h)};
}

std::shared_ptr<ImageSheet> Display::loadImageSheet(const std::string& imagePath) {
  const std::string full = resolveAsset(imagePath);
  if (auto it = sheets_.find(full); it != sheets_.end()) return it->second;
  const std::string json = fs::path(full).replace_extension(".json").string();
  auto description = loadSheetDescription(json, log_);
  if (!description) return nullptr;
  return loadImageSheet(imagePath, *description);
}

bool Display::releaseImageSheet(const std::string& imagePath) {
  return sheets_.erase(resolveAsset(imagePath)) > 0;
}

std::shared_ptr<Text> Display::newText(TextOptions options) {
  return std::make_shared<Text>(std::move(options), fonts_);
}

}  // namespace qv
