#pragma once
// One character's geometry: a short list of primitives in 1x pixels about the sprite centre
// (y grows downwards). The same list draws the art, the white silhouette and, through
// ConvexOutline, the physics outline, so the three can never drift apart.

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace assetgen::characters {

struct Point {
  double x = 0;
  double y = 0;
};
using Polygon = std::vector<Point>;

enum class Kind { Ellipse, RoundRect, Polygon, Blob, Line };

// Body parts are solid (physics, silhouette, bold outline); details are drawn like the body
// but have no physics (stalks, leaves, handles); marks are flat decoration inside the body.
enum class Role { Body, Detail, Mark };

struct Primitive {
  Kind kind = Kind::Ellipse;
  Role role = Role::Body;
  std::uint32_t fill = 0xffffff;  // 0xRRGGBB
  double alpha = 1.0;
  // Ellipse: centre and radii. RoundRect: centre, half sizes and corner radius.
  Point centre;
  double rx = 0;
  double ry = 0;
  double corner = 0;
  double angle = 0;  // degrees, clockwise on screen
  // Polygon (straight edges), Blob (smooth closed curve through the points), Line (smooth
  // open curve through the points, drawn as a round-capped stroke of `width` pixels).
  Polygon points;
  double width = 0;
  bool inked = false;  // marks only: a thin ink line round the mark
};

struct FacePlacement {
  double x = 0;
  double y = 0;
  double rotation = 0;  // degrees
  double scale = 0.8;
};

struct CharacterShape {
  std::vector<Primitive> parts;
  // Physics pieces in @4x pixels, used instead of the body parts' hulls when set.
  std::optional<std::vector<Polygon>> physics;
  std::optional<FacePlacement> face;  // where the game should draw the face; defaulted if unset
  bool highlight = true;
  // Clusters (grapes, florets, pretzel loops) give every detail its own piece as well:
  // a circle its polygon, a stroke a chain of short bars along it.
  bool detailPhysics = false;
};

// Fluent builder used by the shape tables: each call appends one primitive.
class ShapeBuilder {
 public:
  ShapeBuilder& ellipse(double cx, double cy, double rx, double ry, std::uint32_t fill,
                        double angle = 0);
  ShapeBuilder& circle(double cx, double cy, double r, std::uint32_t fill) {
    return ellipse(cx, cy, r, r, fill);
  }
  // w, h are full sizes in pixels.
  ShapeBuilder& rrect(double cx, double cy, double w, double h, double corner,
                      std::uint32_t fill, double angle = 0);
  ShapeBuilder& poly(std::initializer_list<Point> pts, std::uint32_t fill);
  ShapeBuilder& poly(Polygon pts, std::uint32_t fill);
  ShapeBuilder& blob(std::initializer_list<Point> pts, std::uint32_t fill);
  ShapeBuilder& blob(Polygon pts, std::uint32_t fill);
  ShapeBuilder& line(std::initializer_list<Point> pts, double width, std::uint32_t colour);
  ShapeBuilder& line(Polygon pts, double width, std::uint32_t colour);

  // Modifiers of the last primitive.
  ShapeBuilder& detail();
  ShapeBuilder& mark();
  ShapeBuilder& alpha(double a);
  ShapeBuilder& inked();

  ShapeBuilder& face(double x, double y, double scale = 0.8, double rotation = 0);
  ShapeBuilder& physics(std::vector<Polygon> pieces);
  ShapeBuilder& noHighlight();
  ShapeBuilder& detailPhysics();

  CharacterShape build() const { return shape_; }
  operator CharacterShape() const { return shape_; }  // NOLINT: lets tables return builders

 private:
  CharacterShape shape_;
};

// The closed outline of a filled primitive (or the centre line of a Line), in 1x pixels.
Polygon sampleOutline(const Primitive& p);

struct Bounds {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
// Extent of everything that is drawn, the bold outline included.
Bounds drawnBounds(const CharacterShape& shape);

// Frame size in 1x pixels: even, symmetric about the centre, so the centre falls on (w/2, h/2).
struct FrameSize {
  int width = 0;
  int height = 0;
};
FrameSize frameSize(const CharacterShape& shape);

// Draws the shape centred in a frame of the given size; white draws the silhouette.
void drawShape(cairo_t* cr, const CharacterShape& shape, FrameSize frame, bool white);

// Face placement: the shape's own, or the centre of its largest body part.
FacePlacement facePlacement(const CharacterShape& shape);

// Points along an elliptical arc from fromDeg to toDeg (degrees, clockwise on screen), n + 1 of them.
Polygon arcPoints(double cx, double cy, double rx, double ry, double fromDeg, double toDeg, int n);
// A star of `points` tips, the first tip at rotationDeg (−90 points straight up).
Polygon starPoints(double cx, double cy, double outer, double inner, int points, double rotationDeg);
// a followed by b.
Polygon join(Polygon a, const Polygon& b);

constexpr double kOutlineWidth = 5.0;  // bold outline stroke, half of it outside the fill

}  // namespace assetgen::characters
