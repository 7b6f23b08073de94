// Fruit: round bodies with stalks and leaves, each told apart by silhouette and colour.

#include "tools/assetgen/characters/ShapeHelpers.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {

using namespace palette;
using namespace helpers;

namespace {

// The physics points use the same axes as the drawing at about four times its scale: {-59, -189.5}
// is the stalk corner {-14.75, -47.4}, and {122, 194.5} is near {30.5, 48.8}. Neighbouring pieces
// share an edge, such as {12, 179.5} to {66, 129.5}, so the bent body is covered without gaps.
// Change the blob and these pieces together.
CharacterShape banana() {
  // Drawn over the four physics pieces the game ships with, so that it fits them.
  return ShapeBuilder()
      .blob({{-8, -30}, {-2.5, -6}, {3, 14}, {16.5, 32}, {34.5, 42.5}, {30.5, 48.8}, {23, 49},
             {3, 45}, {-12, 38}, {-31.5, 14}, {-34, -11.6}, {-26, -30}, {-16, -37}},
            kBananaYellow)
      .poly({{-14.75, -47.4}, {-3.75, -46.6}, {-1.25, -41.6}, {-7.5, -29}, {-15.5, -34}}, 0x8c9a3c)
      .detail()
      .blob({{-22, -20}, {-24, 8}, {-10, 30}, {-16, 10}}, 0xf2c531)
      .mark()
      .ellipse(32, 46.5, 2.6, 2.2, kDarkBrown)
      .mark()
      .face(-14, 4, 0.8, 20)
      .physics({{{96, 194.5}, {12, 179.5}, {66, 129.5}, {138, 171.5}, {122, 194.5}},
                {{12, 179.5}, {-47, 150.5}, {-125, 55.5}, {8, 56.5}, {66, 129.5}},
                {{-125, 55.5}, {-134, -46.5}, {-59, -189.5}, {-30, -109.5}, {8, 56.5}},
                {{-59, -189.5}, {-15, -186.5}, {-5, -166.5}, {-30, -109.5}}});
}

// Half a fruit, cut face forward: rind, flesh and a centre.
ShapeBuilder halfFruit(double r, std::uint32_t rind, std::uint32_t flesh) {
  ShapeBuilder b;
  b.circle(0, 0, r, rind);
  // The flesh is a mark, so it adds nothing to the silhouette and leaves a rind 5 units wide: r =
  // 36 gives flesh of radius 31. Keep r above 5. Callers get the builder back and add their own
  // seeds or segments on top.
  b.circle(0, 0, r - 5, flesh).mark().inked();
  return b;
}

}  // namespace

// Every fruit gets a fresh builder, because parts pile up in it and the modifiers act on the last
// part added. Order matters: outlined parts are painted in the order given, and marks follow in a
// later pass. Writing to a key that is already in the table replaces its shape.
void addFruitShapes(ShapeTable& t) {
  t["objectBanana"] = banana();

  {
    ShapeBuilder b;
    stalk(b, 0, -37, 6, 1);
    leaf(b, 1, -42, 21, -20);
    b.ellipse(0, 2, 39, 41, kOrange);
    dots(b, {{10, 16}, {-14, 22}, {20, -4}, {-22, -2}, {4, 30}}, 1.2, 0xe07e10);
    t["objectOrange"] = b.face(0, 6);
  }
  {
    ShapeBuilder b;
    stalk(b, 0, -24, 14, 4);
    leaf(b, 3, -34, 20, -10);
    // A blob passes through all its points, so the two dips come from single points: {0, -24} lies
    // 10 below the shoulders at -34, and {0, 30} lies 4 above the feet at 34.
    b.blob({{0, -24}, {18, -34}, {35, -20}, {37, 6}, {22, 34}, {0, 30}, {-22, 34}, {-37, 6}, {-35, -20},
            {-18, -34}},
           kRed);
    t["objectApple"] = b.face(0, 4);
  }
  {
    ShapeBuilder b;
    stalk(b, 0, -36, 10, -3);
    b.blob({{0, -40}, {11, -35}, {14, -14}, {31, 10}, {29, 32}, {12, 42}, {-12, 42}, {-29, 32}, {-31, 10},
            {-14, -14}, {-11, -35}},
           0xc9dc4a);
    dots(b, {{12, 20}, {-16, 26}, {18, 0}}, 1.1, 0x8fa52c);
    t["objectPear"] = b.face(0, 18);
  }
  {
    ShapeBuilder b;
    b.blob({{-33, -20}, {-16, -30}, {0, -27}, {16, -30}, {33, -20}, {30, 4}, {16, 28}, {0, 42}, {-16, 28},
            {-30, 4}},
           kRed);
    // This is added after the berry, so the leaves lie over its top. The -90 turn points the first
    // tip straight up, at {0, -49}.
    b.poly(join(starPoints(0, -29, 20, 8, 6, -90), {}), kLeaf).detail();
    dots(b, {{-18, -8}, {0, -10}, {18, -8}, {-10, 8}, {10, 8}, {-20, 10}, {20, 10}, {0, 24}, {-8, 30}, {8, 30}},
         1.1, 0xffe27a, 1.8);
    t["objectStrawberry"] = b.face(0, 4, 0.75);
  }
  {
    ShapeBuilder b;
    // Both stalks start inside the place where a cherry will be and meet at {8, -40}. The circles
    // come later, so their fills hide the lower ends.
    b.line({{-12, 10}, {-6, -16}, {8, -40}}, 3.5, kDarkGreen);
    b.line({{16, 8}, {12, -16}, {8, -40}}, 3.5, kDarkGreen);
    leaf(b, 8, -40, 20, -5);
    // The left cherry is one unit larger, which makes it the largest body part, so the gloss lands
    // on the same cherry as the face.
    b.circle(-14, 24, 18, kDeepRed).circle(17, 20, 17, kRed);
    t["objectCherry"] = b.face(-14, 26, 0.6);
  }
  {
    ShapeBuilder b;
    b.poly(starPoints(0, -30, 18, 7, 5, -90), kLeaf).detail();
    b.blob({{0, -32}, {24, -26}, {32, -2}, {22, 26}, {0, 40}, {-22, 26}, {-32, -2}, {-24, -26}}, 0xe0356a);
    // Rows far from y = 0 start further in, to follow the round body: y = 24 starts at -19.2, y =
    // -4 at -23.2. The remainder test moves alternate rows by 6, half a step: -18 and 10 are
    // shifted, -4 and 24 are not. A negative remainder is harmless, as it is compared with zero
    // only.
    for (double y : {-18.0, -4.0, 10.0, 24.0})
      for (double x = -24 + std::abs(y) * 0.2; x <= 24 - std::abs(y) * 0.2; x += 12)
        b.circle(x + (static_cast<int>(y) % 4 == 0 ? 0 : 6), y, 4.6, 0xf0608a).mark().inked();
    t["objectRaspberry"] = b.face(0, 6, 0.7);
  }
  {
    ShapeBuilder b;
    b.circle(0, 2, 32, 0x4a5fc1);
    b.poly(starPoints(0, -22, 9, 4, 5, -90), 0x2e3b80).mark();
    // The 0.35 takes effect because this is a mark; on an outlined part fillPart would ignore it
    // and paint solid.
    b.ellipse(0, 2, 24, 24, 0x5a70d0).mark().alpha(0.35);
    t["objectBlueberry"] = b.face(0, 8, 0.8);
  }
  {
    ShapeBuilder b;
    b.poly({{-4, -16}, {-20, -36}, {-6, -28}, {-2, -48}, {6, -28}, {20, -38}, {6, -14}}, kLeaf).detail();
    b.ellipse(0, 14, 28, 32, 0xf5b82e);
    // Seven strokes lean each way, 9 units apart, and cross to form a lattice. For i = 0 they run
    // from {-24, -6} to {8, 40} and from {24, -6} to {-8, 40}.
    for (int i = -3; i <= 3; ++i) {
      crease(b, {{-24.0 + i * 9, -6}, {8.0 + i * 9, 40}}, 1.2, 0xb7791a);
      crease(b, {{24.0 + i * 9, -6}, {-8.0 + i * 9, 40}}, 1.2, 0xb7791a);
    }
    t["objectPineapple"] = b.face(0, 14);
  }
  {
    ShapeBuilder b;
    b.circle(0, 0, 35, 0x7a4a2a);
    // Hairy husk: short light strokes scattered over the shell.
    for (int i = 0; i < 26; ++i) {
      // The scatter is worked out from i, with no random source, so each run draws the same husk.
      // The angle advances about 137.5 degrees a step. The radius is 6 for i = 0, then 32, 31, 30
      // and so on down to 8, which keeps even the stroke ends inside the shell of radius 35.
      const double a = i * 2.39996, r = 6 + (i * 53 % 27);
      const double x = std::cos(a) * r, y = std::sin(a) * r;
      crease(b, {{x - 2.5, y - 1.5}, {x + 2.5, y + 1.5}}, 1.4, i % 2 ? 0x9a6a44 : 0x5e3a20);
    }
    dots(b, {{-8, -22}, {6, -22}, {-1, -12}}, 3.2, 0x3b2212);
    t["objectCoconut"] = b.face(0, 10);
  }
  {
    ShapeBuilder b;
    b.blob({{-4, -36}, {20, -32}, {34, -10}, {30, 18}, {12, 36}, {-14, 36}, {-32, 14}, {-30, -18}}, 0xffb02e);
    b.ellipse(16, -16, 14, 16, 0xf05a3a, -20).mark().alpha(0.55);
    stalk(b, -4, -34, 6, 2);
    t["objectMango"] = b.face(-2, 6);
  }
  {
    ShapeBuilder b = halfFruit(36, 0x8a6a3a, 0x8cc63f);
    b.ellipse(0, 0, 12, 10, 0xf3f0c8).mark();
    for (int i = 0; i < 14; ++i) {
      // The position needs radians but the tilt is passed in degrees. The extra 90 turns the long
      // side of a seed outwards: the one at {17, 0} lies flat, pointing away from the centre.
      const double a = i * 3.14159265 * 2 / 14;
      b.ellipse(std::cos(a) * 17, std::sin(a) * 15, 1.4, 2.4, kBlack, i * 360.0 / 14 + 90).mark();
    }
    t["objectKiwi"] = b.face(0, 2, 0.75);
  }
  {
    ShapeBuilder b;
    b.ellipse(-33, -12, 7, 5, 0xf2d024, -20).detail();
    b.ellipse(33, 12, 7, 5, 0xf2d024, -20).detail();
    b.ellipse(0, 0, 35, 27, 0xffe23a, -20);
    dots(b, {{10, 12}, {-16, 6}, {14, -10}}, 1.1, 0xd9b81a);
    t["objectLemon"] = b.face(0, 2, 0.75, -20);
  }
  {
    ShapeBuilder b;
    // The tip belongs at the end of the tilted body, whose long axis ends near {29.4, -17} after
    // the -30 turn. Move the tip if the tilt or the radius of 34 changes.
    b.ellipse(30, -16, 6, 5, 0x5a9a2c, -30).detail();
    b.ellipse(0, 0, 34, 30, 0x7cc242, -30);
    dots(b, {{10, 12}, {-16, 6}, {14, -10}, {-6, 20}}, 1.1, 0x5a9a2c);
    t["objectLime"] = b.face(0, 4, 0.75);
  }
  {
    ShapeBuilder b = halfFruit(38, 0xf6c343, 0xf26d6d);
    // Ten spokes stand 36 degrees apart and are 32 long, one unit short of the flesh edge at 38 -
    // 5 = 33. The small circle added afterwards covers the point where they meet.
    for (int i = 0; i < 10; ++i) {
      const double a = i * 3.14159265 * 2 / 10;
      crease(b, {{0, 0}, {std::cos(a) * 32, std::sin(a) * 32}}, 2.0, 0xffd7c2);
    }
    b.circle(0, 0, 4, 0xffd7c2).mark();
    t["objectGrapefruit"] = b.face(0, 4, 0.8);
  }
  {
    ShapeBuilder b;
    stalk(b, 0, -24, 6, 0);
    leaf(b, 0, -30, 18, -150);
    leaf(b, 0, -30, 18, -30);
    b.ellipse(0, 4, 38, 29, 0xff7b1c);
    crease(b, {{-18, -22}, {-10, -12}, {-4, -20}}, 1.2, 0xd85e0a);
    crease(b, {{18, -22}, {10, -12}, {4, -20}}, 1.2, 0xd85e0a);
    t["objectTangerine"] = b.face(0, 8);
  }
  {
    ShapeBuilder b;
    leaf(b, 2, -32, 22, -15);
    b.blob({{0, -28}, {16, -35}, {34, -18}, {36, 10}, {20, 34}, {0, 38}, {-20, 34}, {-36, 10}, {-34, -18},
            {-16, -35}},
           0xffb38a);
    b.ellipse(16, 6, 16, 20, 0xff7a6a).mark().alpha(0.5);
    crease(b, {{0, -28}, {-6, -6}, {-2, 20}, {0, 36}});
    t["objectPeach"] = b.face(-12, 6, 0.7);
  }
  {
    ShapeBuilder b;
    stalk(b, 0, -34, 8, 3);
    b.ellipse(0, 2, 30, 37, 0x7b3a8c);
    crease(b, {{4, -34}, {10, -4}, {6, 30}}, 1.4, 0x4c1d5c);
    b.ellipse(-10, 10, 10, 16, 0x9a5aaa).mark().alpha(0.5);
    t["objectPlum"] = b.face(-6, 6, 0.7);
  }
  {
    ShapeBuilder b;
    leaf(b, 0, -30, 16, -160);
    b.circle(0, 2, 33, 0xffa64d);
    b.ellipse(-12, 10, 14, 16, 0xff7b39).mark().alpha(0.45);
    crease(b, {{0, -30}, {6, -6}, {2, 22}});
    t["objectApricot"] = b.face(-4, 6, 0.75);
  }
  {
    ShapeBuilder b;
    b.blob({{0, -40}, {14, -34}, {22, -12}, {34, 14}, {26, 36}, {0, 44}, {-26, 36}, {-34, 14}, {-22, -12},
            {-14, -34}},
           0x3d6b2a);
    // The flesh repeats the skin's outline point for point, pulled inwards, so the strip left
    // between them reads as the rind. Reshape both blobs together.
    b.blob({{0, -33}, {10, -28}, {16, -8}, {27, 14}, {20, 31}, {0, 38}, {-20, 31}, {-27, 14}, {-16, -8},
            {-10, -28}},
           0xd3e58a)
        .mark();
    b.circle(0, 18, 13, 0x9a5a2e).mark().inked();
    // The body is the whole fruit, so without noHighlight the gloss would be painted across the
    // cut flesh.
    t["objectAvocado"] = b.face(0, -8, 0.6).noHighlight();
  }
  {
    ShapeBuilder b;
    b.rrect(0, -34, 8, 10, 3, 0x5a7a2e).detail();
    b.blob({{0, -32}, {14, -22}, {32, 6}, {28, 30}, {0, 40}, {-28, 30}, {-32, 6}, {-14, -22}}, 0x7a3b5c);
    crease(b, {{0, -30}, {-6, 0}, {-4, 30}}, 1.2, 0x5a2442);
    crease(b, {{0, -30}, {8, 2}, {10, 30}}, 1.2, 0x5a2442);
    t["objectFig"] = b.face(0, 10, 0.8);
  }
  {
    ShapeBuilder b;
    // The lower corners at {-10, -26} and {10, -26} lie inside the circle added next, so its fill
    // hides the base and the crown seems to grow out of the fruit.
    b.poly({{-10, -26}, {-14, -42}, {-5, -34}, {0, -44}, {5, -34}, {14, -42}, {10, -26}}, 0xa01e30).detail();
    b.circle(0, 4, 35, 0xc0283c);
    b.ellipse(-14, 14, 10, 14, 0xe04a5a).mark().alpha(0.5);
    t["objectPomegranate"] = b.face(2, 6);
  }
  {
    ShapeBuilder b;
    stalk(b, 0, -28, 10, 4);
    b.circle(0, 2, 31, 0xe2485a);
    for (int i = 0; i < 18; ++i) {
      const double a = i * 2.39996;
      // The radius starts at 8, jumps to 26 and then shrinks by one a step to 10. With tips of 2.4
      // the bumps reach 28.4 at most, inside the body's 31. The + 2 in y follows the body's
      // centre.
      const double r = 8 + (i * 37 % 19);
      b.poly(starPoints(std::cos(a) * r, std::sin(a) * r + 2, 2.4, 1.2, 3, i * 40.0), 0xb52a3e).mark();
    }
    t["objectLychee"] = b.face(0, 4, 0.75);
  }
  {
    ShapeBuilder b;
    stalk(b, 0, -31, 8, -2);
    b.circle(0, 2, 34, 0x5d2b5e);
    dots(b, {{-20, -10}, {18, -14}, {-8, 22}, {22, 16}, {4, -24}, {-24, 12}, {10, 30}}, 1.4, 0x9c6b9e);
    t["objectPassionFruit"] = b.face(0, 4);
  }
  {
    ShapeBuilder b;
    for (const Point& p : std::initializer_list<Point>{{-30, -6}, {30, 0}, {-26, 22}, {28, 26}, {-14, -34}, {16, -30}})
      b.poly({{p.x * 0.8, p.y * 0.8}, {p.x * 1.2 + (p.x > 0 ? 6 : -6), p.y * 1.1 - 8}, {p.x * 0.9, p.y * 0.9 - 10}},
             0x7cc242)
          .detail();
    b.ellipse(0, 2, 30, 38, 0xe8348c);
    b.poly({{-6, -34}, {0, -48}, {6, -34}}, 0x7cc242).detail();
    t["objectDragonFruit"] = b.face(0, 6);
  }
  {
    ShapeBuilder b;
    // Seen from the side: a long ribbed fruit, so it never reads as the Christmas star.
    stalk(b, 0, -38, 8, 3, 3);
    b.blob({{0, -40}, {16, -32}, {26, -8}, {26, 14}, {16, 34}, {0, 42}, {-16, 34}, {-26, 14}, {-26, -8}, {-16, -32}},
           0xe6e040);
    // The light rib is 9 wide on either side, and the two inner creases pass through x = -9 and x
    // = 9 to edge it. Change these numbers together.
    b.ellipse(0, 1, 9, 40, 0xf4f07a).mark();
    crease(b, {{0, -38}, {-9, 0}, {0, 40}}, 1.6, 0xb8b020);
    crease(b, {{0, -38}, {9, 0}, {0, 40}}, 1.6, 0xb8b020);
    crease(b, {{-6, -36}, {-22, 0}, {-8, 38}}, 1.4, 0xb8b020);
    crease(b, {{6, -36}, {22, 0}, {8, 38}}, 1.4, 0xb8b020);
    t["objectStarFruit"] = b.face(0, 4, 0.7);
  }
  {
    ShapeBuilder b;
    b.ellipse(0, 0, 28, 42, 0x8bbf3a, 15);
    // Skin, flesh, hollow and face all share the tilt of 15, and the flesh is 6 smaller on both
    // axes, so the rind keeps an even look.
    b.ellipse(0, 0, 22, 36, 0xff8a3d, 15).mark().inked();
    b.ellipse(2, 8, 9, 16, 0xffb27a, 15).mark();
    dots(b, {{0, 2}, {4, 8}, {1, 14}, {5, 20}, {-1, 20}, {2, -4}}, 1.8, kBlack);
    t["objectPapaya"] = b.face(-3, -16, 0.65, 15);
  }
  {
    ShapeBuilder b;
    for (int i = 0; i < 14; ++i) {
      const double a = i * 3.14159265 * 2 / 14;
      const double cx = std::cos(a), sy = std::sin(a);
      // The corners sit 6 to either side of the spoke and the tip lies further out: i = 0 gives
      // {30, 6}, {42, 0}, {30, -6}. The body of 33 by 36 then covers the bases and leaves 9 units
      // of spike.
      b.poly({{cx * 30 - sy * 6, sy * 33 + cx * 6}, {cx * 42, sy * 45}, {cx * 30 + sy * 6, sy * 33 - cx * 6}},
             0x7d8a2a)
          .detail();
    }
    b.ellipse(0, 0, 33, 36, 0x9aa83a);
    dots(b, {{-14, -18}, {12, -20}, {-20, 10}, {18, 12}, {0, 24}}, 2.2, 0x7d8a2a);
    t["objectDurian"] = b.face(0, 2, 0.8);
  }
  {
    ShapeBuilder b;
    // The slice is its top corner followed by 13 arc points from 30 to 150 degrees. With y
    // pointing down, that arc runs along the bottom. It reaches y = 40 and the flesh y = 32, which
    // leaves 8 units of rind.
    b.poly(join({{0, -42}}, arcPoints(0, -6, 40, 46, 30, 150, 12)), 0x3f9b35);
    b.poly(join({{0, -36}}, arcPoints(0, -6, 33, 38, 36, 144, 12)), 0xf0485a).mark();
    dots(b, {{-8, 4}, {8, 4}, {0, 16}, {-14, 18}, {14, 18}, {-4, -12}, {4, -12}}, 1.6, kBlack, 2.6);
    t["objectWatermelon"] = b.face(0, 6, 0.8).noHighlight();
  }
  {
    ShapeBuilder b;
    stalk(b, 0, -32, 8, 3);
    b.ellipse(0, 2, 37, 34, 0xd9e8a0);
    // The middle of a rib lies further out than its ends, 32 against 24 for i = 2, so the ribs bow
    // with the round body while the one at i = 0 stays straight.
    for (int i = -2; i <= 2; ++i) crease(b, {{i * 12.0, -30}, {i * 16.0, 2}, {i * 12.0, 34}}, 1.4, 0xa8bf6a);
    t["objectMelon"] = b.face(0, 4);
  }
  {
    ShapeBuilder b;
    b.line({{0, -30}, {2, -40}, {8, -44}}, 3.5, kDarkBrown);
    leaf(b, 2, -38, 20, -160);
    const double r = 10;
    // Rows hold 4, 3, 2 and 1 grapes, centred on x = 0. The 19 unit step is less than a grape's
    // width of 20, so neighbours overlap. The first row runs from -28.5 to 28.5.
    for (int row = 0; row < 4; ++row)
      for (int i = 0; i < 4 - row; ++i)
        b.circle((i - (3 - row) / 2.0) * 2 * r * 0.95, -22 + row * r * 1.7, r, row % 2 ? 0x7d3c98 : 0x8e4aaa).detail();
    // All parts are details, so no body part exists to carry a gloss or to place a face by. The
    // face is therefore given here, and detailPhysics sets its flag on the shape.
    t["objectGrapes"] = b.detailPhysics().face(0, -6, 0.7);
  }
  {
    ShapeBuilder b;
    b.poly(starPoints(0, -26, 16, 6, 5, -90), kLeaf).detail();
    b.ellipse(0, 4, 26, 32, 0x3a1f4a);
    for (double y : {-16.0, -4.0, 8.0, 20.0})
      for (double x = -16; x <= 16; x += 10.5)
        b.circle(x + (static_cast<int>(y + 16) % 24 == 0 ? 0 : 5) - 2.5, y, 4.4, 0x5a3270).mark().inked();
    t["objectBlackberry"] = b.face(0, 6, 0.65);
  }
}

}  // namespace assetgen::characters
