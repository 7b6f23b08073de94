#pragma once
// What a display object draws into: one render target of the SDL renderer, the pixel scale,
// and a batch of triangles that is flushed whenever the texture or blend mode changes (sprites
// of one sheet go out in one SDL_RenderGeometry call). Also does the culling: an object whose
// box lies outside the target is skipped and counted, the clipping of geometry reaching far
// past the target, and on SDL's software renderer the cutting of textured triangles too large
// for its rasteriser (see TriangleCuts.h).

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/display/BlendMode.h"
#include "engine/display/Geometry.h"
#include "engine/display/StretchCache.h"
#include "engine/display/TriangleCuts.h"

namespace qv {

class DisplayObject;
class FontCache;
class Texture;

inline SDL_BlendMode sdlBlendMode(BlendMode m) {
  return m == BlendMode::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

enum class DrawFilter { All, LiveOnly, BakedOnly };

struct RenderStats {
  int objectsDrawn = 0;  // leaves that emitted geometry
  int culled = 0;        // leaves skipped because they lay outside the target
  int batches = 0;       // SDL_RenderGeometry calls
  int copies = 0;        // rectangles sent as copies or fills (software renderer)
  int softTurns = 0;     // turned copies turned here rather than by SDL (software renderer)
};

class RenderContext {
 public:
  // None is owned. targetW/H: the target's size in pixels; pixelScale: pixels per content unit.
  RenderContext(SDL_Renderer* renderer, std::shared_ptr<void> rendererToken, FontCache& fonts,
                RenderStats& stats, double pixelScale, int targetW, int targetH);
  ~RenderContext() { flush(); }
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  // A 1x1 white texture of this renderer, not owned. Plain-colour geometry with a blend mode
  // other than normal is drawn through it, because the software renderer drops the mode of
  // untextured rectangles.
  void setWhiteTexture(SDL_Texture* t) { white_ = t; }
  SDL_Texture* whiteTexture() const { return white_; }

  // The software renderer's kept stretches (StretchCache.h), not owned; null keeps none.
  void setStretchCache(StretchCache* c) { stretches_ = c; }
  StretchCache* stretchCache() const { return stretches_; }

  // A context drawing into another target of this renderer, w x h pixels (a picture), with this
  // one's fonts, counts, pixel scale, white texture and kept stretches.
  RenderContext into(int w, int h) const;

  SDL_Renderer* renderer() const { return renderer_; }
  const std::shared_ptr<void>& rendererToken() const { return token_; }
  FontCache& fonts() const { return fonts_; }
  RenderStats& stats() const { return stats_; }
  double pixelScale() const { return pixelScale_; }
  int targetWidth() const { return targetW_; }
  int targetHeight() const { return targetH_; }
  // Whether the renderer is SDL's software one.
  bool softwareRaster() const { return software_; }
  // The pixel format of the target (the window's, or the render target texture's).
  Uint32 targetFormat() const;

  // The target's pixels that will be seen: all of them, or (a turned picture) only those inside
  // a convex quad, given clockwise in target pixels. Pixels outside it may be painted freely.
  void setShownQuad(const Vec2 corners[4]);
  // Whether the local box, mapped to pixels by toPixels, covers every pixel that will be seen.
  bool coversShown(const Affine& toPixels, const Rect& localBox) const;

  // Whether the local box, mapped to pixels, touches the target. Counts a miss as culled.
  bool onTarget(const Affine& toPixels, const Rect& localBox);

  // Queues triangles (indices into verts; a null texture draws plain colour).
  void addTriangles(SDL_Texture* texture, BlendMode blend, const SDL_Vertex* verts, int numVerts,
                    const int* indices, int numIndices) {
    addTriangles(texture, sdlBlendMode(blend), verts, numVerts, indices, numIndices);
  }
  void addTriangles(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* verts,
                    int numVerts, const int* indices, int numIndices);
  // Queues a quad given clockwise from the top-left: 4 pixel positions, texture coordinates in
  // [0, 1] and colours.
  void addQuad(SDL_Texture* texture, BlendMode blend, const Vec2 px[4], const SDL_FPoint uv[4],
               const SDL_Color colors[4]) {
    addQuad(texture, sdlBlendMode(blend), px, uv, colors);
  }
  void addQuad(SDL_Texture* texture, SDL_BlendMode blend, const Vec2 px[4], const SDL_FPoint uv[4],
               const SDL_Color colors[4]);
  // Sends what is queued to the renderer (before switching targets or reading pixels).
  void flush();

  // On the software renderer: draws an untinted-or-tinted upright quad of a whole picture (four
  // vertices clockwise from the top-left, as addQuad sends them) with the very pixels its copy
  // would give, but only where the picture's tiles hold something. The picture's tiles are
  // `tiles.size` texels square, row by row, and the tiles not in use must be wholly transparent.
  // A copy stretched past the target's edges needs the picture's pixels (`tiles.pixels`,
  // ARGB8888 rows of the texture's width) and a kept texture of this renderer for the stretched
  // part (`scratch`, made or resized here). False when the quad is not such a copy or a step
  // fails before anything is drawn: the caller draws it as it would otherwise.
  // `version` changes whenever the pixels or the tiles in use do: a stretch like the last
  // one, of the same version, leaves the kept texels as they are.
  struct PictureTiles {
    int size = 0, cols = 0, rows = 0;
    const std::vector<bool>* used = nullptr;
    const Uint32* pixels = nullptr;
    std::uint64_t version = 0;
  };
  struct StretchScratch {
    std::shared_ptr<Texture> texture;
    bool filled = false;  // holds the stretch below
    std::uint64_t version = 0;
    SDL_Rect src{}, dst{}, shown{};
  };
  bool copyPictureTiles(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex v[4],
                        const PictureTiles& tiles, StretchScratch& scratch);

  // Which objects groups draw: the container of a baked picture draws its live objects over
  // it, and redraws the picture from the baked ones alone (see Snapshot::bake).
  DrawFilter filter() const { return filter_; }
  void setFilter(DrawFilter f) { filter_ = f; }

  // An object that covers the whole target with opaque colour, further on in the drawing:
  // until it is reached, groups skip what does not lead to it (it would all be painted over).
  const DisplayObject* occluder() const { return occluder_; }
  void setOccluder(const DisplayObject* o) { occluder_ = o; }

  // Drawing over a picture that still holds what was drawn into it last time (an accumulating
  // Snapshot's redraw, not cleared first): a shape that only grows may draw just its new part.
  bool accumulates() const { return accumulates_; }
  void setAccumulates(bool on) { accumulates_ = on; }

 private:
  struct InnerOf {};
  // The size in pixels of what is drawn into, when SDL places copies there as they stand (no
  // viewport offset, no scaling); false otherwise.
  bool plainTargetSize(int& w, int& h) const;
  RenderContext(InnerOf, const RenderContext& outer, int targetW, int targetH);

  SDL_Renderer* renderer_;
  std::shared_ptr<void> token_;
  FontCache& fonts_;
  RenderStats& stats_;
  double pixelScale_;
  int targetW_, targetH_;
  SDL_Texture* white_ = nullptr;
  StretchCache* stretches_ = nullptr;
  SDL_Texture* batchTexture_ = nullptr;
  SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  bool software_ = false;
  mutable Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;
  bool hasShownQuad_ = false;
  Vec2 shown_[4];
  DrawFilter filter_ = DrawFilter::All;
  const DisplayObject* occluder_ = nullptr;
  bool accumulates_ = false;
  // What copyAsRectangle makes of a quad: not a rectangle (NotOne), nothing to draw, a fill
  // of dst, or a copy of the texels src onto dst, mirrored as flagged.
  struct RectangleCopy {
    enum Kind { NotOne, Nothing, Fill, Copy } kind = NotOne;
    SDL_Rect src{}, dst{};
    SDL_Rect wholeSrc{}, wholeDst{};  // before an unscaled copy is cut to the target
    bool flipX = false, flipY = false, unscaled = false;
    SDL_Color color{};
  };
  RectangleCopy planRectangle(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* v) const;
  // The kept stretch a planned copy can be drawn from with the pixels SDL's own stretch would
  // give; null when there is none to be had.
  SDL_Texture* keptStretch(SDL_Texture* texture, SDL_BlendMode blend, const RectangleCopy& plan);
  // On the software renderer: sends an upright, untilted quad of one colour as a rectangle
  // copy (or a fill), which SDL draws with its fast blitters; false when it is not one.
  bool copyAsRectangle(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* v);
  // On the software renderer: sends a turned rectangle of whole texels in one colour as one
  // turned copy (SDL turns the sprite's pixels in one pass and blends them with its blitters,
  // about twice as fast as its triangle blitter); false when it is not one.
  bool copyTurned(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* v);
  // Copies the texels src onto dst (of the same size) but only the squares of `blocks` in use
  // (counted from src's corner), cut to `within`: what one copy of the whole would give, since
  // the clear squares leave the target as it is. 0, or -1 when a copy failed.
  int copyByBlocks(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, const StretchCache::Blocks& blocks,
                   const SDL_Rect& within);
  struct BlockSpan {
    int c0, c1;
  };
  // The kept ARGB copy of the texels src at w x h that SDL would make to turn them (the
  // texture at its scale mode for the turn); null when there is none to be had or no need.
  SDL_Texture* keptForTurning(SDL_Texture* texture, const SDL_Rect& src, int w, int h);
  // The kept copy turned here as SDL turns it (SoftTurn.h) and blended by its squares in use,
  // as SDL_RenderCopyExF(kept, whole, dst, deg, centre, mirrored) draws it; false when it
  // cannot be (nothing drawn).
  bool turnKept(SDL_Texture* kept, SDL_BlendMode blend, const SDL_Color& c, const SDL_FRect& dst, double deg,
                const SDL_FPoint& centre, bool mirrored);
  StretchCache::Blocks turnBlocks_;
  // Reused by addTriangles: what each triangle became after the clipping (either its own
  // three vertices in verts_, or `count` vertices from `first` in clipped_), and the pieces
  // of a cut.
  struct Piece {
    int a, b, c;
    int first, count;
  };
  // Reused by copyPictureTiles: the texel under each pixel shown, and the runs copied.
  std::vector<int> texelX_, texelY_;
  struct TileRun {
    SDL_Rect at;  // target pixels
    int u, v;     // the texels at its corner, for an unscaled copy
  };
  std::vector<TileRun> runs_;
  std::vector<Piece> pieces_;
  std::vector<BlockSpan> spans_, rowSpans_;  // copyByBlocks' squares in use
  std::vector<SDL_Rect> blockRects_;          // and the rectangles it copies
  std::vector<SDL_Vertex> clipped_, clipPoly_, cut_;
  TriangleCutter cutter_;
};

// Drawing a picture whose colours already carry their opacity (what a render target holds).
SDL_BlendMode premultipliedBlendMode();

// A colour with the opacity multiplied in, as an 8-bit SDL colour.
SDL_Color toSdlColor(const Color& c, float alpha);

}  // namespace qv
