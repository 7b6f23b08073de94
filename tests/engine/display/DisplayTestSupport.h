#pragma once
// Helpers for the display tests: a scratch folder, test images drawn here, pixel reads.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/display/SdlHandles.h"

namespace qv::testing {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

inline Rgba pixelAt(SDL_Surface* s, int x, int y) {
  const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + 4 * x;
  Uint8 r, g, b, a;
  SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), s->format, &r, &g, &b, &a);
  return {r, g, b, a};
}

// A fresh folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string n = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : n)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / ("qv_display_" + n);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ColoredBox {
  int x, y, w, h;
  Rgba color;
};

// Writes a PNG of w x h pixels: transparent, with the boxes filled in.
inline void writePng(const std::string& path, int w, int h, const std::vector<ColoredBox>& boxes) {
  SurfaceHandle s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
  ASSERT_TRUE(s);
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  for (const auto& b : boxes) {
    SDL_Rect r{b.x, b.y, b.w, b.h};
    SDL_FillRect(s.get(), &r, SDL_MapRGBA(s->format, b.color.r, b.color.g, b.color.b, b.color.a));
  }
  ASSERT_EQ(IMG_SavePNG(s.get(), path.c_str()), 0) << IMG_GetError();
}

}  // namespace qv::testing
