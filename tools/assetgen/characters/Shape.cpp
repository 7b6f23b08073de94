/*
 * Collects a character as an ordered list of parts and paints it with cairo. The builder calls
 * append a part or change the last one, so a modifier must follow its part. Painting takes several
 * passes over the list: ink rims, solid fills, then marks and a gloss clipped to the body. The
 * same outlines, sampled into points, also give the drawn bounds, the gloss position and a
 * fallback place for the face. Callers need a frame size before they draw, because drawing puts
 * the shape's origin at the middle of that frame.
 */
#include "tools/assetgen/characters/Shape.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace assetgen::characters {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kInk = 0x2a1b14;     // the dark outline colour shared by every character
constexpr double kInnerLineWidth = 1.6;      // thin line between overlapping parts
constexpr int kBlobSamplesPerSegment = 12;

double rad(double deg) { return deg * kPi / 180.0; }

void setColour(cairo_t* cr, std::uint32_t rgb, double alpha = 1.0) {
  // Shifts and masks pick out one byte per channel: 0xff9a1f gives red 1.0, green about 0.60 and
  // blue about 0.12.
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                        (rgb & 0xff) / 255.0, alpha);
}

// With y pointing down a positive angle turns clockwise on screen, as cairo_rotate does: {1, 0}
// about the origin by 90 becomes {0, 1}. Sampled outlines need this to match the painted ones.
Point rotate(Point p, Point about, double deg) {
  const double c = std::cos(rad(deg)), s = std::sin(rad(deg));
  const double dx = p.x - about.x, dy = p.y - about.y;
  return {about.x + dx * c - dy * s, about.y + dx * s + dy * c};
}

// Catmull-Rom segment from p1 to p2 as a cubic Bezier's two inner control points.
void catmullControls(Point p0, Point p1, Point p2, Point p3, Point& c1, Point& c2) {
  // The curve's tangent at p1 is (p2 - p0) / 2, and a Bezier handle is a third of the tangent,
  // hence the 6. With p0 {0, 0}, p1 {6, 0} and p2 {12, 6}, c1 is {8, 1}.
  c1 = {p1.x + (p2.x - p0.x) / 6.0, p1.y + (p2.y - p0.y) / 6.0};
  c2 = {p2.x - (p3.x - p1.x) / 6.0, p2.y - (p3.y - p1.y) / 6.0};
}

Point bezier(Point a, Point b, Point c, Point d, double t) {
  const double u = 1 - t;
  const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
  return {w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y};
}

// Index helper for smooth curves: closed curves wrap, open ones repeat their end points.
Point at(const Polygon& pts, long i, bool closed) {
  const long n = static_cast<long>(pts.size());
  // The second remainder is needed because % keeps the sign in C++: for i = -1 and n = 5 it gives
  // 4, the last point. The list must not be empty.
  if (closed) return pts[static_cast<std::size_t>(((i % n) + n) % n)];
  return pts[static_cast<std::size_t>(std::clamp(i, 0L, n - 1))];
}

void smoothPath(cairo_t* cr, const Polygon& pts, bool closed) {
  const long n = static_cast<long>(pts.size());
  cairo_move_to(cr, pts[0].x, pts[0].y);
  // A closed curve has one more segment, from the last point back to the first. An open curve of
  // two points comes out as a straight line.
  const long segments = closed ? n : n - 1;
  for (long i = 0; i < segments; ++i) {
    Point c1, c2;
    catmullControls(at(pts, i - 1, closed), at(pts, i, closed), at(pts, i + 1, closed),
                    at(pts, i + 2, closed), c1, c2);
    const Point end = at(pts, i + 1, closed);
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
  }
  if (closed) cairo_close_path(cr);
}

void roundRectPath(cairo_t* cr, const Primitive& p) {
  cairo_save(cr);
  cairo_translate(cr, p.centre.x, p.centre.y);
  cairo_rotate(cr, rad(p.angle));
  // The radius is capped at the shorter half side, so a large corner gives a pill shape: 10 by 4
  // with corner 3 uses 2.
  const double w = p.rx, h = p.ry, r = std::min({p.corner, w, h});
  cairo_new_sub_path(cr);
  cairo_arc(cr, w - r, -h + r, r, -kPi / 2, 0);
  cairo_arc(cr, w - r, h - r, r, 0, kPi / 2);
  cairo_arc(cr, -w + r, h - r, r, kPi / 2, kPi);
  cairo_arc(cr, -w + r, -h + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void appendPath(cairo_t* cr, const Primitive& p) {
  switch (p.kind) {
    case Kind::Ellipse:
      cairo_save(cr);
      cairo_translate(cr, p.centre.x, p.centre.y);
      cairo_rotate(cr, rad(p.angle));
      // A unit circle is stretched into the ellipse, so both radii must be non-zero. The matrix is
      // restored before anyone strokes; the path stays, but the pen is not stretched with it.
      cairo_scale(cr, p.rx, p.ry);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
      cairo_restore(cr);
      break;
    case Kind::RoundRect:
      roundRectPath(cr, p);
      break;
    case Kind::Polygon:
      cairo_move_to(cr, p.points[0].x, p.points[0].y);
      for (const Point& q : p.points) cairo_line_to(cr, q.x, q.y);
      cairo_close_path(cr);
      break;
    case Kind::Blob:
      smoothPath(cr, p.points, true);
      break;
    case Kind::Line:
      smoothPath(cr, p.points, false);
      break;
  }
}

// Clears the old path first. The clip in drawShape calls appendPath directly instead, since it
// gathers many parts into one path.
void path(cairo_t* cr, const Primitive& p) {
  cairo_new_path(cr);
  appendPath(cr, p);
}

bool outlined(const Primitive& p) { return p.role != Role::Mark; }

// Pass 1 of the art: every outlined part stroked wide in ink, so the union gets one bold rim.
void strokeRim(cairo_t* cr, const Primitive& p, std::uint32_t colour) {
  path(cr, p);
  setColour(cr, colour);
  // A stroke is centred on the edge, so half of it shows outside and the later fill covers the
  // inner half. A line has no fill area, so its ink is made wider than its colour by the same half
  // on both sides.
  cairo_set_line_width(cr, p.kind == Kind::Line ? p.width + kOutlineWidth : kOutlineWidth);
  cairo_stroke(cr);
}

void fillPart(cairo_t* cr, const Primitive& p, bool white, bool innerLine) {
  path(cr, p);
  const std::uint32_t colour = white ? 0xffffff : p.fill;
  // Only decoration may be see-through: the body must stay as solid as its silhouette.
  setColour(cr, colour, white || p.role != Role::Mark ? 1.0 : p.alpha);
  // Lines are coloured by their stroke and leave here, so they get no inner line and inked has no
  // effect on them.
  if (p.kind == Kind::Line) {
    cairo_set_line_width(cr, p.width);
    cairo_stroke(cr);
    return;
  }
  if (p.role == Role::Mark && p.inked) {
    cairo_fill_preserve(cr);
    setColour(cr, kInk);
    cairo_set_line_width(cr, kInnerLineWidth * 0.8);
    cairo_stroke(cr);
    return;
  }
  if (!innerLine || white) {
    cairo_fill(cr);
    return;
  }
  cairo_fill_preserve(cr);
  setColour(cr, kInk);
  cairo_set_line_width(cr, kInnerLineWidth);
  cairo_stroke(cr);
}

double area(const Polygon& o) {
  double a = 0;
  for (std::size_t i = 0; i < o.size(); ++i) {
    const Point u = o[i], v = o[(i + 1) % o.size()];
    // Shoelace sum; the absolute value at the end makes the result the same for either direction
    // of the points.
    a += u.x * v.y - v.x * u.y;
  }
  return std::abs(a) / 2;
}

const Primitive* largestBodyPart(const CharacterShape& shape) {
  const Primitive* best = nullptr;
  double bestArea = -1;
  for (const Primitive& p : shape.parts) {
    if (p.role != Role::Body || p.kind == Kind::Line) continue;
    // Only a strictly larger area wins, so the earlier of two equal parts is kept. The pointer
    // refers into shape.parts, and it is null when there is no body part other than lines.
    const double a = area(sampleOutline(p));
    if (a > bestArea) bestArea = a, best = &p;
  }
  return best;
}

// A soft white gloss in the upper left of the main body part.
void drawHighlight(cairo_t* cr, const CharacterShape& shape) {
  const Primitive* main = largestBodyPart(shape);
  if (!main) return;
  const Polygon outline = sampleOutline(*main);
  Bounds b{1e9, 1e9, -1e9, -1e9};
  for (const Point& q : outline) {
    b.minX = std::min(b.minX, q.x), b.maxX = std::max(b.maxX, q.x);
    b.minY = std::min(b.minY, q.y), b.maxY = std::max(b.maxY, q.y);
  }
  const double w = b.maxX - b.minX, h = b.maxY - b.minY;
  // For a body ellipse centred at {0, 2} with radii 39 and 41, the box is 78 by 82 and the spot
  // lands near {-17.2, -19.3}. The lower limits further down keep the gloss visible on thin
  // bodies.
  const Point spot{b.minX + w * 0.28, b.minY + h * 0.24};
  cairo_save(cr);
  cairo_translate(cr, spot.x, spot.y);
  cairo_rotate(cr, rad(-35));
  cairo_scale(cr, std::max(2.0, w * 0.13), std::max(1.5, h * 0.075));
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  setColour(cr, 0xffffff, 0.6);
  cairo_fill(cr);
}

}  // namespace

ShapeBuilder& ShapeBuilder::ellipse(double cx, double cy, double rx, double ry,
                                    std::uint32_t fill, double angle) {
  Primitive p;
  p.kind = Kind::Ellipse;
  p.centre = {cx, cy};
  p.rx = rx, p.ry = ry, p.angle = angle, p.fill = fill;
  shape_.parts.push_back(p);
  return *this;
}

ShapeBuilder& ShapeBuilder::rrect(double cx, double cy, double w, double h, double corner,
                                  std::uint32_t fill, double angle) {
  Primitive p;
  p.kind = Kind::RoundRect;
  p.centre = {cx, cy};
  // Callers pass full width and height, but halves are stored, so rx and ry are distances from the
  // centre for ellipses and rectangles alike.
  p.rx = w / 2, p.ry = h / 2, p.corner = corner, p.angle = angle, p.fill = fill;
  shape_.parts.push_back(p);
  return *this;
}

ShapeBuilder& ShapeBuilder::poly(std::initializer_list<Point> pts, std::uint32_t fill) {
  return poly(Polygon(pts), fill);
}

ShapeBuilder& ShapeBuilder::poly(Polygon pts, std::uint32_t fill) {
  // The path code reads points[0] without a check of its own, so it relies on this. The assert is
  // gone in builds with NDEBUG.
  assert(pts.size() >= 3);
  Primitive p;
  p.kind = Kind::Polygon;
  p.points = std::move(pts);
  p.fill = fill;
  shape_.parts.push_back(p);
  return *this;
}

ShapeBuilder& ShapeBuilder::blob(std::initializer_list<Point> pts, std::uint32_t fill) {
  return blob(Polygon(pts), fill);
}

ShapeBuilder& ShapeBuilder::blob(Polygon pts, std::uint32_t fill) {
  assert(pts.size() >= 3);
  Primitive p;
  p.kind = Kind::Blob;
  p.points = std::move(pts);
  p.fill = fill;
  shape_.parts.push_back(p);
  return *this;
}

ShapeBuilder& ShapeBuilder::line(std::initializer_list<Point> pts, double width,
                                 std::uint32_t colour) {
  return line(Polygon(pts), width, colour);
}

ShapeBuilder& ShapeBuilder::line(Polygon pts, double width, std::uint32_t colour) {
  assert(pts.size() >= 2);
  Primitive p;
  p.kind = Kind::Line;
  // As a detail a line gets a rim but is passed over when the gloss or the face is placed. A later
  // mark() can still change the role.
  p.role = Role::Detail;
  p.points = std::move(pts);
  p.width = width;
  p.fill = colour;
  shape_.parts.push_back(p);
  return *this;
}

ShapeBuilder& ShapeBuilder::detail() {
  assert(!shape_.parts.empty());
  shape_.parts.back().role = Role::Detail;
  return *this;
}

ShapeBuilder& ShapeBuilder::mark() {
  assert(!shape_.parts.empty());
  shape_.parts.back().role = Role::Mark;
  return *this;
}

ShapeBuilder& ShapeBuilder::alpha(double a) {
  assert(!shape_.parts.empty());
  // Stored on any part, but fillPart uses it for marks alone and paints bodies and details solid.
  shape_.parts.back().alpha = a;
  return *this;
}

ShapeBuilder& ShapeBuilder::inked() {
  assert(!shape_.parts.empty());
  shape_.parts.back().inked = true;
  return *this;
}

ShapeBuilder& ShapeBuilder::detailPhysics() {
  shape_.detailPhysics = true;
  return *this;
}

Polygon arcPoints(double cx, double cy, double rx, double ry, double fromDeg, double toDeg, int n) {
  Polygon out;
  for (int i = 0; i <= n; ++i) {
    // Both ends are included, so n steps give n + 1 points, and n must be above zero: 30 to 150 in
    // 12 steps gives 13 points, 10 degrees apart.
    const double t = rad(fromDeg + (toDeg - fromDeg) * i / n);
    out.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
  return out;
}

Polygon starPoints(double cx, double cy, double outer, double inner, int points, double rotationDeg) {
  Polygon out;
  for (int i = 0; i < 2 * points; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    // Tips and notches alternate, 180 / points degrees apart: five points give ten corners, 36
    // degrees from one to the next. A rotation of -90 puts the first tip at the top.
    const double t = rad(rotationDeg + 180.0 * i / points);
    out.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return out;
}

Polygon join(Polygon a, const Polygon& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

ShapeBuilder& ShapeBuilder::face(double x, double y, double scale, double rotation) {
  shape_.face = FacePlacement{x, y, rotation, scale};
  return *this;
}

ShapeBuilder& ShapeBuilder::physics(std::vector<Polygon> pieces) {
  // Replaces any earlier pieces; it does not add to them.
  shape_.physics = std::move(pieces);
  return *this;
}

ShapeBuilder& ShapeBuilder::noHighlight() {
  shape_.highlight = false;
  return *this;
}

Polygon sampleOutline(const Primitive& p) {
  Polygon out;
  switch (p.kind) {
    case Kind::Ellipse: {
      constexpr int n = 48;
      // Stops one step before the full turn, because users of the outline join the last point to
      // the first themselves.
      for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        out.push_back(rotate({p.centre.x + p.rx * std::cos(t), p.centre.y + p.ry * std::sin(t)},
                             p.centre, p.angle));
      }
      break;
    }
    case Kind::RoundRect: {
      // Must follow the same radius rule and corner order as roundRectPath, or bounds and areas
      // would differ from what is painted. Each corner adds 7 points, 28 in all.
      const double w = p.rx, h = p.ry, r = std::min({p.corner, w, h});
      const Point corners[4] = {{w - r, -h + r}, {w - r, h - r}, {-w + r, h - r}, {-w + r, -h + r}};
      for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= 6; ++i) {
          const double t = -kPi / 2 + kPi / 2 * c + (kPi / 2) * i / 6.0;
          const Point local{corners[c].x + r * std::cos(t), corners[c].y + r * std::sin(t)};
          out.push_back(rotate({p.centre.x + local.x, p.centre.y + local.y}, p.centre, p.angle));
        }
      }
      break;
    }
    case Kind::Polygon:
      out = p.points;
      break;
    case Kind::Blob:
    case Kind::Line: {
      const bool closed = p.kind == Kind::Blob;
      const long n = static_cast<long>(p.points.size());
      const long segments = closed ? n : n - 1;
      for (long i = 0; i < segments; ++i) {
        Point c1, c2;
        const Point a = at(p.points, i, closed), d = at(p.points, i + 1, closed);
        catmullControls(at(p.points, i - 1, closed), a, d, at(p.points, i + 2, closed), c1, c2);
        // The end of a segment is left out because the next one starts there; an open line adds
        // its final point afterwards. The outline of a line is its centre line, so its width must
        // be allowed for separately.
        for (int k = 0; k < kBlobSamplesPerSegment; ++k)
          out.push_back(bezier(a, c1, c2, d, static_cast<double>(k) / kBlobSamplesPerSegment));
      }
      if (!closed) out.push_back(p.points.back());
      break;
    }
  }
  return out;
}

Bounds drawnBounds(const CharacterShape& shape) {
  Bounds b{1e9, 1e9, -1e9, -1e9};
  for (const Primitive& p : shape.parts) {
    if (!outlined(p)) continue;  // marks are clipped to the body
    // The rim reaches half its width past the edge, and a line also has half its own width. The
    // shape needs at least one outlined part, or the starting values come back unchanged.
    const double pad = (p.kind == Kind::Line ? p.width / 2 : 0) +
                       (outlined(p) ? kOutlineWidth / 2 : 0);
    for (const Point& q : sampleOutline(p)) {
      b.minX = std::min(b.minX, q.x - pad), b.maxX = std::max(b.maxX, q.x + pad);
      b.minY = std::min(b.minY, q.y - pad), b.maxY = std::max(b.maxY, q.y + pad);
    }
  }
  return b;
}

FrameSize frameSize(const CharacterShape& shape) {
  const Bounds b = drawnBounds(shape);
  // One pixel of air, then round up to an even size so the centre is a whole pixel.
  const double halfW = std::max(-b.minX, b.maxX) + 1, halfH = std::max(-b.minY, b.maxY) + 1;
  return {2 * static_cast<int>(std::ceil(halfW)), 2 * static_cast<int>(std::ceil(halfH))};
}

void drawShape(cairo_t* cr, const CharacterShape& shape, FrameSize frame, bool white) {
  cairo_save(cr);
  cairo_translate(cr, frame.width / 2.0, frame.height / 2.0);
  // Round joins keep the rim within half its width of the path, as drawnBounds assumes. Pointed
  // joins would stick out further at star tips.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // All rims go down before any fill. Stroking and filling part by part would leave thick ink
  // across the places where parts overlap.
  for (const Primitive& p : shape.parts)
    if (outlined(p)) strokeRim(cr, p, white ? 0xffffff : kInk);
  bool first = true;
  for (const Primitive& p : shape.parts) {
    if (!outlined(p)) continue;
    // From the second part on, a thin line marks where it lies over the others. In white mode
    // these lines, the marks and the gloss are left out, which gives a plain silhouette.
    fillPart(cr, p, white, !first);
    first = false;
  }
  if (!white) {
    // Marks are decoration on the body: clip them to it so they never spill into the rim.
    cairo_save(cr);
    cairo_new_path(cr);
    for (const Primitive& p : shape.parts) {
      if (!outlined(p) || p.kind == Kind::Line) continue;
      cairo_new_sub_path(cr);
      appendPath(cr, p);
    }
    // With the even-odd rule the overlap of two parts would count as a hole, and marks would
    // vanish there. The clip lasts until the restore below, so the gloss is held inside it too.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    for (const Primitive& p : shape.parts)
      if (!outlined(p)) fillPart(cr, p, false, false);
    if (shape.highlight) drawHighlight(cr, shape);
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

FacePlacement facePlacement(const CharacterShape& shape) {
  if (shape.face) {
    // The face art reads well from 0.6 to 1.1 of its size; thin bodies take the smallest.
    FacePlacement f = *shape.face;
    // Only the size is limited, so a requested 0.5 becomes 0.6; position and rotation pass through
    // as given.
    f.scale = std::clamp(f.scale, 0.6, 1.1);
    return f;
  }
  double bestArea = -1;
  FacePlacement best;
  for (const Primitive& p : shape.parts) {
    if (p.role != Role::Body) continue;
    const Polygon o = sampleOutline(p);
    double area = 0, cx = 0, cy = 0;
    for (std::size_t i = 0; i < o.size(); ++i) {
      const Point a = o[i], b = o[(i + 1) % o.size()];
      // The cross products keep their sign, so the direction of the points cancels out in the
      // division. The sum is twice the area, hence 3 and not 6 below: a unit square sums to 2 and
      // 3, and 3 / (3 * 2) gives 0.5.
      const double cross = a.x * b.y - b.x * a.y;
      area += cross;
      cx += (a.x + b.x) * cross;
      cy += (a.y + b.y) * cross;
    }
    // An outline without area would divide by almost nothing. If no body part is left, the default
    // placement is returned.
    if (std::abs(area) < 1e-9) continue;
    cx /= 3 * area, cy /= 3 * area;
    if (std::abs(area) > bestArea) {
      bestArea = std::abs(area);
      best.x = cx;
      best.y = cy;
    }
  }
  return best;
}

}  // namespace assetgen::characters
