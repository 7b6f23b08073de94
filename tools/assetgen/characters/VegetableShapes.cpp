// Vegetables and nuts.

#include "tools/assetgen/characters/ShapeHelpers.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {

using namespace palette;
using namespace helpers;

// Blocks do not depend on one another, so characters can be added or reordered freely as long as
// their names differ. leaf() makes details and crease() and dots() make marks, but the stalks and
// roots drawn with line() carry no modifier: they stay body parts and extend the physics outline.
void addVegetableShapes(ShapeTable& t) {
  {
    ShapeBuilder b;
    b.blob({{-26, -10}, {26, -10}, {22, 14}, {10, 34}, {0, 40}, {-10, 34}, {-22, 14}}, 0xd8a15a);
    // The cap is wider than the nut (±31 against ±26) and reaches below the nut's top points at y
    // = −10, so no gap opens between them.
    b.blob({{-31, -8}, {-26, -26}, {0, -35}, {26, -26}, {31, -8}, {0, -3}}, kBrown);
    b.line({{0, -34}, {2, -41}, {6, -44}}, 4, kDarkBrown);
    crease(b, {{-18, -18}, {-6, -12}}, 1.4, kDarkBrown);
    crease(b, {{18, -18}, {6, -12}}, 1.4, kDarkBrown);
    crease(b, {{-6, -28}, {0, -20}, {6, -28}}, 1.4, kDarkBrown);
    t["objectAcorn"] = b.face(0, 14, 0.75);
  }
  {
    ShapeBuilder b;
    b.blob({{0, -36}, {18, -32}, {32, -14}, {34, 10}, {22, 32}, {0, 38}, {-22, 32}, {-34, 10}, {-32, -14},
            {-18, -32}},
           0xc79a63);
    crease(b, {{0, -34}, {2, -10}, {-2, 14}, {0, 36}}, 2.2, 0x8e6534);
    crease(b, {{-24, -18}, {-14, -10}, {-22, 0}, {-12, 8}, {-22, 18}}, 1.4, 0x8e6534);
    crease(b, {{24, -18}, {14, -10}, {22, 0}, {12, 8}, {22, 18}}, 1.4, 0x8e6534);
    t["objectWalnut"] = b.face(0, 6);
  }
  {
    ShapeBuilder b;
    b.ellipse(0, -17, 22, 25, 0xd9b07a, 8);
    b.ellipse(2, 19, 24, 25, 0xd9b07a, -6);
    // A patch in the shell's own colour over the overlap of the two lobes, y −6 to 8, so that they
    // read as one shell.
    b.ellipse(0, 0, 15, 10, 0xd9b07a).mark();
    // i % 4 picks the column and i / 4, an integer division, the lobe. For i = 5 that is column 1,
    // row 1: a tick from (−6, 14) to (−2, 18).
    for (int i = 0; i < 8; ++i)
      crease(b, {{-16.0 + (i % 4) * 10, -26.0 + (i / 4) * 40}, {-12.0 + (i % 4) * 10, -22.0 + (i / 4) * 40}}, 1.2, 0xa97e48);
    t["objectPeanut"] = b.face(0, -14, 0.7);
  }
  {
    ShapeBuilder b;
    b.blob({{0, -38}, {10, -30}, {32, -8}, {34, 16}, {20, 32}, {0, 36}, {-20, 32}, {-34, 16}, {-32, -8},
            {-10, -30}},
           0x7a3b1f);
    b.ellipse(0, 28, 26, 10, 0xe3c49a).mark();
    b.line({{0, -38}, {1, -44}}, 3, 0xe3c49a);
    t["objectChestnut"] = b.face(0, 2);
  }
  {
    ShapeBuilder b;
    // The three leaves share a base at y = −26, inside the root, whose top is at −30, and fan out
    // 30 degrees to either side of straight up. The middle one is 2 px longer.
    leaf(b, 0, -26, 22, -120, kLeaf);
    leaf(b, 0, -26, 24, -90, kGreen);
    leaf(b, 0, -26, 22, -60, kLeaf);
    b.blob({{-22, -26}, {0, -30}, {22, -26}, {14, 8}, {3, 42}, {-3, 42}, {-14, 8}}, 0xff8a1f);
    crease(b, {{-14, -8}, {-6, -6}}, 1.4, 0xc9600c);
    crease(b, {{10, 6}, {2, 8}}, 1.4, 0xc9600c);
    crease(b, {{-8, 20}, {-2, 22}}, 1.4, 0xc9600c);
    t["objectCarrot"] = b.face(0, -12, 0.7);
  }
  {
    ShapeBuilder b;
    b.ellipse(0, 4, 37, 32, kRed);
    // Five tips, the first straight up at y = −43. The star is a detail, so its points stay out of
    // the physics outline, while the stalk on the next line is part of it.
    b.poly(starPoints(0, -26, 17, 6, 5, -90), kLeaf).detail();
    b.line({{0, -28}, {1, -36}}, 3.5, kLeaf);
    t["objectTomato"] = b.face(0, 8);
  }
  {
    ShapeBuilder b;
    b.blob({{-10, -24}, {8, -28}, {22, -6}, {30, 22}, {20, 40}, {0, 44}, {-18, 34}, {-16, 8}}, 0x5b2a6e);
    b.poly({{-18, -22}, {-4, -36}, {14, -30}, {16, -20}, {4, -16}, {-6, -24}}, kLeaf).detail();
    b.line({{-2, -34}, {-6, -44}}, 4, kLeaf);
    t["objectAubergine"] = b.face(4, 14, 0.75, -10);
  }
  {
    ShapeBuilder b;
    b.blob({{-10, -32}, {14, -34}, {32, -18}, {36, 6}, {28, 26}, {4, 32}, {-22, 30}, {-36, 12}, {-32, -16}},
           0xc9a063);
    // The last argument is the vertical radius: with 1 the spots are flat, 3.2 px wide and 2 px
    // high. Left out, they would be round.
    dots(b, {{-18, -14}, {16, -20}, {22, 10}, {-10, 18}, {2, -4}}, 1.6, 0x8a6a3a, 1);
    t["objectPotato"] = b.face(0, 0);
  }
  {
    ShapeBuilder b;
    b.line({{-6, 34}, {-10, 44}}, 2, kTan);
    b.line({{0, 35}, {0, 46}}, 2, kTan);
    b.line({{6, 34}, {10, 44}}, 2, kTan);
    b.blob({{0, -42}, {6, -30}, {28, -10}, {32, 14}, {18, 32}, {0, 36}, {-18, 32}, {-32, 14}, {-28, -10}, {-6, -30}},
           0xc0502f);
    crease(b, {{0, -36}, {-12, -6}, {-10, 30}}, 1.4, 0x8a2e18);
    crease(b, {{0, -36}, {12, -6}, {10, 30}}, 1.4, 0x8a2e18);
    t["objectOnion"] = b.face(0, 6, 0.75);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 20, 28, 36, 10, kCream);
    // Eleven arc points run left to right over the top, then three more return right to left as
    // the underside. The underside reaches y = 10 and the stem starts at y = 2, so the cap
    // overlaps it.
    b.blob(join(arcPoints(0, 6, 42, 40, 180, 360, 10), {{30, 8}, {0, 10}, {-30, 8}}), kRed);
    dots(b, {{-20, -12}, {0, -24}, {18, -10}, {-4, -4}, {28, -2}, {-30, 0}}, 4.2, kWhite);
    // Placed on the stem, which spans y 2 to 38, and not on the spotted cap.
    t["objectMushroom"] = b.face(0, 24, 0.6);
  }
  {
    ShapeBuilder b;
    b.poly({{-10, 4}, {10, 4}, {12, 42}, {-12, 42}}, 0x9ccf5e);
    for (const Point& p : std::initializer_list<Point>{{-22, -6}, {22, -6}, {-12, -22}, {12, -22}, {0, -30}, {0, -8}})
      b.circle(p.x, p.y, 16, p.y < -20 ? 0x4c9a30 : kLeaf).detail();
    crease(b, {{-4, 16}, {-4, 38}}, 1.4, 0x6aa23a);
    crease(b, {{4, 16}, {4, 38}}, 1.4, 0x6aa23a);
    // Only the stem is a body part, and it starts at y = 4. The florets reach up to y = −46 and
    // become solid through detailPhysics().
    t["objectBroccoli"] = b.detailPhysics().face(0, -10, 0.7);
  }
  {
    ShapeBuilder b;
    b.ellipse(0, -4, 20, 40, 0xffd23a);
    // Odd rows shift by half a column to stagger the kernels. Row 3, column 2 lands at x = −12 +
    // 16 + 4 = 8 and y = −36 + 24 = −12.
    for (int row = 0; row < 9; ++row)
      for (int col = 0; col < 4; ++col)
        b.ellipse(-12 + col * 8 + (row % 2) * 4, -36 + row * 8, 3.2, 3.2, 0xf2b81f).mark().inked();
    // The husks mirror each other about x = 0 and meet at (0, 44). As details they leave the cob
    // alone to give the physics outline.
    b.blob({{-24, 44}, {-30, 10}, {-18, -10}, {-10, 20}, {0, 44}}, kLeaf).detail();
    b.blob({{24, 44}, {30, 10}, {18, -10}, {10, 20}, {0, 44}}, kGreen).detail();
    t["objectCorn"] = b.face(0, -14, 0.65);
  }
  {
    ShapeBuilder b;
    b.line({{0, -26}, {2, -36}, {8, -40}}, 5, 0x6b7a2e);
    b.ellipse(-18, 4, 22, 30, 0xf08a1c);
    b.ellipse(18, 4, 22, 30, 0xf08a1c);
    // Comes after the side lobes, in a brighter orange, and spans x −20 to 20, which covers the
    // strip from −4 to 4 where they overlap.
    b.ellipse(0, 4, 20, 32, 0xff9a2a);
    t["objectPumpkin"] = b.face(0, 8);
  }
  {
    ShapeBuilder b;
    leaf(b, 0, -22, 24, -115);
    leaf(b, 0, -22, 24, -65, kGreen);
    b.line({{0, 26}, {2, 36}, {0, 46}}, 2.5, kWhite);
    b.ellipse(0, 2, 30, 28, 0xe23e6a);
    b.ellipse(0, 20, 14, 8, kWhite).mark().alpha(0.8);
    t["objectRadish"] = b.face(0, 2, 0.75);
  }
  {
    ShapeBuilder b;
    // The roots spread from 4 px apart to 6 px. They start at y = 32, inside the bulb, whose
    // lowest points are at y = 34, so they stay attached.
    for (int i = -2; i <= 2; ++i) b.line({{i * 4.0, 32}, {i * 6.0, 42}}, 1.8, kTan);
    b.blob({{0, -42}, {6, -28}, {30, -4}, {34, 18}, {18, 34}, {0, 34}, {-18, 34}, {-34, 18}, {-30, -4}, {-6, -28}},
           0xf4ecd8);
    crease(b, {{-2, -30}, {-14, 0}, {-12, 32}}, 1.3, 0xc9b89a);
    crease(b, {{2, -30}, {14, 0}, {12, 32}}, 1.3, 0xc9b89a);
    t["objectGarlic"] = b.face(0, 10, 0.75);
  }
  {
    ShapeBuilder b;
    b.blob({{-30, -34}, {-10, -26}, {14, -4}, {32, 26}, {34, 38}, {20, 34}, {-6, 14}, {-28, -10}, {-36, -30}}, 0x6fbf3a);
    // The peas step 14 px across and 12 px down, a slope of about 40 degrees, which is the
    // rotation given to the face below.
    for (int i = 0; i < 4; ++i) b.circle(-22.0 + i * 14, -16.0 + i * 12, 6.5, 0x9ee05a).mark().inked();
    b.line({{-34, -32}, {-40, -40}}, 3, 0x4c8a2a);
    t["objectPeaPod"] = b.face(-4, 4, 0.6, 40);
  }
  {
    ShapeBuilder b;
    b.blob({{-14, -30}, {6, -30}, {16, -12}, {18, 12}, {8, 34}, {-8, 44}, {-2, 24}, {-2, 2}, {-16, -14}}, 0xe02a24);
    b.blob({{-18, -30}, {-4, -36}, {10, -32}, {4, -26}, {-10, -26}}, kLeaf).detail();
    b.line({{-4, -34}, {-12, -44}}, 4, kLeaf);
    t["objectChilli"] = b.face(4, -8, 0.6);
  }
  {
    ShapeBuilder b;
    b.line({{0, -28}, {2, -38}, {8, -42}}, 5, kLeaf);
    b.ellipse(-14, 4, 20, 34, 0xffc21a);
    b.ellipse(14, 4, 20, 34, 0xffc21a);
    b.ellipse(0, 6, 16, 34, 0xffd23a);
    t["objectBellPepper"] = b.face(0, 6);
  }
  {
    ShapeBuilder b;
    // A corner radius of 17 is half the width, so the ends are full half circles. The pale streak
    // and the face repeat the 20 degree tilt.
    b.rrect(0, 0, 34, 88, 17, 0x4f8f3a, 20);
    b.ellipse(4, -10, 8, 28, 0x7ab35a, 20).mark().alpha(0.6);
    dots(b, {{-10, -20}, {6, -30}, {-4, 6}, {14, 10}, {-14, 26}, {6, 30}}, 1.6, 0x2f6020);
    t["objectCucumber"] = b.face(0, 0, 0.7, 20);
  }
  {
    ShapeBuilder b;
    leaf(b, 0, -24, 24, -115, 0x5a8a3a);
    leaf(b, 0, -24, 24, -65, 0x5a8a3a);
    b.line({{0, 24}, {4, 36}, {2, 46}}, 3, 0x8e1f4f);
    b.circle(0, 0, 30, 0x8e1f4f);
    crease(b, {{-18, 12}, {-8, 16}}, 1.3, 0x5c1030);
    crease(b, {{12, 18}, {20, 12}}, 1.3, 0x5c1030);
    t["objectBeetroot"] = b.face(0, 0, 0.75);
  }
}

}  // namespace assetgen::characters
