#pragma once
// A text object: UTF-8 text in a named TTF font at a size in content units, optionally
// wrapped to a width, aligned left, centre or right, coloured by its tint. The glyphs are
// rasterised in white at the target's pixel scale (so they stay crisp) and cached until the
// text, font, size, wrap width, alignment or pixel scale changes; the colour needs no new
// raster.

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"

namespace qv {

class FontCache;
class Texture;

enum class TextAlign { Left, Center, Right };

struct TextOptions {
  std::string text;
  std::string font;        // a name under fonts/, or an absolute path
  double fontSize = 16.0;  // content units
  double width = 0.0;      // wrap width in content units; 0: one line per line break
  TextAlign align = TextAlign::Left;
  Color color{1.f, 1.f, 1.f, 1.f};
};

class Text : public DisplayObject {
 public:
  // fonts lets the text measure itself before it is first drawn; it is held weakly.
  explicit Text(TextOptions options, std::weak_ptr<FontCache> fonts = {});
  ~Text() override;

  const std::string& text() const { return options_.text; }
  void setText(std::string t);
  const std::string& font() const { return options_.font; }
  void setFont(std::string name);
  double fontSize() const { return options_.fontSize; }
  void setFontSize(double size);
  void setWrapWidth(double width);
  TextAlign align() const { return options_.align; }
  // Lines of a wrapped or multi-line text are aligned inside the raster, so it is redone.
  void setAlign(TextAlign a) {
    if (a == options_.align) return;
    options_.align = a;
    invalidate();
  }
  void setFillColor(const Color& c) { setTint(c); }

  // The box in content units (the wrap width when one is set, else the text's own width).
  double width() const;
  double height() const;
  // How many times the glyphs were rasterised (tests check the cache with it).
  int rasterCount() const { return rasterCount_; }

  Rect localBounds() const override;
  void draw(RenderContext& ctx, const Affine& toPixels, float alpha) const override;

 private:
  struct SurfaceFree { void operator()(SDL_Surface* s) const { if (s) SDL_FreeSurface(s); } };
  // Rasterises at pixelScale when the cache is stale; answers whether a raster exists.
  bool ensureRaster(FontCache& fonts, double pixelScale) const;
  void invalidate() { dirty_ = true; }

  TextOptions options_;
  std::weak_ptr<FontCache> fonts_;
  mutable bool dirty_ = true;
  mutable double rasterScale_ = 0.0;
  mutable double contentW_ = 0.0, contentH_ = 0.0;  // the raster's size in content units
  mutable std::unique_ptr<SDL_Surface, SurfaceFree> surface_;
  mutable std::shared_ptr<Texture> texture_;
  mutable int rasterCount_ = 0;
};

std::shared_ptr<Text> newText(TextOptions options, std::weak_ptr<FontCache> fonts = {});

}  // namespace qv
