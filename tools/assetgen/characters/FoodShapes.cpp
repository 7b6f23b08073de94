// Food: bakery, sweets, fast food, breakfast and dairy.

#include "tools/assetgen/characters/ShapeHelpers.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {

using namespace palette;
using namespace helpers;

// Most foods are stacked from the back or the bottom upwards, with each later layer hiding the
// joint to the one before. Every body layer is outlined separately, so neighbouring fixtures may
// overlap, and a dent between two layers survives without explicit pieces. Only a dent within a
// single part needs cutting, which physicsOutline does once it is deeper than 6 scaled units.
void addFoodShapes(ShapeTable& t) {
  {
    ShapeBuilder b;
    b.ellipse(0, 0, 40, 34, 0xd99a4e);
    b.blob({{-34, -4}, {-26, -24}, {0, -31}, {26, -24}, {34, -4}, {26, 8}, {14, 4}, {4, 14}, {-10, 6}, {-24, 12}},
           0xff8fc8)
        .mark()
        .inked();
    // The hole is only painted on: it is a mark over a solid ellipse, so the physics has no
    // opening.
    b.ellipse(0, -4, 12, 8, 0x6a3e1e).mark().inked();
    // Sprinkles step 7 units to the right, while the two remainders scatter their height. For i =
    // 5, x is 11, y is -18 + 4 = -14, the colour is yellow and the turn is 200 degrees.
    for (int i = 0; i < 8; ++i)
      b.rrect(-24.0 + i * 7, (i % 2 ? -18 : -12) + (i % 3) * 2, 5, 2, 1, i % 2 ? 0xfff36a : 0x7ad0ff, i * 40.0).mark();
    t["objectDonut"] = b.face(0, 16, 0.7);
  }
  {
    ShapeBuilder b;
    // Segments run from the tips to the middle so that each inner one overlaps its neighbour. The
    // largest has an area of about 1357, below the 1500 needed for halving, so each segment stays
    // one polygon.
    b.ellipse(-30, 12, 10, 16, 0xe59a3a, 30);
    b.ellipse(30, 12, 10, 16, 0xe59a3a, -30);
    b.ellipse(-18, -2, 14, 22, 0xf0ac4a, 45);
    b.ellipse(18, -2, 14, 22, 0xf0ac4a, -45);
    b.ellipse(0, -8, 18, 24, 0xf7bd5a);
    // The rolled layers: a curved crease across every segment.
    crease(b, {{-16, -16}, {0, -12}, {16, -16}}, 1.4, 0xc07a26);
    crease(b, {{-16, 2}, {0, 6}, {16, 2}}, 1.4, 0xc07a26);
    crease(b, {{-30, -10}, {-22, 2}, {-12, 6}}, 1.4, 0xc07a26);
    crease(b, {{30, -10}, {22, 2}, {12, 6}}, 1.4, 0xc07a26);
    crease(b, {{-38, 8}, {-30, 18}}, 1.4, 0xc07a26);
    crease(b, {{38, 8}, {30, 18}}, 1.4, 0xc07a26);
    t["objectCroissant"] = b.face(0, -6, 0.65);
  }
  {
    ShapeBuilder b;
    const std::uint32_t dough = 0xb5652a;
    // The second strand is this one with x negated; change both together. Strokes are outlined as
    // bars along their path, which leaves the loops open where a hull would fill them.
    b.line({{-24, 30}, {-36, 4}, {-28, -22}, {-8, -26}, {4, -8}, {10, 12}, {26, 30}}, 11, dough);
    b.line({{24, 30}, {36, 4}, {28, -22}, {8, -26}, {-4, -8}, {-10, 12}, {-26, 30}}, 11, dough);
    dots(b, {{-30, -8}, {-18, -24}, {24, -16}, {34, 6}, {0, 4}, {-20, 26}, {20, 26}}, 1.4, kWhite);
    t["objectPretzel"] = b.detailPhysics().face(0, -12, 0.5).noHighlight();
  }
  {
    ShapeBuilder b;
    b.poly({{-28, 4}, {28, 4}, {20, 40}, {-20, 40}}, 0x6ab4e8);
    // The pleats follow the case's taper, from x = -22..22 at the top to -16..16 at the bottom.
    // They start at y = 6, where the icing added next ends.
    for (int i = -2; i <= 2; ++i) crease(b, {{i * 11.0, 6}, {i * 8.0, 38}}, 1.4, 0x3a84c0);
    b.blob({{-34, 6}, {-30, -14}, {-14, -24}, {0, -32}, {14, -24}, {30, -14}, {34, 6}}, 0xff9ec8);
    b.circle(2, -34, 7, kRed).detail();
    b.line({{2, -40}, {6, -46}}, 2, kDarkGreen);
    t["objectCupcake"] = b.face(0, -8, 0.7);
  }
  {
    ShapeBuilder b;
    // The stick starts at y = 26, two units inside the sweet, whose lower edge is at 28, so no gap
    // can show.
    b.line({{0, 26}, {0, 48}}, 5, kWhite);
    b.circle(0, -6, 34, 0xff5a8a);
    b.line({{0, -6}, {8, -10}, {6, -20}, {-6, -22}, {-16, -10}, {-14, 6}, {0, 14}, {16, 10}, {24, -6}, {18, -26}},
           5, kWhite)
        .mark();
    t["objectLollipop"] = b.face(0, -4, 0.8).noHighlight();
  }
  {
    ShapeBuilder b;
    // Both wrapper ends reach in to x = 22 under a sweet of half-width 26. Being details, they
    // leave only the middle to collide.
    b.poly({{-22, 0}, {-42, -16}, {-38, 0}, {-42, 16}}, 0xffd23a).detail();
    b.poly({{22, 0}, {42, -16}, {38, 0}, {42, 16}}, 0xffd23a).detail();
    b.ellipse(0, 0, 26, 22, 0xff7a2a);
    crease(b, {{-14, -16}, {-4, -20}}, 3, 0xffd23a);
    t["objectSweet"] = b.face(0, 2, 0.7);
  }
  {
    ShapeBuilder b;
    // The dip at (8, -20) lies about 6 units below the line between its neighbours at y = -26.
    // Scaled to 24, it is deep enough for the bean to be cut into pieces.
    b.blob({{-26, -20}, {-8, -26}, {8, -20}, {24, -26}, {34, -12}, {30, 14}, {12, 26}, {-14, 24}, {-32, 8}}, 0x7ad84a);
    t["objectJellyBean"] = b.face(0, 0, 0.7);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 4, 62, 64, 20, 0xffe3ec);
    b.ellipse(0, -18, 26, 10, 0xfff3f6).mark().inked();
    t["objectMarshmallow"] = b.face(0, 10, 0.8);
  }
  {
    ShapeBuilder b;
    // The layers interlock: this bun covers y = 18 to 34, the patty 5 to 19, and the dome closes
    // between 4 and 6. The lettuce hides that last seam and is a detail, so it does not widen the
    // outline.
    b.rrect(0, 26, 76, 16, 8, 0xe9a24a);
    b.rrect(0, 12, 78, 14, 6, 0x6a3a20);
    b.blob({{-40, 4}, {-30, 0}, {-20, 6}, {-10, 0}, {0, 6}, {10, 0}, {20, 6}, {30, 0}, {40, 4}, {34, 8}, {-34, 8}},
           0x6fc23a)
        .detail();
    b.blob(join(arcPoints(0, 4, 38, 36, 180, 360, 10), {{0, 6}}), 0xf0aa4a);
    dots(b, {{-16, -20}, {0, -26}, {14, -18}, {-4, -12}, {22, -8}, {-24, -6}}, 1.4, kCream, 2.6);
    t["objectBurger"] = b.face(0, -12, 0.75);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 4, 92, 20, 10, 0xc0452a, -20);
    b.ellipse(0, 10, 38, 18, 0xf0b25a, -20);
    // The points climb by hand from y = 6 to -14 over 60 units, about 18 degrees, to match the 20
    // degree tilt given to the sausage, the bun and the face.
    b.line({{-30, 6}, {-18, -8}, {-6, 4}, {6, -10}, {18, 0}, {30, -14}}, 3, 0xffd23a).mark();
    t["objectHotdog"] = b.face(-2, 14, 0.65, -20);
  }
  {
    ShapeBuilder b;
    b.poly({{-34, -28}, {34, -28}, {0, 44}}, 0xffd04a);
    // The crust spans y = -40 to -24 and is added after the slice to cover its straight edge at
    // -28.
    b.rrect(0, -32, 76, 16, 8, 0xd98a3a);
    dots(b, {{-12, -12}, {12, -12}, {0, 10}, {-2, 26}}, 6, 0xd8342a);
    t["objectPizza"] = b.face(0, -4, 0.65);
  }
  {
    ShapeBuilder b;
    b.blob({{-36, -6}, {-30, -16}, {-20, -12}, {-12, -20}, {0, -14}, {12, -20}, {22, -12}, {32, -16}, {36, -6}}, 0x6fc23a)
        .detail();
    dots(b, {{-20, -14}, {0, -18}, {18, -14}}, 4.5, kRed);
    // From 0 to 180 degrees with y down, the arc is the lower half: from (40, -4) through (0, 34)
    // to (-40, -4). The fillings come first so that the shell hides their lower parts.
    b.blob(join(arcPoints(0, -4, 40, 38, 0, 180, 12), {}), 0xffc84a);
    dots(b, {{-18, 12}, {14, 16}, {0, 24}, {24, 4}}, 1.5, 0xe0a030);
    crease(b, {{-34, 0}, {-18, 10}, {0, 14}, {18, 10}, {34, 0}}, 1.4, 0xd89a2a);
    t["objectTaco"] = b.face(0, 10, 0.75);
  }
  {
    ShapeBuilder b;
    b.blob({{0, -42}, {20, -32}, {32, -4}, {30, 22}, {16, 38}, {0, 42}, {-16, 38}, {-30, 22}, {-32, -4}, {-20, -32}},
           0xfff8ec);
    t["objectEgg"] = b.face(0, 8);
  }
  {
    // The sides step in from 38 to 30 below the shoulders, a dent well over the limit, so the
    // crust is cut up rather than filled straight down.
    ShapeBuilder b;
    b.blob({{-30, 36}, {-30, -10}, {-38, -24}, {-24, -38}, {0, -36}, {24, -38}, {38, -24}, {30, -10}, {30, 36}},
           0xb8762e);
    b.blob({{-24, 30}, {-24, -12}, {-30, -22}, {-20, -30}, {0, -28}, {20, -30}, {30, -22}, {24, -12}, {24, 30}},
           0xf2c47a)
        .mark();
    b.rrect(10, 16, 14, 10, 2, 0xfff07a, -10).mark().inked();
    t["objectToast"] = b.face(-4, 0, 0.8);
  }
  {
    ShapeBuilder b;
    // Built from the bottom up at y = 30, 17, 4 and -9. Each pancake is 20 high but rises only 13,
    // so it covers 7 units of the one below.
    for (int i = 0; i < 4; ++i) b.ellipse(0, 30 - i * 13, 40, 10, i % 2 ? 0xeaa84e : 0xf2b85e);
    b.blob({{-30, -12}, {-20, -22}, {20, -22}, {30, -12}, {26, 4}, {22, -6}, {14, 14}, {8, -6}, {-14, 0}, {-20, -8}},
           0xa0521e)
        .mark();
    b.rrect(0, -22, 16, 10, 3, 0xfff07a).detail();
    t["objectPancakes"] = b.face(0, 14, 0.7);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 0, 76, 76, 12, 0xe8a63e);
    // The centres fall at -24, -8, 8 and 24 in both directions. Squares of 11 leave ribs of 5
    // between them and a border of 8.5.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) b.rrect(-24 + i * 16, -24 + j * 16, 11, 11, 2, 0xc8842a).mark();
    t["objectWaffle"] = b.face(0, 4, 0.85);
  }
  {
    ShapeBuilder b;
    b.poly({{-40, 28}, {-40, -2}, {36, -34}, {40, -30}, {40, 28}}, 0xffd34d);
    b.poly({{-40, -2}, {36, -34}, {40, -30}, {40, -20}, {-36, 6}}, 0xffe57a).mark();
    dots(b, {{-26, 16}, {20, 16}, {26, -12}, {-4, 22}}, 4, 0xe8b02a);
    t["objectCheese"] = b.face(4, 6, 0.8);
  }
  {
    ShapeBuilder b;
    b.poly({{-26, -22}, {26, -22}, {26, 42}, {-26, 42}}, kWhite);
    // The gable repeats the carton's top corners exactly, so the two convex pieces share an edge
    // and leave no slit at y = -22.
    b.poly({{-26, -22}, {-16, -40}, {16, -40}, {26, -22}}, 0xe8eef6);
    b.rrect(0, -42, 20, 6, 1, 0xe8eef6).detail();
    b.rrect(0, 20, 52, 22, 0, 0x4a8ae0).mark();
    t["objectMilk"] = b.face(0, 0, 0.75);
  }
  {
    ShapeBuilder b;
    b.poly({{-24, -4}, {24, -4}, {0, 46}}, 0xe8b062);
    crease(b, {{-14, 4}, {8, 30}}, 1.3, 0xb07a32);
    crease(b, {{0, 2}, {12, 18}}, 1.3, 0xb07a32);
    crease(b, {{14, 4}, {-8, 30}}, 1.3, 0xb07a32);
    crease(b, {{0, 2}, {-12, 18}}, 1.3, 0xb07a32);
    // The scoop's lower edge at y = 8 reaches 12 units into the cone. The drips added next have
    // its colour and hide the joint, but as a detail they do not collide.
    b.circle(0, -18, 26, 0xff9ec8);
    b.blob({{-26, -8}, {-18, 2}, {-8, -4}, {2, 4}, {12, -4}, {22, 2}, {26, -8}, {0, -10}}, 0xff9ec8).detail();
    b.circle(4, -44, 6, kRed).detail();
    t["objectIceCream"] = b.face(0, -16, 0.7);
  }
  {
    ShapeBuilder b;
    b.poly({{-30, -26}, {30, -26}, {24, 40}, {-24, 40}}, kWhite);
    // The lid is 10 units wider than the pot, yet the outline keeps to the pot's rim because the
    // lid is a detail.
    b.rrect(0, -30, 70, 10, 4, 0xc8ccd6).detail();
    b.rrect(0, 18, 52, 18, 2, 0xff7aa0).mark();
    b.circle(0, 18, 5, kRed).mark();
    t["objectYoghurt"] = b.face(0, -6, 0.75);
  }
}

}  // namespace assetgen::characters
