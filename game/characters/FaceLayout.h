#pragma once
// Where a face's features sit, by the record's faceType (1..5), in the face's own units before
// the record's face scale: two eyes (the right one usually smaller) and a mouth, with the two
// special layouts "pupils only" (4) and "one eye, no mouth" (5). An unknown type uses type 2.

namespace quorvel {

struct FaceLayout {
  struct Feature {
    double x = 0, y = 0, rotation = 0, scale = 1;
  };
  static constexpr double kBrowAboveEye = 12;  // each brow stands this far above its eye

  Feature leftEye, rightEye, mouth;
  bool pupilsOnly = false;  // both eye whites all but invisible
  bool oneEye = false;      // the right eye and its brow hidden

  static const FaceLayout& forType(int faceType) {
    static const FaceLayout table[5] = {
        {{-10, -10, 0, 1}, {10, -10, 0, 0.65}, {3, 3, -10, 1}, false, false},
        {{-20, -10, 0, 1}, {20, -10, 0, 0.65}, {0, -8, 0, 1}, false, false},
        {{-10, -10, 0, 1}, {10, -10, 0, 0.6}, {2, 3, 0, 1}, false, false},
        {{-10, -10, 0, 0.5}, {10, -10, 0, 0.5}, {0, -8, 0, 0.5}, true, false},
        {{0, -10, 0, 1.2}, {0, 0, 0, 1}, {0, -8, 0, 0.001}, false, true},
    };
    return table[faceType >= 1 && faceType <= 5 ? faceType - 1 : 1];
  }
};

}  // namespace quorvel
