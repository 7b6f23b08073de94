// Everyday things: drinks, things around the house, the wardrobe and the sports bag.

#include "tools/assetgen/characters/ShapeHelpers.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {

using namespace palette;
using namespace helpers;

// Which parts a character collides with is decided here, part by part: physicsOutline takes body
// parts and, unless a shape asks for more, leaves details out. Marking a rim or a cap as detail
// therefore changes the physics as well as the picture. Assigning a name that is already in the
// table replaces the earlier shape.
void addEverydayShapes(ShapeTable& t) {
  {
    ShapeBuilder b;
    b.rrect(0, 2, 56, 84, 10, 0x3a9ae0);
    // The rims are centred on the can's own edges, y = -40 and 44, so they stick out by 4 and 3
    // units beyond the physics outline.
    b.rrect(0, -40, 44, 8, 3, 0xc8ccd6).detail();
    b.rrect(0, 44, 44, 6, 3, 0xc8ccd6).detail();
    b.line({{-28, 10}, {-10, -6}, {10, 20}, {28, 4}}, 6, kWhite).mark();
    t["objectSodaCan"] = b.face(0, -10, 0.75);
  }
  {
    ShapeBuilder b;
    // The straw starts at y = -30, just below the box's top at -32, so the box added next hides
    // its end. It is not a detail and so collides too.
    b.line({{10, -30}, {10, -42}, {22, -48}}, 4, kWhite);
    b.rrect(0, 6, 60, 76, 4, 0x6fc23a);
    b.circle(0, 16, 16, 0xff9a1f).mark().inked();
    b.rrect(0, -26, 60, 12, 0, 0x4f9a2a).mark();
    t["objectJuiceBox"] = b.face(0, -4, 0.75);
  }
  {
    ShapeBuilder b;
    b.rrect(0, -42, 18, 10, 3, 0x3a7ae0).detail();
    b.blob({{-8, -38}, {8, -38}, {22, -20}, {22, 42}, {-22, 42}, {-22, -20}}, 0xa8dcf6);
    b.rrect(0, 10, 44, 20, 0, 0x3a7ae0).mark();
    crease(b, {{-22, 28}, {22, 28}}, 1.4, 0x7ab8e0);
    t["objectWaterBottle"] = b.face(0, -10, 0.65);
  }
  {
    ShapeBuilder b;
    b.ellipse(0, 30, 44, 9, kWhite);
    // As a stroke, the handle becomes a chain of bars along its bend; a filled shape would close
    // the loop. The cup is added later to cover both ends.
    b.line({{30, -12}, {44, -8}, {42, 8}, {26, 10}}, 6, kWhite);
    b.blob({{-34, -20}, {34, -20}, {28, 8}, {14, 26}, {-14, 26}, {-28, 8}}, kWhite);
    b.ellipse(0, -20, 32, 5, 0xa0602a).mark();
    b.line({{-24, 0}, {24, 0}}, 3, 0x4aa0d8).mark();
    t["objectTeacup"] = b.face(0, 4, 0.7);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 28, 28, 22, 5, 0xb8bcc6);
    b.rrect(0, 42, 14, 8, 4, kDarkGrey).detail();
    b.circle(0, -10, 32, 0xfff3a0);
    crease(b, {{-6, 14}, {-8, -4}, {-2, -10}, {4, -4}, {6, 14}}, 1.6, 0xd8b040);
    crease(b, {{-14, 26}, {14, 26}}, 1.4, kDarkGrey);
    crease(b, {{-14, 32}, {14, 32}}, 1.4, kDarkGrey);
    t["objectLightBulb"] = b.face(0, -12, 0.75);
  }
  {
    ShapeBuilder b;
    b.line({{-20, 28}, {-28, 40}}, 5, kDarkGrey);
    b.line({{20, 28}, {28, 40}}, 5, kDarkGrey);
    // The bells are 38.4 from the clock's centre, so with radius 11 they reach 6.6 units under the
    // case of radius 34, which is added after them.
    b.circle(-24, -28, 11, 0xffc21a).detail();
    b.circle(24, -28, 11, 0xffc21a).detail();
    b.circle(0, 2, 34, kRed);
    b.circle(0, 2, 27, kWhite).mark().inked();
    b.line({{0, 2}, {0, -18}}, 2.4, kInk).mark();
    b.line({{0, 2}, {12, 8}}, 2.4, kInk).mark();
    t["objectAlarmClock"] = b.face(0, 10, 0.6);
  }
  {
    ShapeBuilder b;
    b.blob({{0, -48}, {7, -36}, {6, -28}, {-6, -28}, {-7, -36}}, 0xffb21a).detail();
    // Short as it is, the wick gives a bar of about 24 by 10 scaled units, and its area of 240
    // passes the cutoff of 40.
    b.line({{0, -28}, {0, -22}}, 2.5, kInk);
    b.rrect(0, 14, 40, 72, 6, 0xfff1e0);
    b.blob({{-20, -18}, {20, -18}, {20, -6}, {14, 4}, {10, -6}, {-6, -8}, {-12, 8}, {-20, -4}}, 0xffe8d0).mark().inked();
    t["objectCandle"] = b.face(0, 16, 0.65);
  }
  {
    ShapeBuilder b;
    b.rrect(0, -38, 60, 10, 3, 0x9a5a2a).detail();
    b.rrect(0, 38, 60, 10, 3, 0x9a5a2a).detail();
    b.blob({{-24, -34}, {24, -34}, {18, -12}, {4, 0}, {18, 12}, {24, 34}, {-24, 34}, {-18, 12}, {-4, 0}, {-18, -12}},
           0xd8f0fa);
    b.poly({{-12, -14}, {12, -14}, {0, -2}}, 0xf2c47a).mark();
    b.blob({{-20, 32}, {0, 14}, {20, 32}}, 0xf2c47a).mark();
    b.ellipse(-14, 4, 1.6, 1.6, 0xf2c47a).mark();
    // The caps are details and would drop out of an automatic outline, so the pieces are listed by
    // hand, at four times the art. The two glass halves share the waist from -16 to 16, which is
    // the drawn 4 on either side. The caps stop at y = -136 and 136, where the glass begins, so
    // that pieces meet without overlapping.
    t["objectHourglass"] = b.physics({{{-96, -136}, {96, -136}, {16, 0}, {-16, 0}},
                                     {{-16, 0}, {16, 0}, {96, 136}, {-96, 136}},
                                     {{-120, -172}, {120, -172}, {120, -136}, {-120, -136}},
                                     {{-120, 136}, {120, 136}, {120, 172}, {-120, 172}}})
                               .face(0, 22, 0.5);
  }
  {
    ShapeBuilder b;
    b.blob({{-14, -40}, {18, -40}, {18, 10}, {34, 22}, {30, 40}, {4, 40}, {-16, 26}, {-16, 0}}, kWhite);
    b.rrect(2, -36, 32, 12, 3, kRed).detail();
    b.line({{-16, -8}, {18, -8}}, 5, kRed).mark();
    b.line({{-16, 4}, {18, 4}}, 5, kRed).mark();
    t["objectSock"] = b.face(2, -18, 0.6);
  }
  {
    ShapeBuilder b;
    b.blob({{-20, -40}, {10, -40}, {12, 4}, {36, 16}, {38, 36}, {-22, 36}, {-24, 0}}, 0x3f9b35);
    // The sole reaches y = 42, but as a detail it leaves the collision edge at the boot's own
    // bottom, 36.
    b.rrect(8, 38, 64, 8, 3, 0x2f6e2a).detail();
    b.rrect(-5, -38, 34, 8, 3, 0x2f6e2a).detail();
    t["objectBoot"] = b.face(-6, -8, 0.65);
  }
  {
    ShapeBuilder b;
    // The thumb goes in first so that the hand covers its root; as a detail it adds no fixture.
    b.ellipse(-26, 0, 9, 16, 0x3a7ae0, -30).detail();
    b.blob({{-20, -16}, {-16, -38}, {4, -44}, {22, -34}, {26, 0}, {22, 22}, {-18, 22}}, 0x3a7ae0);
    b.rrect(2, 32, 48, 18, 6, kWhite);
    crease(b, {{-14, -4}, {18, -4}}, 3, 0x8ac0ff);
    t["objectMitten"] = b.face(4, -12, 0.65);
  }
  {
    ShapeBuilder b;
    b.ellipse(22, 18, 26, 8, 0x2a5ad0, -5);
    // The dome spans x = -40 to 28 with its top at 18 - 42 = -24, which is where the button and
    // the seam start. Moving the arc means moving those too.
    b.blob(join(arcPoints(-6, 18, 34, 42, 180, 360, 10), {{-6, 20}}), 0x3a7ae0);
    b.circle(-6, -24, 4, 0x2a5ad0).detail();
    crease(b, {{-6, -24}, {-6, 16}}, 1.4, 0x2a5ad0);
    t["objectCap"] = b.face(-8, 0, 0.7);
  }
  {
    ShapeBuilder b;
    b.circle(0, 0, 36, kWhite);
    b.poly(starPoints(0, 0, 11, 11, 5, -90), kBlack).mark();
    for (int i = 0; i < 5; ++i) {
      // The extra 36 degrees turn the outer patches into the gaps between the centre patch's
      // points. For i = 0 the angle is -54, which puts the patch near (18.8, -25.9), up and to the
      // right.
      const double a = (-90 + 36 + i * 72) * 3.14159265 / 180;
      b.poly(starPoints(std::cos(a) * 32, std::sin(a) * 32, 10, 10, 5, 90 + i * 72), kBlack).mark();
    }
    t["objectFootball"] = b.face(0, 2, 0.75);
  }
  {
    ShapeBuilder b;
    b.circle(0, 0, 36, 0xff8a2a);
    crease(b, {{-36, 0}, {36, 0}}, 2);
    crease(b, {{0, -36}, {0, 36}}, 2);
    // The side seams start and end close to the rim (about 36.9 from the centre, against a radius
    // of 36) and bend inwards to x = -12 and 12.
    crease(b, {{-24, -28}, {-12, 0}, {-24, 28}}, 2);
    crease(b, {{24, -28}, {12, 0}, {24, 28}}, 2);
    t["objectBasketball"] = b.face(0, 4, 0.75);
  }
  {
    ShapeBuilder b;
    b.circle(0, 0, 31, 0xd8f03a);
    b.line({{-30, -12}, {-12, -4}, {-12, 12}, {-26, 22}}, 3, kWhite).mark();
    b.line({{30, -22}, {14, -12}, {14, 6}, {30, 14}}, 3, kWhite).mark();
    t["objectTennisBall"] = b.face(0, 2, 0.7);
  }
  {
    ShapeBuilder b;
    // The neck lies roughly 7 units inside the hull, 28 after scaling, so the pin is cut into
    // convex pieces and the waist is kept.
    b.blob({{0, -48}, {10, -40}, {8, -20}, {22, 6}, {20, 34}, {10, 46}, {-10, 46}, {-20, 34}, {-22, 6}, {-8, -20},
            {-10, -40}},
           kWhite);
    b.rrect(0, -22, 24, 4, 0, kRed).mark();
    b.rrect(0, -15, 24, 4, 0, kRed).mark();
    t["objectBowlingPin"] = b.face(0, 14, 0.65);
  }
}

}  // namespace assetgen::characters
