#pragma once
// The one seeded generator of the game. The same seed gives the same run.

#include <cstdint>
#include <random>

namespace qv {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : seed_(seed), gen_(seed) {}
  void reseed(std::uint64_t seed) { seed_ = seed; gen_.seed(seed); }
  std::uint64_t seed() const { return seed_; }

  // A whole number from lo to hi, both included (lo > hi swaps them).
  int between(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(gen_);
  }
  // A real number in [0, 1).
  double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }
  double real(double lo, double hi) { return lo + (hi - lo) * unit(); }

  std::mt19937_64& engine() { return gen_; }

 private:
  std::uint64_t seed_;
  std::mt19937_64 gen_;
};

}  // namespace qv
