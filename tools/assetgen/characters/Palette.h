/*
 * Holds named fill colours as compile-time constants, which the shape code passes straight to the
 * builder calls.
 */
#pragma once
// The flat fill colours the characters share, so that the cast reads as one family.

#include <cstdint>

namespace assetgen::characters::palette {

// Values are 0xRRGGBB: here red is 0xff, green 0xd9 and blue 0x3b. Opacity is not part of them; it
// is set on the drawn part.
constexpr std::uint32_t kYellow = 0xffd93b;
constexpr std::uint32_t kBananaYellow = 0xffe04a;
constexpr std::uint32_t kOrange = 0xff9a1f;
constexpr std::uint32_t kRed = 0xe8312f;
constexpr std::uint32_t kDeepRed = 0xb81d2a;
constexpr std::uint32_t kPink = 0xff8fb1;
constexpr std::uint32_t kPurple = 0x8e44ad;
constexpr std::uint32_t kPlum = 0x6b2e7a;
constexpr std::uint32_t kBlue = 0x3d7fe0;
constexpr std::uint32_t kSkyBlue = 0x7cc8f2;
constexpr std::uint32_t kGreen = 0x5cb83a;
constexpr std::uint32_t kLeaf = 0x3f9b35;
constexpr std::uint32_t kDarkGreen = 0x2f6e2a;
constexpr std::uint32_t kLime = 0xa8d83a;
constexpr std::uint32_t kBrown = 0x8a5a2b;
constexpr std::uint32_t kDarkBrown = 0x5a3a1e;
constexpr std::uint32_t kTan = 0xd9a86c;
constexpr std::uint32_t kCream = 0xfff1c9;
constexpr std::uint32_t kWhite = 0xfbfbf6;
constexpr std::uint32_t kGrey = 0xa9adb5;
constexpr std::uint32_t kDarkGrey = 0x5d626b;
constexpr std::uint32_t kBlack = 0x2e2a2a;
// Shape.cpp keeps its own kInk with this same value for rims and inner lines, so change both
// together.
constexpr std::uint32_t kInk = 0x2a1b14;
constexpr std::uint32_t kGold = 0xf2b631;

}  // namespace assetgen::characters::palette
