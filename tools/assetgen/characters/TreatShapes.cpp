// Food: patisserie, desserts, snacks, dishes from around the world and the grill.

#include "tools/assetgen/characters/ShapeHelpers.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {

using namespace palette;
using namespace helpers;

// Each block collects one character in a fresh builder and copies the result into the table under
// its sprite name, replacing an entry already there. mark(), detail(), alpha() and inked() act on
// the primitive just added, so they must follow it directly; a part with neither mark() nor
// detail() stays a solid body part.
void addTreatShapes(ShapeTable& t) {
  {
    ShapeBuilder b;
    b.ellipse(0, 16, 38, 16, 0x9ee0b0);
    b.ellipse(0, 2, 34, 8, kCream);
    b.ellipse(0, -12, 38, 16, 0x9ee0b0);
    t["objectMacaron"] = b.face(0, -12, 0.7);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 8, 90, 28, 14, 0xe8b062, -15);
    b.rrect(0, -2, 84, 14, 7, 0x5a301a, -15);
    // A line takes no angle, so the tilt is in its points: 16 px up over 60 px across is about −15
    // degrees, matching the pastry and the face.
    b.line({{-30, 14}, {30, -2}}, 4, kCream).mark();
    t["objectEclair"] = b.face(0, 10, 0.6, -15);
  }
  {
    ShapeBuilder b;
    b.poly({{-40, 34}, {-40, -4}, {36, -30}, {40, -26}, {40, 34}}, 0xf5d7a0);
    b.poly({{-40, 4}, {40, -18}, {40, -10}, {-40, 12}}, 0xff7aa0).mark();
    b.poly({{-40, 22}, {40, 2}, {40, 10}, {-40, 30}}, 0xff7aa0).mark();
    // The icing overhangs the cake's sides by 4 px (x = ±44 against ±40). As a detail it leaves
    // the physics outline to the sponge.
    b.poly({{-44, -6}, {36, -34}, {44, -28}, {44, -20}, {-44, 4}}, kWhite).detail();
    b.circle(30, -36, 7, kRed).detail();
    t["objectCakeSlice"] = b.face(2, 14, 0.7);
  }
  {
    ShapeBuilder b;
    b.poly({{-26, 2}, {26, 2}, {20, 40}, {-20, 40}}, 0xd8d8e0);
    // The folds narrow with the case: the outer ones run from x = ±20 at the top to ±15 at the
    // bottom. The factors are written as doubles because a non-constant int would be a narrowing
    // error inside the braces.
    for (int i = -2; i <= 2; ++i) crease(b, {{i * 10.0, 4}, {i * 7.5, 38}}, 1.3, 0xa8a8b8);
    b.blob({{-36, 6}, {-36, -18}, {-18, -34}, {0, -38}, {18, -34}, {36, -18}, {36, 6}}, 0x9a5a2a);
    dots(b, {{-18, -16}, {2, -26}, {16, -12}, {-4, -6}, {24, -2}, {-26, -2}}, 3, 0x4a2a14);
    t["objectMuffin"] = b.face(0, -10, 0.75);
  }
  {
    ShapeBuilder b;
    // This plate stays a body part and so counts in the physics, unlike the pudding's plate below,
    // which is a detail.
    b.ellipse(0, 34, 42, 8, 0xdde8f0);
    b.blob({{-32, 30}, {-30, 0}, {-24, -24}, {-10, -36}, {10, -36}, {24, -24}, {30, 0}, {32, 30}}, 0xe83a5a);
    crease(b, {{-18, -26}, {-22, 24}}, 2, 0xff7a90);
    crease(b, {{18, -26}, {22, 24}}, 2, 0xb02040);
    t["objectJelly"] = b.face(0, 4, 0.75);
  }
  {
    ShapeBuilder b;
    b.poly({{-26, -22}, {26, -22}, {36, 32}, {-36, 32}}, 0xffd86a);
    b.blob({{-28, -14}, {-26, -26}, {0, -30}, {26, -26}, {28, -14}, {18, -6}, {12, -14}, {0, -2}, {-12, -14}, {-20, -4}},
           0x8a4a1a)
        .mark();
    b.ellipse(0, 34, 44, 7, 0xdde8f0).detail();
    t["objectPudding"] = b.face(0, 10, 0.75);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 38, 10, 24, 4, 0xe0b070);
    b.blob({{-24, 30}, {-26, -26}, {-14, -40}, {4, -40}, {12, -30}, {22, -36}, {26, -20}, {26, 30}}, 0xff6a3a);
    // The two bands cover y 1 to 19 and 21 to 31, which leaves a 2 px strip of the lolly's own
    // colour between them.
    b.rrect(0, 10, 52, 18, 0, 0xffd23a).mark();
    b.rrect(0, 26, 52, 10, 0, 0xff9ec8).mark();
    t["objectIceLolly"] = b.face(0, -12, 0.7);
  }
  {
    ShapeBuilder b;
    b.circle(0, 0, 36, 0xd9a05a);
    dots(b, {{-16, -18}, {10, -22}, {20, 2}, {-22, 8}, {0, 20}, {-4, -4}, {18, 22}}, 3.6, 0x4a2a14);
    t["objectCookie"] = b.face(0, 2);
  }
  {
    ShapeBuilder b;
    // The list type is spelled out because a range-for cannot deduce one from nested braces.
    for (const Point& p : std::initializer_list<Point>{{-22, -12}, {-8, -22}, {10, -20}, {24, -12}, {0, -10}})
      b.circle(p.x, p.y, 11, 0xfff6d8).detail();
    b.poly({{-32, -6}, {32, -6}, {24, 42}, {-24, 42}}, kWhite);
    // The stripes taper with the bag, whose half width shrinks from 32 to 24, a factor of 0.75:
    // centres go from 10 to 7.5 per step and half widths from 4 to 3.
    for (int i = -2; i <= 2; i += 2) b.poly({{i * 10.0 - 4, -6}, {i * 10.0 + 4, -6}, {i * 7.5 + 3, 42}, {i * 7.5 - 3, 42}}, kRed).mark();
    // The popcorn is made of details above the bag's top edge at y = −6, so without
    // detailPhysics() only the bag would be solid.
    t["objectPopcorn"] = b.detailPhysics().face(0, 18, 0.7);
  }
  {
    ShapeBuilder b;
    b.poly({{-32, -38}, {32, -38}, {28, 0}, {32, 38}, {-32, 38}, {-28, 0}}, 0x3a6ae0);
    b.rrect(0, -40, 68, 6, 1, 0x2a4ab0).detail();
    b.rrect(0, 40, 68, 6, 1, 0x2a4ab0).detail();
    b.ellipse(0, 18, 18, 12, 0xffd23a).mark().inked();
    t["objectCrisps"] = b.face(0, -10, 0.8);
  }
  {
    ShapeBuilder b;
    b.poly({{-38, 34}, {38, 34}, {-34, -36}}, 0xf2d09a);
    b.poly({{-32, 28}, {30, 28}, {-29, -26}}, 0xfff6e0).mark();
    b.line({{-30, 30}, {-10, 20}, {8, 30}, {28, 24}}, 4, kLeaf).mark();
    b.line({{-30, 18}, {-20, 8}, {-26, -4}}, 3, kPink).mark();
    // The face sits near the triangle's centroid, about (−11, 11). The sprite centre would not do,
    // as the sloping edge passes only about 3 px above it.
    t["objectSandwich"] = b.face(-14, 12, 0.65);
  }
  {
    ShapeBuilder b;
    b.poly({{-38, -30}, {38, -30}, {0, 40}}, 0xf2c03a);
    b.blob({{-34, -26}, {34, -26}, {20, -8}, {10, -16}, {0, 6}, {-10, -14}, {-22, -4}}, 0xffa21a).mark();
    dots(b, {{-10, 8}, {8, 12}, {0, 24}}, 1.6, 0xc09020);
    t["objectNachos"] = b.face(0, -8, 0.65);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 12, 76, 30, 14, kWhite);
    b.blob({{-40, -4}, {-30, -22}, {0, -28}, {30, -22}, {40, -4}, {30, 2}, {-30, 2}}, 0xff8a5a);
    crease(b, {{-20, -20}, {-14, -2}}, 2, 0xffc0a0);
    crease(b, {{0, -24}, {4, -2}}, 2, 0xffc0a0);
    crease(b, {{20, -20}, {20, -2}}, 2, 0xffc0a0);
    b.rrect(0, 10, 16, 38, 2, 0x1e3a2a).mark();
    // Moved left to keep the face's centre off the dark band, which covers x −8 to 8.
    t["objectSushi"] = b.face(-18, 12, 0.6);
  }
  {
    ShapeBuilder b;
    b.blob({{0, -40}, {14, -32}, {36, 18}, {30, 34}, {0, 38}, {-30, 34}, {-36, 18}, {-14, -32}}, kWhite);
    b.rrect(0, 28, 30, 22, 2, 0x1e3a2a).mark();
    t["objectOnigiri"] = b.face(0, 2, 0.75);
  }
  {
    ShapeBuilder b;
    // The arc runs from the left end (−40, 22) over the top at y = −26 to the right end (40, 22).
    // The added points must therefore go right to left, or the outline would cross itself.
    b.blob(join(arcPoints(0, 22, 40, 48, 180, 360, 12), {{30, 24}, {0, 26}, {-30, 24}}), 0xf7ecd8);
    for (int i = -2; i <= 2; ++i) crease(b, {{i * 8.0, -26}, {i * 10.0, -12}}, 1.4, 0xc8b898);
    t["objectDumpling"] = b.face(0, 6, 0.7);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 0, 44, 88, 20, 0xf2d6a0, 25);
    // The foil's centre lies on the wrap's tilted axis: 24 px down an axis turned by 25 degrees is
    // about (−10, 22). Change the angle and this offset has to change too.
    b.rrect(-10, 22, 46, 44, 6, 0xc0c6d0, 25).mark().inked();
    b.ellipse(12, -26, 14, 8, 0x6fc23a, 25).mark();
    crease(b, {{-26, 4}, {-4, 14}}, 1.4, 0x9098a8);
    t["objectBurrito"] = b.face(6, -10, 0.6, 25);
  }
  {
    ShapeBuilder b;
    // The sausage is 84 px long at −20 degrees, so its ends lie near (±39.5, ∓14.4). Both tips
    // start just inside them and stick out.
    b.line({{-38, 14}, {-46, 18}}, 3, kDarkBrown);
    b.line({{38, -14}, {46, -18}}, 3, kDarkBrown);
    b.rrect(0, 0, 84, 34, 17, 0xc0603a, -20);
    crease(b, {{-22, -4}, {18, -18}}, 3, 0xe08a5a);
    t["objectSausage"] = b.face(0, 4, 0.6, -20);
  }
  {
    ShapeBuilder b;
    b.line({{14, 14}, {30, 32}}, 9, kCream);
    b.circle(34, 30, 6, kCream).detail();
    b.circle(28, 36, 6, kCream).detail();
    // At −40 degrees the longer radius, 34, points down and to the right along the bone, whose
    // upper end at (14, 14) is inside the meat.
    b.ellipse(-8, -8, 30, 34, 0xb8642a, -40);
    crease(b, {{-26, -14}, {-20, -24}}, 2, 0xe08a4a);
    t["objectDrumstick"] = b.face(-10, -8, 0.7, -40);
  }
  {
    ShapeBuilder b;
    b.line({{0, -46}, {0, 46}}, 3.5, 0xc8a070);
    const std::uint32_t chunks[] = {0x8a4a2a, 0x6fc23a, 0xe83a2a, 0x8a4a2a, 0xffd23a};
    // Chunks are 14 px high at a pitch of 16, so the skewer shows in 2 px gaps. Widths alternate
    // 42, 34, 42, 34, 42, and the loop count must match the colour array. The face below is
    // centred on the second chunk, at y = −16.
    for (int i = 0; i < 5; ++i) b.rrect(0, -32 + i * 16, i % 2 ? 34 : 42, 14, 5, chunks[i]);
    t["objectKebab"] = b.face(0, -16, 0.55);
  }
  {
    ShapeBuilder b;
    b.blob({{-38, -8}, {-28, -28}, {0, -32}, {30, -26}, {40, -2}, {34, 24}, {6, 32}, {-24, 30}, {-40, 14}}, 0xb83a32);
    b.blob({{-30, -6}, {-20, -20}, {0, -22}, {20, -18}, {28, -2}}, 0xf0d0c8).mark().alpha(0.5);
    b.circle(18, 10, 8, kCream).mark().inked();
    t["objectSteak"] = b.face(-8, 6, 0.75);
  }
}

}  // namespace assetgen::characters
