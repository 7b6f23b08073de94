#include "engine/display/Snapshot.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Picture.h"
#include "engine/display/RenderContext.h"
#include "engine/display/Texture.h"

namespace qv {

namespace {

// Past this many bakes waiting (a long run that never draws, headless), one redraw of the
// whole picture is cheaper than remembering each.
constexpr std::size_t kMaxPendingBakes = 256;
// Renderers without premultiplied blending bake through a read-back of each object, several
// milliseconds for a large one: past this many in one draw the others wait, drawn over the
// picture as they stand, for the next draws (a death's forty splats end within a few frames,
// and a slow frame gathers the bakes of all the steps it stands for).
constexpr int kMaxStraightBakesPerDraw = 2;

// The render target and clip of the renderer, put back when a scope ends (a clip of the
// target drawn into, the letterbox, is not kept across a change of target).
class TargetSwitch {
 public:
  TargetSwitch(RenderContext& ctx, SDL_Texture* target) : r_(ctx.renderer()) {
    ctx.flush();
    previous_ = SDL_GetRenderTarget(r_);
    SDL_RenderGetClipRect(r_, &clip_);
    clipped_ = SDL_RenderIsClipEnabled(r_);
    ok_ = SDL_SetRenderTarget(r_, target) == 0;
  }
  ~TargetSwitch() {
    SDL_SetRenderTarget(r_, previous_);
    if (clipped_) SDL_RenderSetClipRect(r_, &clip_);
  }
  TargetSwitch(const TargetSwitch&) = delete;
  TargetSwitch& operator=(const TargetSwitch&) = delete;
  bool ok() const { return ok_; }

 private:
  SDL_Renderer* r_;
  SDL_Texture* previous_ = nullptr;
  SDL_Rect clip_{};
  bool clipped_ = false, ok_ = false;
};

void clearTarget(SDL_Renderer* r) {
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
  SDL_RenderClear(r);
}

std::shared_ptr<Texture> makeTexture(RenderContext& ctx, int access, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(ctx.renderer(), SDL_PIXELFORMAT_ARGB8888, access, w, h);
  return t ? std::make_shared<Texture>(t, ctx.rendererToken()) : nullptr;
}

bool usable(const std::shared_ptr<Texture>& t, RenderContext& ctx, int w, int h) {
  return t && t->get() && t->belongsTo(ctx.rendererToken()) && t->width() == w && t->height() == h;
}

// A premultiplied pixel over a straight-alpha one, both ARGB; the result straight.
inline Uint32 overStraight(Uint32 p, Uint32 d) {
  const Uint32 pa = p >> 24;
  if (pa == 255) return p;
  const Uint32 da = d >> 24;
  const Uint32 k = da * (255 - pa);  // the share of what was there, in 255ths squared
  const Uint32 den = 255 * pa + k;
  if (den == 0) return 0;
  auto channel = [&](int shift) {
    const Uint32 num = 65025 * ((p >> shift) & 255) + ((d >> shift) & 255) * k;
    return std::min<Uint32>(255, (num + den / 2) / den);
  };
  const Uint32 a = (den + 127) / 255;
  return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

}  // namespace

Snapshot::Snapshot(double width, double height)
    : group_(std::make_shared<Group>()), width_(width), height_(height) {
  group_->setHost(this);
}

Snapshot::~Snapshot() { group_->setHost(nullptr); }  // the contents may be held elsewhere

Affine Snapshot::hostedContentTransform() const {
  const Rect b = localBounds();  // the contents' origin is the box's centre
  return contentTransform() * Affine::translate(b.x + b.w / 2, b.y + b.h / 2);
}

Rect Snapshot::localBounds() const {
  return {-anchorX() * width_, -anchorY() * height_, width_, height_};
}

void Snapshot::onRemoved() {
  // The contents go with the container, so delayed work on them stops too.
  group_->removeSelf();
}

void Snapshot::bake(const std::shared_ptr<DisplayObject>& object) {
  if (!object) return;
  object->baked_ = true;
  everBaked_ = true;
  if (!live_ || pending_.size() >= kMaxPendingBakes) {
    pending_.clear();
    redraw_ = true;
    return;
  }
  pending_.push_back(object);
}

bool Snapshot::ensureTarget(RenderContext& ctx, int& tw, int& th) const {
  tw = std::max(1, static_cast<int>(std::ceil(width_ * ctx.pixelScale())));
  th = std::max(1, static_cast<int>(std::ceil(height_ * ctx.pixelScale())));
  if (usable(texture_, ctx, tw, th)) return true;
  texture_ = makeTexture(ctx, SDL_TEXTUREACCESS_TARGET, tw, th);
  if (!texture_) return false;
  tilesX_ = (tw + kTile - 1) / kTile;
  tilesY_ = (th + kTile - 1) / kTile;
  tiles_.assign(static_cast<std::size_t>(tilesX_) * tilesY_, false);
  straightAlpha_ = SDL_SetTextureBlendMode(texture_->get(), premultipliedBlendMode()) != 0;
  straight_.reset();
  redraw_ = true;
  empty_ = true;
  fresh_ = true;
  return true;
}

int Snapshot::tilesInUse() const {
  return static_cast<int>(std::count(tiles_.begin(), tiles_.end(), true));
}

void Snapshot::markTiles(const Rect& box) const {
  // Pixels to spare: an object's soft edges and a shape's stroke reach a little past its box,
  // and a linearly filtered picture's sampling a texel past what it covers.
  constexpr double kSpare = 8;
  const int x0 = std::max(0, static_cast<int>(std::floor((box.x - kSpare) / kTile)));
  const int y0 = std::max(0, static_cast<int>(std::floor((box.y - kSpare) / kTile)));
  const int x1 = std::min(tilesX_ - 1, static_cast<int>(std::floor((box.x + box.w + kSpare) / kTile)));
  const int y1 = std::min(tilesY_ - 1, static_cast<int>(std::floor((box.y + box.h + kSpare) / kTile)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) tiles_[static_cast<std::size_t>(y) * tilesX_ + x] = true;
}

void Snapshot::markDrawnTiles(const DisplayObject& o, const Affine& toTarget) const {
  if (!o.wouldDraw()) return;
  if (const Group* g = o.asGroup()) {
    for (std::size_t i = 0; i < g->numChildren(); ++i) {
      const DisplayObject& c = *g->child(i);
      markDrawnTiles(c, toTarget * c.localTransform());
    }
    return;
  }
  const Rect b = o.localBounds();
  if (b.w <= 0 && b.h <= 0) return;
  markTiles(toTarget.applyToBox(b));
}

bool Snapshot::drawTiles(RenderContext& ctx, const Affine& toPixels, const Rect& b, float alpha) const {
  const int tw = texture_->width(), th = texture_->height();
  SDL_Texture* t = texture_->get();
  SDL_Color c = toSdlColor(tint(), alpha);
  c.r = static_cast<Uint8>(c.r * c.a / 255);
  c.g = static_cast<Uint8>(c.g * c.a / 255);
  c.b = static_cast<Uint8>(c.b * c.a / 255);
  // One mesh over the tiles' corners: neighbouring tiles share their corner vertices, so they
  // meet without a gap or an overlap.
  const int cols = tilesX_ + 1;
  tileVerts_.resize(static_cast<std::size_t>(cols) * (tilesY_ + 1));
  for (int gy = 0; gy <= tilesY_; ++gy)
    for (int gx = 0; gx < cols; ++gx) {
      const int px = std::min(tw, gx * kTile), py = std::min(th, gy * kTile);
      const Vec2 p = toPixels.apply({b.x + b.w * px / tw, b.y + b.h * py / th});
      tileVerts_[static_cast<std::size_t>(gy) * cols + gx] = {
          {static_cast<float>(p.x), static_cast<float>(p.y)}, c,
          {static_cast<float>(px) / tw, static_cast<float>(py) / th}};
    }
  // Only the tiles drawn into that touch the target; when they are most of those touching it,
  // the picture is drawn whole (one quad is cheaper for the driver than many triangles).
  const float w = static_cast<float>(ctx.targetWidth()), h = static_cast<float>(ctx.targetHeight());
  tileIndices_.clear();
  int onTarget = 0;
  for (int y = 0; y < tilesY_; ++y)
    for (int x = 0; x < tilesX_; ++x) {
      const int i[4] = {y * cols + x, y * cols + x + 1, (y + 1) * cols + x + 1, (y + 1) * cols + x};
      float x0 = w, x1 = 0, y0 = h, y1 = 0;
      for (int k : i) {
        const SDL_FPoint& q = tileVerts_[static_cast<std::size_t>(k)].position;
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
      }
      if (x1 <= 0 || y1 <= 0 || x0 >= w || y0 >= h) continue;
      ++onTarget;
      if (tiles_[static_cast<std::size_t>(y) * tilesX_ + x])
        tileIndices_.insert(tileIndices_.end(), {i[0], i[1], i[2], i[0], i[2], i[3]});
    }
  const int used = static_cast<int>(tileIndices_.size() / 6);
  if (used * 4 > onTarget * 3) return false;
  if (used == 0) return true;
  // Straight to the renderer: the context's clipping (for the software rasteriser) would cut
  // each triangle reaching far off the target by itself, and the shared edges with it.
  ctx.flush();
  if (SDL_SetTextureBlendMode(t, premultipliedBlendMode()) != 0) return false;
  SDL_RenderGeometry(ctx.renderer(), t, tileVerts_.data(), static_cast<int>(tileVerts_.size()),
                     tileIndices_.data(), static_cast<int>(tileIndices_.size()));
  ++ctx.stats().batches;
  return true;
}

bool Snapshot::copyTiles(RenderContext& ctx, const Affine& toPixels, const Rect& b, float alpha, SDL_Texture* t,
                         bool withPixels) const {
  if (!tiledCopies_ || !ctx.softwareRaster() || tiles_.empty()) return false;
  // The quad drawTexturedBox would send for the picture, straight alpha.
  const Vec2 px[4] = {toPixels.apply({b.x, b.y}), toPixels.apply({b.x + b.w, b.y}),
                      toPixels.apply({b.x + b.w, b.y + b.h}), toPixels.apply({b.x, b.y + b.h})};
  static constexpr SDL_FPoint kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const SDL_Color c = toSdlColor(tint(), alpha);
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {{static_cast<float>(px[i].x), static_cast<float>(px[i].y)}, c, kUv[i]};
  RenderContext::PictureTiles tiles;
  tiles.size = kTile;
  tiles.cols = tilesX_;
  tiles.rows = tilesY_;
  tiles.used = &tiles_;
  const std::size_t texels = static_cast<std::size_t>(texture_->width()) * texture_->height();
  if (withPixels && pixels_.size() == texels) tiles.pixels = pixels_.data();
  tiles.version = version_;
  return ctx.copyPictureTiles(t, sdlBlendMode(blendMode()), v, tiles, tileScratch_);
}

bool Snapshot::placeInContents(const DisplayObject& o, Affine& m, float& alpha) const {
  m = Affine{};
  alpha = 1.f;
  const DisplayObject* p = &o;
  for (; p && p != group_.get(); p = p->parent()) {
    if (!p->wouldDraw()) return false;
    m = p->localTransform() * m;
    alpha *= static_cast<float>(p->alpha());
  }
  if (p != group_.get() || !group_->wouldDraw()) return false;
  m = group_->localTransform() * m;
  alpha *= static_cast<float>(group_->alpha());
  return true;
}

void Snapshot::drawContents(RenderContext& ctx, const Affine& toTarget, DrawFilter filter, int tw,
                            int th, bool overKept) const {
  RenderContext inner = ctx.into(tw, th);
  inner.setFilter(filter);
  inner.setAccumulates(overKept);
  if (group_->wouldDraw()) group_->draw(inner, toTarget * group_->localTransform(), static_cast<float>(group_->alpha()));
}  // the inner context flushes into the picture here

bool Snapshot::redrawInto(RenderContext& ctx) const {
  int tw = 0, th = 0;
  if (!ensureTarget(ctx, tw, th)) return false;
  const int drawnBefore = ctx.stats().objectsDrawn;
  {
    TargetSwitch to(ctx, texture_->get());
    if (!to.ok()) return false;
    const bool cleared = !accumulates_ || fresh_;
    if (cleared) clearTarget(ctx.renderer());
    const Affine toTarget = Affine::translate(tw / 2.0, th / 2.0) * Affine::scale(ctx.pixelScale(), ctx.pixelScale());
    drawContents(ctx, toTarget, live_ ? DrawFilter::BakedOnly : DrawFilter::All, tw, th, !cleared);
    const bool drewNothing = ctx.stats().objectsDrawn == drawnBefore;
    empty_ = drewNothing && cleared;
    fresh_ = false;
    if (cleared) std::fill(tiles_.begin(), tiles_.end(), false);
    // What was drawn lies inside the boxes of the objects drawn (the live ones' too, to spare
    // sorting one from the other).
    if (!drewNothing) markDrawnTiles(*group_, toTarget * group_->localTransform());
    if (straightAlpha_ && !opaque_) {
      if (empty_) {
        pixels_.assign(static_cast<std::size_t>(tw) * th, 0);
        straight_.reset();  // made again by the first bake
      } else {
        straightenCopy(ctx);
      }
    }
  }
  ++redraws_;
  ++version_;
  return true;
}

void Snapshot::startCleared(RenderContext& ctx) const {
  TargetSwitch to(ctx, texture_->get());
  if (!to.ok()) return;  // redrawn whole instead
  clearTarget(ctx.renderer());
  fresh_ = false;
  empty_ = true;
  redraw_ = false;
  if (straightAlpha_ && !opaque_) {
    pixels_.assign(static_cast<std::size_t>(texture_->width()) * texture_->height(), 0);
    straight_.reset();  // made by the first bake
  }
}

void Snapshot::straightenCopy(RenderContext& ctx) const {
  // The target holds colours multiplied by their opacity; drawn with plain blending they
  // would be multiplied twice and come out dark. Called with the target still bound.
  const int w = texture_->width(), h = texture_->height();
  pixels_.resize(static_cast<std::size_t>(w) * h);
  if (SDL_RenderReadPixels(ctx.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels_.data(), w * 4) != 0) {
    straight_.reset();
    return;
  }
  for (Uint32& p : pixels_) {
    const Uint32 a = p >> 24;
    if (a == 0 || a == 255) continue;
    auto un = [a](Uint32 c) { return std::min<Uint32>(255, (c * 255 + a / 2) / a); };
    p = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
  }
  // The tiles in use are the ones holding a pixel that is not wholly clear.
  std::fill(tiles_.begin(), tiles_.end(), false);
  for (int y = 0; y < h; ++y) {
    const Uint32* row = pixels_.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x)
      if (row[x] >> 24) tiles_[static_cast<std::size_t>(y / kTile) * tilesX_ + x / kTile] = true;
  }
  if (!usable(straight_, ctx, w, h)) {
    straight_ = makeTexture(ctx, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!straight_) return;
    SDL_SetTextureBlendMode(straight_->get(), SDL_BLENDMODE_BLEND);
  }
  if (SDL_UpdateTexture(straight_->get(), nullptr, pixels_.data(), w * 4) != 0) straight_.reset();
}

void Snapshot::bakePending(RenderContext& ctx) const {
  const int tw = texture_->width(), th = texture_->height();
  const Affine toTarget = Affine::translate(tw / 2.0, th / 2.0) * Affine::scale(ctx.pixelScale(), ctx.pixelScale());
  auto pending = std::move(pending_);
  pending_.clear();
  int baked = 0;
  for (const auto& weak : pending) {
    auto o = weak.lock();
    if (!o || o->isRemoved() || !o->baked_) continue;
    if (straightAlpha_ && baked == kMaxStraightBakesPerDraw) {
      pending_.push_back(weak);  // waits, in order, drawn by drawWaiting meanwhile
      continue;
    }
    Affine m;
    float alpha = 1.f;
    if (!placeInContents(*o, m, alpha)) continue;
    ++baked;
    const Affine toPixels = toTarget * m;
    ++bakes_;
    const int drawnBefore = ctx.stats().objectsDrawn;
    if (!straightAlpha_) {
      // Straight over what the picture holds: the target keeps premultiplied colours.
      TargetSwitch to(ctx, texture_->get());
      if (!to.ok()) continue;
      RenderContext inner = ctx.into(tw, th);
      o->draw(inner, toPixels, alpha);
      inner.flush();
      if (ctx.stats().objectsDrawn != drawnBefore) {
        empty_ = false;
        markTiles(toPixels.applyToBox(o->localBounds()));
      }
      continue;
    }
    // Straight alpha: the object alone into a target of its own size, read back, and laid
    // over the straight copy there.
    const Rect box = toPixels.applyToBox(o->localBounds());
    const int x0 = std::max(0, static_cast<int>(std::floor(box.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(box.y)));
    const int x1 = std::min(tw, static_cast<int>(std::ceil(box.x + box.w)));
    const int y1 = std::min(th, static_cast<int>(std::ceil(box.y + box.h)));
    if (x1 <= x0 || y1 <= y0) continue;
    const int w = x1 - x0, h = y1 - y0;
    if (!scratch_ || !scratch_->get() || !scratch_->belongsTo(ctx.rendererToken()) ||
        scratch_->width() < w || scratch_->height() < h) {
      const int sw = std::max(w, scratch_ && scratch_->belongsTo(ctx.rendererToken()) ? scratch_->width() : 0);
      const int sh = std::max(h, scratch_ && scratch_->belongsTo(ctx.rendererToken()) ? scratch_->height() : 0);
      scratch_ = makeTexture(ctx, SDL_TEXTUREACCESS_TARGET, sw, sh);
      if (!scratch_) continue;
    }
    piece_.resize(static_cast<std::size_t>(w) * h);
    {
      TargetSwitch to(ctx, scratch_->get());
      if (!to.ok()) continue;
      clearTarget(ctx.renderer());
      RenderContext inner = ctx.into(w, h);
      o->draw(inner, Affine::translate(-x0, -y0) * toPixels, alpha);
      inner.flush();
      const SDL_Rect area{0, 0, w, h};
      if (SDL_RenderReadPixels(ctx.renderer(), &area, SDL_PIXELFORMAT_ARGB8888, piece_.data(), w * 4) != 0)
        continue;
    }
    if (ctx.stats().objectsDrawn == drawnBefore) continue;
    pixels_.resize(static_cast<std::size_t>(tw) * th);
    if (!usable(straight_, ctx, tw, th)) {
      straight_ = makeTexture(ctx, SDL_TEXTUREACCESS_STATIC, tw, th);
      if (!straight_) continue;
      SDL_SetTextureBlendMode(straight_->get(), SDL_BLENDMODE_BLEND);
      SDL_UpdateTexture(straight_->get(), nullptr, pixels_.data(), tw * 4);
    }
    for (int y = 0; y < h; ++y) {
      Uint32* row = pixels_.data() + static_cast<std::size_t>(y0 + y) * tw + x0;
      const Uint32* src = piece_.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x)
        if (src[x] >> 24) row[x] = overStraight(src[x], row[x]);
    }
    const SDL_Rect dirty{x0, y0, w, h};
    SDL_UpdateTexture(straight_->get(), &dirty, pixels_.data() + static_cast<std::size_t>(y0) * tw + x0, tw * 4);
    markTiles({static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(w), static_cast<double>(h)});
    ++version_;
    empty_ = false;
  }
}

void Snapshot::draw(RenderContext& ctx, const Affine& toPixels, float alpha) const {
  const Rect b = localBounds();
  if (!ctx.onTarget(toPixels, b)) return;
  // Drawing live with nothing ever baked, there is no picture to show: it is not made (the
  // playfield's splat pictures are larger than the screen, and the menus never splat).
  if (!live_ || everBaked_) {
    const bool firstPicture = !texture_;
    int tw = 0, th = 0;
    if (!ensureTarget(ctx, tw, th)) return;
    // Made now for the bakes waiting: those are all it holds, so they are baked one by one
    // into a cleared picture rather than redrawn.
    if (firstPicture && live_ && !pending_.empty()) startCleared(ctx);
    if (redraw_ || everyFrame_) {
      if (!redrawInto(ctx)) return;
      redraw_ = false;
      pending_.clear();  // the redraw drew every baked object
    } else if (!pending_.empty()) {
      bakePending(ctx);
    }
    // A picture with nothing in it is not drawn at all.
    if (!empty_) {
      if (straightAlpha_ && !opaque_) {
        if (straight_ && straight_->get() && !copyTiles(ctx, toPixels, b, alpha, straight_->get(), true))
          drawTexturedBox(ctx, toPixels, straight_->get(), b, tint(), alpha, false, blendMode());
      } else if (straightAlpha_) {
        if (!copyTiles(ctx, toPixels, b, alpha, texture_->get(), false))
          drawTexturedBox(ctx, toPixels, texture_->get(), b, tint(), alpha, false, blendMode());
      } else if (!tiledCopies_ || !drawsTiles() || blendMode() != BlendMode::Normal || !drawTiles(ctx, toPixels, b, alpha)) {
        drawTexturedBox(ctx, toPixels, texture_->get(), b, tint(), alpha, !straightAlpha_, blendMode());
      }
    }
  }
  if (live_ && group_->wouldDraw()) {
    const DrawFilter before = ctx.filter();
    ctx.setFilter(DrawFilter::LiveOnly);
    const Affine toBox = toPixels * Affine::translate(b.x + b.w / 2, b.y + b.h / 2);
    const Affine toContents = toBox * group_->localTransform();
    const float liveAlpha = alpha * static_cast<float>(group_->alpha());
    if (!drawLiveReduced(ctx, toBox, toContents, alpha, liveAlpha)) {
      drawWaiting(ctx, toBox, alpha);
      group_->draw(ctx, toContents, liveAlpha);
    }
    ctx.setFilter(before);
  }
  ++ctx.stats().objectsDrawn;
}

namespace {

// What drawing some objects would fill: the pixels of their boxes, the box holding them all
// (`x0`..`x1`, `y0`..`y1`, in target pixels), and whether they all share one tint colour
// (`colour`, the first one's).
struct Fill {
  double pixels = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool oneColour = true, any = false;
  Color colour;
  void add(const DisplayObject& o, const Affine& m) {
    const Rect box = o.localBounds();
    pixels += std::fabs(m.a * m.d - m.b * m.c) * box.w * box.h;
    const Rect px = m.applyToBox(box);
    x0 = any ? std::min(x0, px.x) : px.x;
    y0 = any ? std::min(y0, px.y) : px.y;
    x1 = any ? std::max(x1, px.x + px.w) : px.x + px.w;
    y1 = any ? std::max(y1, px.y + px.h) : px.y + px.h;
    const Color& t = o.tint();
    if (!any) colour = t;
    else if (t.r != colour.r || t.g != colour.g || t.b != colour.b) oneColour = false;
    any = true;
  }
};

// The live leaves under g, each mapped by m and its own transforms.
void addLiveFill(const Group& g, const Affine& m, Fill& fill) {
  for (const auto& c : g.children()) {
    if (!c->wouldDraw() || c->isBaked()) continue;
    const Affine cm = m * c->localTransform();
    if (const Group* sub = c->asGroup()) addLiveFill(*sub, cm, fill);
    else fill.add(*c, cm);
  }
}

}  // namespace

SDL_Rect reducedShownPart(double x0, double y0, double x1, double y1, int w, int h, int rw, int rh) {
  if (w <= 0 || h <= 0 || rw <= 0 || rh <= 0 || !(x1 > x0) || !(y1 > y0)) return {0, 0, 0, 0};
  // In the picture's texels: every one drawn into, and two clear ones on each side (the
  // stretch mixes the two nearest to a pixel's middle).
  constexpr int kClear = 2;
  const double sx = static_cast<double>(rw) / w, sy = static_cast<double>(rh) / h;
  const double tx0 = std::clamp(std::floor(x0 * sx) - kClear, 0.0, static_cast<double>(rw));
  const double ty0 = std::clamp(std::floor(y0 * sy) - kClear, 0.0, static_cast<double>(rh));
  const double tx1 = std::clamp(std::ceil(x1 * sx) + kClear, 0.0, static_cast<double>(rw));
  const double ty1 = std::clamp(std::ceil(y1 * sy) + kClear, 0.0, static_cast<double>(rh));
  // Back on the target, out to whole pixels.
  const int px0 = std::clamp(static_cast<int>(std::floor(tx0 / sx)), 0, w);
  const int py0 = std::clamp(static_cast<int>(std::floor(ty0 / sy)), 0, h);
  const int px1 = std::clamp(static_cast<int>(std::ceil(tx1 / sx)), 0, w);
  const int py1 = std::clamp(static_cast<int>(std::ceil(ty1 / sy)), 0, h);
  if (px1 <= px0 || py1 <= py0) return {0, 0, 0, 0};
  return {px0, py0, px1 - px0, py1 - py0};
}

template <class Visit>
void Snapshot::forEachWaiting(Visit&& visit) const {
  for (const auto& weak : pending_) {
    auto o = weak.lock();
    Affine m;
    float a = 1.f;
    if (o && !o->isRemoved() && o->baked_ && placeInContents(*o, m, a)) visit(*o, m, a);
  }
}

void Snapshot::drawWaiting(RenderContext& ctx, const Affine& toBox, float alpha) const {
  // Older than every live object: under them, over what the picture holds.
  forEachWaiting([&](const DisplayObject& o, const Affine& m, float a) { o.draw(ctx, toBox * m, alpha * a); });
}

bool Snapshot::drawLiveReduced(RenderContext& ctx, const Affine& toBox, const Affine& toContents, float boxAlpha,
                               float alpha) const {
  if (reducedScale_ >= 1 || reducedScale_ <= 0 || blendMode() != BlendMode::Normal) return false;
  const int w = ctx.targetWidth(), h = ctx.targetHeight();
  if (w <= 0 || h <= 0) return false;
  Fill fill;
  addLiveFill(*group_, toContents, fill);
  // The bakes still waiting are drawn with them.
  forEachWaiting([&](const DisplayObject& o, const Affine& m, float) { fill.add(o, toBox * m); });
  if (fill.pixels <= reducedScreens_ * w * h) return false;
  const int rw = std::max(1, static_cast<int>(std::ceil(w * reducedScale_)));
  const int rh = std::max(1, static_cast<int>(std::ceil(h * reducedScale_)));
  if (!usable(reduced_, ctx, rw, rh)) {
    reduced_ = makeTexture(ctx, SDL_TEXTUREACCESS_TARGET, rw, rh);
    if (!reduced_) return false;
    SDL_SetTextureScaleMode(reduced_->get(), SDL_ScaleModeLinear);
    // Asked of this picture: the baked picture, which knows it too, is made only at its first
    // bake and may not exist yet.
    reducedPremultiplied_ = SDL_SetTextureBlendMode(reduced_->get(), premultipliedBlendMode()) == 0;
  }
  const bool premultiplied = reducedPremultiplied_;
  if (!premultiplied && !fill.oneColour) return false;
  SDL_Texture* t = reduced_->get();
  {
    TargetSwitch to(ctx, t);
    if (!to.ok()) return false;
    // Premultiplied: clear to nothing. Straight: to the contents' colour at no opacity, so
    // that blending them in keeps that colour and only the opacity builds up.
    const SDL_Color c = premultiplied ? SDL_Color{0, 0, 0, 0} : toSdlColor(fill.colour, 1.f);
    SDL_SetRenderDrawBlendMode(ctx.renderer(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(ctx.renderer(), c.r, c.g, c.b, 0);
    SDL_RenderClear(ctx.renderer());
    RenderContext inner = ctx.into(rw, rh);
    inner.setFilter(DrawFilter::LiveOnly);
    const Affine down = Affine::scale(static_cast<double>(rw) / w, static_cast<double>(rh) / h);
    drawWaiting(inner, down * toBox, boxAlpha);
    group_->draw(inner, down * toContents, alpha);
  }
  // The picture over the target as the contents were mapped into it. On OpenGL only over the
  // part that can show something, placed as in the whole stretch: that part holds every texel
  // drawn into with two clear ones around, more than the smoothing reaches, and clear texels
  // elsewhere add nothing (the pixels are those of the whole stretch, but for a rare one off by
  // a level where the texture coordinates round otherwise). SDL's software stretch walks the
  // texels from its copy's own corner, so there the stretch stays whole.
  const SDL_Rect part = ctx.softwareRaster()
                            ? SDL_Rect{0, 0, w, h}
                            : reducedShownPart(fill.x0, fill.y0, fill.x1, fill.y1, w, h, rw, rh);
  if (part.w <= 0 || part.h <= 0) {
    ++reducedDraws_;
    return true;
  }
  const double left = part.x, top = part.y, right = part.x + part.w, bottom = part.y + part.h;
  const Vec2 px[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  const float u0 = static_cast<float>(left / w), u1 = static_cast<float>(right / w);
  const float v0 = static_cast<float>(top / h), v1 = static_cast<float>(bottom / h);
  const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  const SDL_Color white{255, 255, 255, 255};
  const SDL_Color colors[4] = {white, white, white, white};
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  if (premultiplied && SDL_SetTextureBlendMode(t, premultipliedBlendMode()) == 0) mode = premultipliedBlendMode();
  ctx.addQuad(t, mode, px, uv, colors);
  ++reducedDraws_;
  return true;
}

std::shared_ptr<Snapshot> newSnapshot(double width, double height) {
  return std::make_shared<Snapshot>(width, height);
}

}  // namespace qv
