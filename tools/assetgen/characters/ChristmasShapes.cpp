// The Christmas special: treats, decorations and presents.

#include "tools/assetgen/characters/ShapeHelpers.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {

using namespace palette;
using namespace helpers;

// Each block fills its own builder, so parts never leak from one character into the next, and
// stores the result under the sprite name the packs use; a misspelt key ends in the placeholder.
// Coordinates are art units about the sprite centre with y pointing down, and physicsOutline
// multiplies them by 4. Later parts cover earlier ones, so order matters.
void addChristmasShapes(ShapeTable& t) {
  {
    ShapeBuilder b;
    // The arc is the upper half of an ellipse: from (-38, 14) over the top at (0, -32) to (38,
    // 14). The three extra points close it underneath, and the leaves below are rooted at that
    // same top.
    b.blob(join(arcPoints(0, 14, 38, 46, 180, 360, 12), {{38, 20}, {0, 30}, {-38, 20}}), 0x6a3a1e);
    b.ellipse(0, 22, 40, 14, 0x6a3a1e);
    b.blob({{-30, -14}, {-16, -30}, {0, -34}, {16, -30}, {30, -14}, {22, -8}, {14, -14}, {4, -4}, {-8, -14}, {-18, -6}},
           kCream)
        .mark();
    leaf(b, 0, -32, 16, -150, kDarkGreen);
    leaf(b, 0, -32, 16, -30, kDarkGreen);
    b.circle(0, -33, 4, kRed).detail();
    dots(b, {{-18, 6}, {10, 10}, {22, -2}, {-4, 18}}, 1.8, 0x3a1e0e);
    t["objectChristmasPudding"] = b.face(0, 8, 0.75);
  }
  {
    ShapeBuilder b;
    b.poly({{-38, -8}, {38, -8}, {30, 30}, {-30, 30}}, 0xd8923a);
    // The creases narrow with the case, from x = -30..30 at the top to -24..24 at the bottom. The
    // factors are written as doubles because an int may not narrow to double inside braces.
    for (int i = -3; i <= 3; ++i) crease(b, {{i * 10.0, -6}, {i * 8.0, 28}}, 1.3, 0xa86a20);
    b.ellipse(0, -10, 40, 10, 0xe8a84a);
    b.poly(starPoints(0, -12, 14, 6, 5, -90), 0xf2c47a).mark().inked();
    t["objectMincePie"] = b.face(0, 10, 0.7);
  }
  {
    ShapeBuilder b;
    const std::uint32_t ginger = 0xc8783a;
    // Limbs go in before the torso so that it hides their inner ends. As strokes they become
    // rectangular bars in the physics, the legs 14 * 4 = 56 wide.
    b.line({{-12, 20}, {-18, 40}}, 14, ginger);
    b.line({{12, 20}, {18, 40}}, 14, ginger);
    b.line({{-16, -4}, {-34, 4}}, 13, ginger);
    b.line({{16, -4}, {34, 4}}, 13, ginger);
    b.rrect(0, 8, 34, 38, 12, ginger);
    b.circle(0, -24, 17, ginger);
    b.line({{-24, 38}, {-12, 40}}, 2, kWhite).mark();
    b.line({{24, 38}, {12, 40}}, 2, kWhite).mark();
    dots(b, {{0, 4}, {0, 14}}, 2.4, kRed);
    t["objectGingerbreadMan"] = b.face(0, -22, 0.7);
  }
  {
    ShapeBuilder b;
    b.line({{10, 46}, {10, -20}, {2, -38}, {-14, -40}, {-24, -28}}, 13, kWhite);
    // Stripes as plain strokes over the cane: they sit inside its rim, so no outline shows.
    for (int i = 0; i < 6; ++i) b.line({{6.5, 36.0 - i * 12}, {13.5, 32.0 - i * 12}}, 4, kRed);
    b.line({{1, -28}, {4, -35}}, 4, kRed);
    b.line({{-12, -35}, {-15, -43}}, 4, kRed);
    // Explicit pieces are returned as they stand, without scaling, hulling or rounding, so they
    // must already be convex and four times the art: x = 12..68 here is 3..17 there. They also
    // replace the pieces of the drawn parts, so the stripes add no fixtures.
    t["objectCandyCane"] = b.physics({{{12, 184}, {68, 184}, {68, -80}, {12, -80}},
                                      {{12, -80}, {68, -80}, {44, -152}, {0, -184}, {-40, -136}},
                                      {{-40, -136}, {-62, -172}, {-110, -126}, {-84, -96}}})
                               .face(10, 10, 0.45)
                               .noHighlight();
  }
  {
    ShapeBuilder b;
    b.rrect(0, -34, 16, 10, 2, kGold).detail();
    b.line({{0, -38}, {-4, -46}, {4, -48}, {0, -38}}, 2, kDarkGrey);
    b.circle(0, 4, 36, kRed);
    b.line({{-34, -2}, {-12, 4}, {12, 4}, {34, -2}}, 4, kGold).mark();
    dots(b, {{-20, 16}, {0, 20}, {20, 16}}, 3, kGold);
    t["objectBauble"] = b.face(0, 0, 0.8);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 40, 14, 12, 2, kBrown).detail();
    b.poly({{-38, 36}, {38, 36}, {0, -10}}, kDarkGreen);
    b.poly({{-30, 12}, {30, 12}, {0, -30}}, kLeaf);
    b.poly({{-22, -10}, {22, -10}, {0, -44}}, kGreen);
    b.poly(starPoints(0, -46, 9, 4, 5, -90), kGold).detail();
    dots(b, {{-16, 28}, {14, 24}, {-8, 4}, {10, 0}, {0, -20}}, 2.6, kRed);
    t["objectChristmasTree"] = b.face(0, 20, 0.7);
  }
  {
    ShapeBuilder b;
    // The notches lie about 15.6 inside the hull (44 * cos 36° - 20), or 62 after scaling. That is
    // far over kMaxConcavity, so the star is cut into convex pieces instead of being filled out to
    // a pentagon.
    b.poly(starPoints(0, 4, 44, 20, 5, -90), kGold);
    b.poly(starPoints(0, 4, 30, 14, 5, -90), 0xffd96a).mark();
    t["objectStar"] = b.face(0, 8, 0.7);
  }
  {
    ShapeBuilder b;
    b.circle(0, 36, 7, kDarkGrey).detail();
    b.blob({{0, -40}, {14, -34}, {20, -8}, {26, 18}, {40, 30}, {-40, 30}, {-26, 18}, {-20, -8}, {-14, -34}}, kGold);
    b.blob({{0, -42}, {-22, -52}, {-24, -34}}, kRed).detail();
    b.blob({{0, -42}, {22, -52}, {24, -34}}, kRed).detail();
    t["objectJingleBell"] = b.face(0, 2, 0.7);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 10, 70, 62, 4, 0x3a9ae0);
    b.rrect(0, -24, 78, 14, 3, 0x2a7ac0);
    b.rrect(0, 10, 12, 62, 0, kGold).mark();
    b.rrect(0, -24, 12, 14, 0, kGold).mark();
    b.blob({{0, -30}, {-20, -46}, {-22, -32}}, kGold).detail();
    b.blob({{0, -30}, {20, -46}, {22, -32}}, kGold).detail();
    // The face sits left of centre to clear the ribbon, which covers x = -6 to 6.
    t["objectPresent"] = b.face(-18, 14, 0.55);
  }
  {
    ShapeBuilder b;
    b.blob({{-18, -24}, {16, -24}, {16, 14}, {32, 24}, {28, 42}, {2, 42}, {-20, 26}, {-20, 0}}, kRed);
    b.rrect(-1, -32, 44, 20, 8, kWhite);
    t["objectStocking"] = b.face(-2, 4, 0.6);
  }
  {
    ShapeBuilder b;
    // Only round parts of at least 1500 square units are halved for a closer fit: this ball has
    // about 2124 and is split, the head with radius 19 has about 1134 and stays one polygon.
    b.circle(0, 22, 26, kWhite);
    b.circle(0, -16, 19, kWhite);
    b.rrect(0, -36, 26, 16, 2, kBlack).detail();
    b.rrect(0, -29, 36, 5, 2, kBlack).detail();
    b.line({{-16, -2}, {16, -2}, {18, 14}}, 6, kRed);
    b.poly({{0, -12}, {10, -10}, {0, -8}}, 0xff8a1f).mark();
    dots(b, {{0, 14}, {0, 24}, {0, 34}}, 2.6, kBlack);
    t["objectSnowman"] = b.face(-2, -18, 0.55);
  }
  {
    ShapeBuilder b;
    b.poly({{-30, 26}, {30, 26}, {36, 44}, {-36, 44}}, 0x9a5a2a);
    b.circle(0, -4, 34, 0xd8f0fa);
    b.poly({{-10, 18}, {10, 18}, {0, -2}}, kLeaf).mark();
    // The snow reaches from y = 14 to 30 and is added after the tree, so it buries the tree's foot
    // at 18.
    b.ellipse(0, 22, 30, 8, kWhite).mark();
    dots(b, {{-16, -20}, {12, -24}, {20, -4}, {-22, 4}, {2, -30}}, 1.6, kWhite);
    t["objectSnowGlobe"] = b.face(0, -6, 0.7);
  }
}

}  // namespace assetgen::characters
