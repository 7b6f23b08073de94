#pragma once
// --frame-times FILE: one CSV line a frame, so a slow scene can be found from a real session.
//   gameMs,logicMs,drawMs,presentMs
// gameMs is the game clock after the frame's step; the others are wall-clock milliseconds spent
// in the frame's logic (input to display update), in drawing the stage and in presenting it.
// The windowed loop draws once after the steps that came due, so a line whose step was not
// followed by a draw shows 0 for draw and present. The file is flushed as it goes, so a session
// that ends badly still leaves the frames before it.

#include <cstdio>
#include <memory>
#include <string>

namespace qv {

class FrameTimes {
 public:
  // Opens (truncates) the file and writes the header; ok() is false when it cannot be opened.
  explicit FrameTimes(const std::string& path);
  bool ok() const { return file_ != nullptr; }

  void add(double gameMs, double logicMs, double drawMs, double presentMs);

  // Wall-clock milliseconds from a steady clock, for the loops' measurements.
  static double wallMs();

 private:
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Close> file_;
};

}  // namespace qv
