#pragma once
// Physics outlines from character geometry: every body part becomes one or a few convex
// pieces of 3 to 8 vertices that lie inside the part, in @4x pixels about the sprite centre,
// wound like the game's shipped outlines (positive shoelace area with y down).

#include <vector>

#include "tools/assetgen/characters/Shape.h"

namespace assetgen::characters {

constexpr int kMaxPolygonVertices = 8;   // Box2D's limit
constexpr double kArtToOutlineScale = 4;  // outlines are written in @4x pixels
constexpr double kMinEdge = 6;             // @4x pixels; shorter edges are welded away
constexpr double kMaxConcavity = 6;        // @4x pixels a hull may bridge before a part is cut up

// Convex hull of the points with positive signedArea, no collinear points.
Polygon convexHull(Polygon points);

// Drops the vertices whose removal loses the least area until the polygon has at most
// maxVertices and no edge shorter than minEdge. The result stays inside the input.
Polygon reduceConvex(Polygon hull, int maxVertices, double minEdge);

// How far the outline dips inside its hull at most (@4x pixels when both are).
double concavityDepth(const Polygon& outline, const Polygon& hull);

// Cuts a simple polygon into convex pieces of at most maxVertices (ear clipping, then merging
// neighbours while they stay convex). Nothing when the polygon is not simple.
std::vector<Polygon> convexPieces(const Polygon& outline, int maxVertices);

// The physics pieces of a shape: its explicit pieces, or those of each body part (a dented
// part cut up, a large round one halved), @4x pixels rounded to half pixels.
std::vector<Polygon> physicsOutline(const CharacterShape& shape);

double signedArea(const Polygon& p);  // shoelace area; positive for the hull winding

}  // namespace assetgen::characters
