// Household things: the kitchen, the bathroom, the toy box and the pantry shelf.

#include "tools/assetgen/characters/ShapeHelpers.h"
#include "tools/assetgen/characters/ShapeLibrary.h"

namespace assetgen::characters {

using namespace palette;
using namespace helpers;

namespace {

// A glass jar with a lid and a label.
ShapeBuilder jar(std::uint32_t contents, std::uint32_t lid, std::uint32_t label) {
  ShapeBuilder b;
  b.rrect(0, 8, 64, 66, 16, contents);
  // The lid reaches down to y = -22 and the glass starts at -25. The lid is added second, so it
  // covers that overlap and seems to sit on the jar.
  b.rrect(0, -30, 54, 16, 4, lid).detail();
  b.rrect(0, 14, 50, 26, 4, label).mark().inked();
  return b;
}

// A squeezy bottle with a nozzle.
ShapeBuilder bottle(std::uint32_t body, std::uint32_t cap) {
  ShapeBuilder b;
  // Nozzle and cap go in before the body, whose top at y = -25 then hides the cap's lower edge at
  // -22. The nozzle likewise ends inside the cap.
  b.poly({{-6, -46}, {6, -46}, {10, -32}, {-10, -32}}, cap).detail();
  b.rrect(0, -28, 30, 12, 4, cap).detail();
  b.rrect(0, 10, 52, 70, 18, body);
  b.rrect(0, 16, 40, 22, 4, kWhite).mark().inked();
  return b;
}

}  // namespace

void addHouseholdShapes(ShapeTable& t) {
  {
    ShapeBuilder b;
    // The spout begins inside the place where the pot will be, so the later body fill hides its
    // root.
    b.line({{26, -6}, {42, -18}, {46, -26}}, 8, 0x4aa0d8);
    b.line({{-28, -12}, {-44, -8}, {-44, 14}, {-28, 16}}, 6, 0x4aa0d8);
    b.ellipse(0, 8, 34, 28, 0x5ab4ea);
    b.ellipse(0, -20, 18, 6, 0x4aa0d8).detail();
    b.circle(0, -28, 5, 0x4aa0d8).detail();
    // A line starts out as a detail with its own rim. Turning it into a mark removes the rim and
    // clips it, so it reads as a painted band.
    b.line({{-30, 6}, {30, 6}}, 4, kWhite).mark();
    t["objectTeapot"] = b.face(0, 14, 0.75);
  }
  {
    ShapeBuilder b;
    // The handle is added first, so the body covers its ends. These are at x = 26, just outside
    // the mug's edge at 24, but half the line width carries them underneath. The mug itself stands
    // 6 left of centre to make room.
    b.line({{26, -16}, {42, -12}, {42, 14}, {26, 20}}, 7, 0xe84a4a);
    b.rrect(-6, 2, 60, 72, 10, 0xe84a4a);
    b.ellipse(-6, -32, 26, 4, 0x6a3a20).mark();
    t["objectMug"] = b.face(-6, 6, 0.8);
  }
  {
    ShapeBuilder b;
    b.line({{-22, -24}, {-16, -42}, {16, -42}, {22, -24}}, 7, kDarkGrey);
    b.poly({{28, 0}, {46, -18}, {48, -12}, {32, 14}}, 0xd0d4dc).detail();
    b.blob({{-30, 36}, {-34, 0}, {-24, -24}, {0, -30}, {24, -24}, {34, 0}, {30, 36}}, 0xd0d4dc);
    b.rrect(0, 38, 70, 8, 3, kDarkGrey).detail();
    t["objectKettle"] = b.face(0, 6, 0.8);
  }
  {
    ShapeBuilder b;
    // The slices reach down to y = -20 and the toaster's top is at -26, so the body hides their
    // lowest 6 units and they seem to stand in the slots.
    b.rrect(-12, -30, 18, 20, 4, 0xe8b062).detail();
    b.rrect(12, -30, 18, 20, 4, 0xe8b062).detail();
    b.rrect(0, 4, 84, 60, 16, 0xc8ccd6);
    b.rrect(-12, -22, 20, 5, 2, kDarkGrey).mark();
    b.rrect(12, -22, 20, 5, 2, kDarkGrey).mark();
    b.rrect(38, 10, 6, 14, 2, kDarkGrey).detail();
    t["objectToaster"] = b.face(0, 10, 0.8);
  }
  {
    ShapeBuilder b;
    b.ellipse(0, 16, 38, 24, kYellow);
    // Head and body are both body parts. The body has the larger area and takes the gloss, while
    // the face is placed on the head.
    b.circle(-8, -16, 22, kYellow);
    b.ellipse(-32, -12, 12, 6, 0xff8a1f, 10).detail();
    b.blob({{8, 6}, {28, 0}, {36, 14}, {20, 20}}, 0xf2c21a).mark().inked();
    t["objectRubberDuck"] = b.face(-4, -18, 0.6);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 8, 80, 54, 22, 0xffa0c8);
    for (const Point& p : std::initializer_list<Point>{{-20, -28}, {-6, -34}, {10, -30}, {24, -24}})
      b.circle(p.x, p.y, 8, 0xe8f6ff).detail();
    // Marks are clipped to all filled outlined parts, details included, so this glint shows on a
    // bubble above the soap.
    b.circle(-24, -26, 2.4, kWhite).mark();
    t["objectSoap"] = b.face(0, 10, 0.8);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 34, 24, 16, 4, 0x3a7ae0).detail();
    b.poly({{-24, -42}, {24, -42}, {20, 26}, {-20, 26}}, kWhite);
    b.rrect(0, -36, 48, 8, 1, 0xd8dce6).detail();
    b.rrect(0, 4, 40, 14, 2, 0x3a7ae0).mark();
    // The red stripe shares the blue one's centre and is 10 lower in height, which leaves 5 units
    // of blue above and below it.
    b.rrect(0, 4, 40, 4, 0, kRed).mark();
    t["objectToothpaste"] = b.face(0, -14, 0.7);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 6, 72, 66, 6, kWhite);
    // The ellipse is centred on the roll's top edge, y = 6 - 33 = -27, and its radius of 36 is
    // half the roll's width. Keep these equal so the end meets the sides.
    b.ellipse(0, -27, 36, 12, 0xf2f2ee).detail();
    b.ellipse(0, -27, 10, 4, 0xa88a5a).mark().inked();
    b.poly({{18, 36}, {30, 36}, {30, 46}, {18, 44}}, kWhite).detail();
    t["objectToiletRoll"] = b.face(0, 10, 0.8);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 0, 72, 72, 14, kWhite, 12);
    // The dots do not turn with the cube, so their positions already include the tilt: from {-18,
    // -22} to {22, -14} the row falls 8 over 40, about 11 degrees.
    dots(b, {{-18, -22}, {22, -14}, {-22, 14}, {18, 22}}, 5, kRed);
    t["objectDice"] = b.face(0, 2, 0.7, 12);
  }
  {
    ShapeBuilder b;
    b.line({{0, 30}, {-6, 38}, {4, 46}}, 2, kDarkGrey);
    b.poly({{-6, 34}, {6, 34}, {0, 26}}, kRed).detail();
    b.ellipse(0, -8, 30, 36, kRed);
    t["objectBalloon"] = b.face(0, -6, 0.8);
  }
  {
    ShapeBuilder b;
    b.rrect(-18, 28, 10, 16, 3, 0xf28aa8).detail();
    b.rrect(16, 28, 10, 16, 3, 0xf28aa8).detail();
    b.poly({{-22, -22}, {-14, -40}, {-6, -24}}, 0xf28aa8).detail();
    b.poly({{6, -24}, {14, -40}, {22, -22}}, 0xf28aa8).detail();
    b.line({{40, 4}, {46, -2}, {44, 8}}, 2.5, 0xf28aa8);
    b.ellipse(0, 2, 40, 30, 0xffa6c0);
    // The snout comes after the body to lie on top of it, and its left end at -42 passes the
    // body's -40, so it shows in the silhouette.
    b.ellipse(-34, 4, 8, 10, 0xf28aa8).detail();
    dots(b, {{-36, 0}, {-36, 8}}, 1.6, 0xb05070);
    b.rrect(4, -22, 16, 3, 1, 0x8a3a50).mark();
    t["objectPiggyBank"] = b.face(-10, 2, 0.7);
  }
  {
    ShapeBuilder b;
    b.line({{0, -4}, {6, -26}, {2, -46}}, 2, kDarkGrey);
    b.circle(0, 6, 34, 0x3ac070);
    b.circle(0, 6, 20, 0x2a9a58).mark().inked();
    b.circle(0, 6, 4, kWhite).mark();
    t["objectYoYo"] = b.face(0, 8, 0.7);
  }
  {
    ShapeBuilder b = jar(0xffb21a, 0xa8642a, 0xfff1c9);
    // The drip is added after the jar's own parts, so it covers lid and glass. It ends at y = -2,
    // just above the label's top edge at 1.
    b.blob({{-20, -24}, {-14, -16}, {-12, -2}, {-8, -16}, {0, -22}}, 0xffb21a).detail();
    t["objectHoneyJar"] = b.face(0, 12, 0.7);
  }
  t["objectJamJar"] = jar(0xb81d3a, 0xe84a4a, kWhite).face(0, 12, 0.7);
  {
    ShapeBuilder b;
    b.rrect(0, 0, 66, 80, 8, 0xc8ccd6);
    // The wrapper is as wide as the can and has square corners. As a mark it is cut off at the
    // can's edge.
    b.rrect(0, 2, 66, 50, 0, 0xe84a2a).mark();
    b.rrect(0, 2, 66, 4, 0, 0xffd23a).mark();
    crease(b, {{-32, -34}, {32, -34}}, 1.4, 0x8a8e98);
    t["objectTinCan"] = b.face(0, 10, 0.8);
  }
  {
    ShapeBuilder b;
    b.rrect(0, 0, 62, 92, 4, 0xffd23a);
    b.circle(0, 16, 20, kWhite).mark();
    b.rrect(0, -32, 50, 14, 2, kRed).mark();
    dots(b, {{-8, 14}, {6, 20}, {4, 8}}, 4, 0xe8a63e);
    t["objectCerealBox"] = b.face(0, 14, 0.7);
  }
  t["objectKetchup"] = bottle(0xe02a24, kWhite).face(0, 16, 0.7);
  t["objectMustard"] = bottle(0xffc81a, kRed).face(0, 16, 0.7);
  {
    ShapeBuilder b;
    b.blob({{-20, -28}, {-6, -44}, {6, -44}, {20, -28}}, 0xc8ccd6).detail();
    b.rrect(0, 8, 50, 74, 14, 0xf0f6fa);
    b.rrect(0, 14, 42, 54, 10, kWhite).mark();
    dots(b, {{-6, -34}, {6, -34}, {0, -38}}, 1.5, kDarkGrey);
    t["objectSaltShaker"] = b.face(0, 14, 0.7);
  }
  {
    ShapeBuilder b;
    b.circle(0, -44, 5, 0x8a5a2b).detail();
    b.blob({{-18, -38}, {18, -38}, {24, -22}, {14, -6}, {22, 22}, {24, 44}, {-24, 44}, {-22, 22}, {-14, -6}, {-24, -22}},
           0x9a5a2a);
    // The band sits on the waist at y = -6. It reaches 15 to either side where the body reaches
    // 14, and clipping trims the rest.
    b.rrect(0, -6, 30, 6, 2, 0x6a3a18).mark();
    t["objectPepperMill"] = b.face(0, 20, 0.65);
  }
}

}  // namespace assetgen::characters
