#pragma once
// The display: owns the SDL window and renderer, the sheet and font caches and the stage (the
// root of everything drawn). The content area's size is fixed at launch; a resized window gets
// the same area letterboxed into it, the bars in the background colour (see ContentArea).
//
// Renderers: OpenGL where it can be created (Mesa's llvmpipe works headless through EGL on
// SDL's offscreen driver), SDL's software renderer otherwise. Auto tries OpenGL first.

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/ContentArea.h"
#include "engine/display/GlDriverPreload.h"
#include "engine/display/Group.h"
#include "engine/display/ImageLoader.h"
#include "engine/display/RenderContext.h"
#include "engine/display/SdlHandles.h"
#include "engine/display/StretchCache.h"
#include "engine/display/Text.h"

namespace qv {

class FontCache;
class ImageSheet;
class Log;
class Picture;
struct SheetDescription;

enum class RendererKind { Auto, OpenGL, Software };

struct DisplayOptions {
  int pixelWidth = 540, pixelHeight = 960;  // window size, pixels
  bool headless = false;                    // SDL's offscreen video driver, no window shown
  RendererKind renderer = RendererKind::Auto;
  std::string title = "Quorvel";
  std::string assetRoot;  // folder holding sprites/, fonts/ ...
  // Image sheets are read from their files when first drawn rather than when loaded (a PNG's
  // size is in its header). Headless runs and tests, which seldom draw, set it; a window
  // decodes at load so that no frame of play waits for a decoder.
  bool decodeImagesOnFirstUse = false;
  // Image sheets are decoded on a worker thread that starts after the first present, and
  // become textures one a frame as they are ready; a sheet drawn before that waits for its
  // pixels (decoding them at once when the worker has not reached them). A window sets it, so
  // that its first frame (the splash) is not held up by the large sheets.
  bool decodeImagesBehind = false;
  // With decodeImagesBehind: the first frame's own images (paths as loadImageSheet takes them).
  // Their decoding begins on the loader's worker before the window is made (in an OpenGL
  // window, once the driver has loaded ahead of it), so that the game thread meets them
  // decoded when the first frame draws them.
  std::vector<std::string> firstFrameImages;
};

class Display {
 public:
  // Does not take ownership of log, which must outlive the display. Check ok() after.
  Display(const DisplayOptions& options, Log& log);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  std::string rendererName() const;  // "opengl", "software", ... or "none"
  bool isSoftware() const;

  const ContentArea& area() const { return area_; }
  // The window has a new size (SDL_WINDOWEVENT_SIZE_CHANGED, in window coordinates): the
  // content area keeps its size and is fitted into the window's new pixels. Called with a
  // size the window does not have yet, it asks for that size first.
  void resize(int windowW, int windowH);
  // Asks the window manager for a new window size; its size-changed event follows through
  // the event queue, as for a resize by the user. False when there is no window.
  bool requestWindowSize(int windowW, int windowH);
  // A point in window coordinates (mouse events) in content units, through the letterbox and
  // any difference between window coordinates and pixels (high-density screens).
  Vec2 windowToContent(Vec2 windowPoint) const;

  Group& stage() { return *stage_; }
  std::shared_ptr<Group> stagePtr() { return stage_; }

  // Advances every frame animation on the stage to game time nowMs (ms).
  void update(double nowMs);
  // Clears to the background colour, draws the stage, presents.
  void render();
  // Wall-clock milliseconds the last render() spent presenting (the rest of it was drawing).
  double lastPresentMs() const { return lastPresentMs_; }
  // Whether a frame has been presented yet (work that can wait for the first frame asks).
  bool presented() const { return presented_; }
  void setBackgroundColor(const Color& c) { background_ = c; }
  // The bars around the content area once a resize has made the window wider or taller than
  // the area it launched with: nothing of the stage is drawn there. Black unless set.
  void setLetterboxColor(const Color& c) { letterbox_ = c; }
  // The part of the content space the window showed at launch (content units): what the
  // game lays out for, and all of the stage a resized window shows.
  const Rect& launchVisible() const { return launchVisible_; }
  // What the last render() drew, culled and how many batches it sent.
  const RenderStats& lastFrameStats() const { return stats_; }

  // PNG (or JPG, by extension) of the window's pixels as the stage draws now.
  bool saveWindow(const std::string& path);
  // The window's pixels as the stage draws now, RGBA bytes (SDL_PIXELFORMAT_ABGR8888).
  SurfaceHandle windowPixels();
  // The object as drawn now, cropped to its content box, at the window's pixel scale. The
  // extension picks PNG (with transparency) or JPG (on white). Written to a temporary file
  // first, so a failed save never leaves a half-written file under the name.
  bool saveObject(DisplayObject& object, const std::string& path);
  // The longest side, in pixels, of a picture saveObject writes (a texture every renderer
  // and phone can make); larger objects are refused.
  static constexpr int kMaxImageSide = 4096;
  // A still of the screen as drawn, covering the visible area, centred on it. Not inserted.
  std::shared_ptr<DisplayObject> captureScreen();

  // The sheet for an image file ("DIR/NAME.png", relative to assetRoot unless absolute):
  // the @2x or @4x variant is picked by the content area's image scale. Loaded once per path;
  // null (and logged) when the image cannot be loaded.
  // `inspect`, when given, also looks at the decoded pixels (on the thread that decodes them).
  std::shared_ptr<ImageSheet> loadImageSheet(const std::string& imagePath,
                                             const SheetDescription& description,
                                             ImageLoader::Inspect inspect = {});
  // A texture of pixels made in memory (the surface is freed here), made as a sheet's texture
  // is; null (and logged) when there is no renderer or it cannot be made.
  std::shared_ptr<Texture> textureOf(SurfaceHandle pixels, const std::string& name);
  // Same, with the description read from the JSON file beside the image (NAME.json).
  std::shared_ptr<ImageSheet> loadImageSheet(const std::string& imagePath);
  // Forgets a sheet loaded from that file: its texture goes with the last sprite that uses it,
  // and the next load decodes the file again. True when it was loaded.
  bool releaseImageSheet(const std::string& imagePath);
  // Image files loaded as sheets so far (decoded at once, or on first use when asked).
  int textureLoads() const { return textureLoads_; }
  // Sheets decoded behind the first frame that are not textures yet.
  int imagesPending() const { return static_cast<int>(pending_.size()); }

  // A text that measures itself at once with this display's fonts.
  std::shared_ptr<Text> newText(TextOptions options);
  FontCache& fonts() { return *fonts_; }
  // The software renderer's kept stretches of smoothed sprites (see StretchCache.h).
  StretchCache& stretchCache() { return stretches_; }
  std::weak_ptr<FontCache> fontsPtr() { return fonts_; }

  SDL_Window* window() { return window_.get(); }
  SDL_Renderer* sdlRenderer() { return renderer_.get(); }
  // Hands the pages of freed heap blocks back to the system (where the C
  // library can), after a moment that freed many: decoded sheets made textures,
  // a screen's icons let go.
  static void returnFreedHeap();
  // Expires when the renderer goes (what Texture and the kept stretches check against).
  const std::shared_ptr<void>& rendererToken() const { return rendererToken_; }

 private:
  bool createRenderer(RendererKind kind);
  std::string resolveAsset(const std::string& path) const;
  // A texture of an image file, or null with the reason logged. `inspect` looks at the
  // decoded pixels first.
  SDL_Texture* decodeTexture(const std::string& file, const ImageLoader::Inspect& inspect = {});
  // A texture of decoded pixels (the surface is freed here), or null with the reason logged.
  SDL_Texture* textureFromSurface(SurfaceHandle surface, const std::string& file);
  // The loader of a window that decodes behind its first frame, already decoding the first
  // frame's images unless an OpenGL driver loads first; null otherwise.
  static std::unique_ptr<ImageLoader> startLoader(const DisplayOptions& options);
  // Whether a window's OpenGL driver loads ahead of it, on a worker (glPreloadStart).
  static bool willPreloadGl(const DisplayOptions& options);
  // The first frame's image files as the window will pick them (existing PNGs only).
  static std::vector<std::string> firstFrameFiles(const DisplayOptions& options);
  // Starts loading the OpenGL driver on a worker, for a window that will try OpenGL; the
  // first frame's images are decoded once it is loaded rather than beside it.
  std::function<void()> glPreloadStart();
  // A sheet's texture that the image loader decodes; `inspect` looks at its pixels.
  std::shared_ptr<Texture> textureDecodedBehind(const std::string& file, int w, int h,
                                                ImageLoader::Inspect inspect = {});
  // Makes the texture of one sheet the loader has finished (one a frame keeps frames even).
  void takeDecodedImage();
  // Width and height of a PNG from its header, or nothing when it is not a readable PNG.
  static std::optional<std::pair<int, int>> pngSize(const std::string& file);
  void pixelSize(int& w, int& h) const;
  // Draws the stage into ctx through the content area, as the window shows it.
  void drawStage(RenderContext& ctx) const;
  // The launch's visible part in pixels of the current window; false when it covers the
  // window (no bars to paint).
  bool barsClip(SDL_Rect& clip) const;
  // The stage drawn into a fresh target texture of the window's pixel size.
  std::shared_ptr<Texture> renderStageToTexture();
  // Draws into a fresh target texture of w x h pixels; null when targets are unsupported.
  std::shared_ptr<Texture> renderToTexture(int w, int h, const Color& clear,
                                           const std::function<void(RenderContext&)>& draw);
  // Reads a target texture into a surface (RGBA, colours with opacity taken out).
  SurfaceHandle readTexture(Texture& texture, bool unpremultiply);
  bool writeImage(SDL_Surface* surface, const std::string& path);

  const DisplayOptions options_;
  Log& log_;
  // Decoding behind the first frame: the worker (made first, so that the first frame's images
  // decode while the video system starts or the window is made), and the textures still
  // waiting for it.
  std::unique_ptr<ImageLoader> loader_;
  // An OpenGL window's driver, loading on a worker while the video system starts (set from
  // video_'s start, so declared before it); gone once the renderer is made.
  std::unique_ptr<GlDriverPreload> glPreload_;
  SdlVideo video_;
  WindowHandle window_;
  RendererHandle renderer_;
  double lastPresentMs_ = 0;
  bool presented_ = false;
  std::shared_ptr<void> rendererToken_;  // expires before the renderer goes
  std::shared_ptr<Texture> white_;  // 1x1 white, see RenderContext::setWhiteTexture
  std::shared_ptr<FontCache> fonts_;
  StretchCache stretches_;
  ContentArea area_;
  std::shared_ptr<Group> stage_;
  Color background_{1.f, 1.f, 1.f, 1.f};
  Color letterbox_{0.f, 0.f, 0.f, 1.f};
  Rect launchVisible_;
  RenderStats stats_;
  std::map<std::string, std::shared_ptr<ImageSheet>> sheets_;
  int textureLoads_ = 0;
  struct PendingImage {
    std::weak_ptr<Texture> texture;
    std::shared_ptr<ImageLoader::Job> job;
  };
  std::vector<PendingImage> pending_;
  Uint64 firstPresent_ = 0;  // performance counter at the end of the first present
  int decodedBehind_ = 0;
};

}  // namespace qv
